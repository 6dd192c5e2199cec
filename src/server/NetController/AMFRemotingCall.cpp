#include "server/NetController/AMFRemotingCall.h"

#include "amf/RecordRegistry.h"
#include "amf/RemotingRequest.h"
#include "foundation/ConsoleLog.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "foundation/UrlSession.h"
#include "server/Logger/TraceMasking.h"
#include "server/ServerRecords.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

// One per program run, shared by every call and every resend; never reset.
std::int32_t g_responseCounter = 1;

std::int32_t takeResponseNumber()
{
    std::int32_t number = g_responseCounter;
    // Wraps instead of overflowing after two billion calls.
    g_responseCounter = number == INT32_MAX ? 1 : number + 1;
    return number;
}

} // namespace

AMFRemotingCall::AMFRemotingCall()
{
    m_request.method = "POST";
    m_request.setHeader("Content-Type", kContentType);
    m_request.setHeader("User-Agent", kUserAgent);
}

AMFRemotingCall::~AMFRemotingCall()
{
    if (m_connection)
        m_connection->cancel();
}

std::int32_t AMFRemotingCall::nextResponseNumber()
{
    return g_responseCounter;
}

void AMFRemotingCall::setValueForAMFHeaderField(Value value, std::string name, bool mustUnderstand)
{
    for (auto& header : m_amfHeaders) {
        if (header.name == name) {
            header.value = std::move(value);
            header.mustUnderstand = mustUnderstand;
            return;
        }
    }
    m_amfHeaders.push_back(RemotingHeader { std::move(name), mustUnderstand, std::move(value) });
}

CallError AMFRemotingCall::error(int code, std::string description, Value userInfo)
{
    return CallError { kErrorDomain, code, std::move(description), std::move(userInfo) };
}

void AMFRemotingCall::start()
{
    if (m_isLoading)
        return;
    RemotingRequest packet(m_command.empty() ? std::string("null") : m_command, m_arguments);
    packet.setVersion(static_cast<std::uint16_t>(m_amfVersion));
    for (const auto& header : m_amfHeaders)
        packet.setHeader(header.name, header.value, header.mustUnderstand);
    m_responseNumber = takeResponseNumber();
    auto body = packet.encode(m_responseNumber);

    m_error.reset();
    m_receivedData.clear();
    m_isLoading = true;
    std::weak_ptr<AMFRemotingCall> weakSelf = weak_from_this();
    if (!body.ok()) {
        // Reported from the loop, as a transport failure would be, never inside start().
        CallError failure = error(kErrorEncoding, "The request could not be encoded: " + body.error());
        RunLoop::main().performOnMain([weakSelf, failure] {
            if (auto self = weakSelf.lock(); self && self->m_isLoading && !self->m_connection)
                self->abort(failure);
        });
        return;
    }
    m_request.body = std::move(body).value();

    UrlTaskHandlers handlers;
    handlers.onResponse = [weakSelf](const UrlResponse& response) {
        if (auto self = weakSelf.lock())
            self->handleResponse(response);
    };
    handlers.onData = [weakSelf](std::span<const std::uint8_t> bytes) {
        if (auto self = weakSelf.lock())
            self->handleData(bytes);
    };
    handlers.onFinish = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->handleFinish();
    };
    handlers.onFailure = [weakSelf](const UrlError& failure) {
        if (auto self = weakSelf.lock())
            self->handleFailure(failure);
    };
    handlers.onRedirect = [weakSelf](const UrlResponse& redirect, UrlRequest& next) {
        auto self = weakSelf.lock();
        return self ? self->handleRedirect(redirect, next) : false;
    };
    m_connection = UrlSession::shared().start(m_request, std::move(handlers));
}

void AMFRemotingCall::cancel()
{
    if (m_connection)
        m_connection->cancel();
    cleanUp();
}

void AMFRemotingCall::cleanUp()
{
    m_connection.reset();
    m_receivedData.clear();
    m_receivedData.shrink_to_fit();
    m_error.reset();
    m_redirectRefused = false;
    m_isLoading = false;
}

void AMFRemotingCall::handleResponse(const UrlResponse& response)
{
    if (m_redirectRefused)
        return;
    auto contentType = response.header("Content-Type");
    if (contentType && contentType->find(kContentType) == std::string::npos) {
        // A page of some other kind: no status test follows.
        m_error = error(kErrorContent,
            fmt::format("The server returned no application/x-amf data at URL {}.", maskSensitiveQuery(response.url)));
    } else if (response.status != 200) {
        m_error = error(kErrorStatus,
            fmt::format(
                "The server returned status code {} at URL {}.", response.status, maskSensitiveQuery(response.url)),
            Value::dictionary({ { "statusCode", response.status } }));
    }
    std::int64_t expected = response.expectedContentLength();
    if (expected > 0 && static_cast<std::uint64_t>(expected) > m_maxReplyBytes) {
        abort(error(kErrorTooLarge,
            fmt::format("The reply of {} bytes exceeds the limit of {} bytes.", expected, m_maxReplyBytes)));
        return;
    }
    if (auto delegate = m_delegate.lock())
        delegate->remotingCallDidReceiveResponse(*this, response);
}

void AMFRemotingCall::handleData(std::span<const std::uint8_t> bytes)
{
    if (!m_isLoading || m_redirectRefused)
        return;
    if (bytes.size() > m_maxReplyBytes - m_receivedData.size()) {
        abort(error(kErrorTooLarge, fmt::format("The reply exceeds the limit of {} bytes.", m_maxReplyBytes)));
        return;
    }
    m_receivedData.insert(m_receivedData.end(), bytes.begin(), bytes.end());
    if (auto delegate = m_delegate.lock())
        delegate->remotingCallDidReceiveData(*this, bytes);
}

bool AMFRemotingCall::handleRedirect(const UrlResponse& redirect, UrlRequest& next)
{
    // What the call carries (a purchase's receipt among them) goes to the game's server alone.
    if (next.url != m_request.url) {
        ConsoleLog::warning(fmt::format("{} is not sent on to {}: the server redirected it ({})", m_command,
            maskSensitiveQuery(next.url), redirect.status));
        m_redirectRefused = true;
        m_error = error(kErrorRedirected,
            fmt::format("The server redirected the call to another address ({}) at URL {}.", redirect.status,
                maskSensitiveQuery(m_request.url)));
        return false;
    }
    if (auto delegate = m_delegate.lock())
        return delegate->remotingCallWillSendRequest(*this, next, redirect);
    return true;
}

void AMFRemotingCall::abort(CallError failure)
{
    auto self = shared_from_this(); // the delegate may drop its reference while we report
    if (m_connection)
        m_connection->cancel();
    cleanUp();
    reportFailure(failure);
}

void AMFRemotingCall::reportFailure(const CallError& failure)
{
    if (auto delegate = m_delegate.lock())
        delegate->remotingCallDidFailWithError(*this, failure);
}

void AMFRemotingCall::handleFailure(const UrlError& failure)
{
    auto self = shared_from_this();
    cleanUp();
    reportFailure(CallError { kTransportErrorDomain, static_cast<int>(failure.kind), failure.message, {} });
}

void AMFRemotingCall::handleFinish()
{
    auto self = shared_from_this(); // the delegate may drop its reference while we report
    std::vector<std::uint8_t> data = std::move(m_receivedData);
    std::optional<CallError> recorded = std::move(m_error);
    cleanUp();

    if (!recorded && data.empty())
        recorded = error(kErrorContent, "The server returned zero bytes of data");
    if (recorded) {
        reportFailure(*recorded);
        return;
    }

    std::shared_ptr<const RecordRegistry> registry = m_registry ? m_registry : sharedRecordRegistry();
    auto packet = RemotingPacket::decodeReply(data, m_parserType, *registry);
    if (!packet.ok()) {
        reportFailure(
            error(kErrorUndecodable, "The server returned data that could not be decoded: " + packet.error()));
        return;
    }
    if (packet->bodies.empty()) {
        reportFailure(error(kErrorNoBody, "The server returned a reply without a body"));
        return;
    }
    const RemotingBody& body = packet->bodies.front();
    // The body names the call it answers: another call's reply is no answer to this one.
    const std::string answers = "/" + std::to_string(m_responseNumber) + "/";
    if (body.target.rfind(answers, 0) != 0) {
        ConsoleLog::warning(fmt::format(
            "the reply to {} (call {}) is addressed to {}: it is not taken", m_command, m_responseNumber, body.target));
        reportFailure(error(kErrorWrongTarget,
            fmt::format("The server's reply is addressed to {}, not to call {}", body.target, m_responseNumber)));
        return;
    }
    if (body.kind() == RemotingBodyKind::Status) {
        reportFailure(error(kErrorFaultReply, "The server answered with a fault (" + body.target + ")"));
        return;
    }
    if (!body.value.isKeyed()) {
        reportFailure(error(kErrorRootNotKeyed, "The server's reply is not a keyed object"));
        return;
    }
    std::optional<std::string> clientVersion;
    if (const RemotingHeader* header = packet->header("ClientVersions"); header && !header->value.isNullish())
        clientVersion = stringValueOf(header->value);
    if (auto delegate = m_delegate.lock())
        delegate->remotingCallDidFinishLoading(*this, body.value, clientVersion);
}

} // namespace tessaly
