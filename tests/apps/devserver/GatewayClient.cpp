/*
 * Sends AMF calls to a server and turns what comes back into something a test can compare. A call
 * is encoded into a signed POST, run on the main run loop until it ends or time is up, and decoded
 * into a packet; classify() then names the result in one short string. A transport or decoding
 * failure is kept in the returned Call, so classify() can tell them apart.
 */
#include "GatewayClient.h"

#include "amf/RemotingRequest.h"
#include "foundation/StringUtils.h"
#include "foundation/UrlSession.h"

#include <atomic>

namespace tessaly::test {

std::shared_ptr<HttpOutcome> GatewayClient::start(UrlRequest request)
{
    // Shared with the handlers, so callbacks that arrive after the caller has gone still have
    // somewhere to write. The body can come in several pieces, which are appended in turn.
    auto outcome = std::make_shared<HttpOutcome>();
    UrlTaskHandlers handlers;
    handlers.onResponse = [outcome](const UrlResponse& response) { outcome->response = response; };
    handlers.onData = [outcome](std::span<const std::uint8_t> data) {
        outcome->body.insert(outcome->body.end(), data.begin(), data.end());
    };
    handlers.onFinish = [outcome] { outcome->finished = true; };
    handlers.onFailure = [outcome](const UrlError& error) { outcome->failure = error; };
    UrlSession::shared().start(std::move(request), std::move(handlers));
    return outcome;
}

HttpOutcome GatewayClient::fetch(UrlRequest request, double timeoutSeconds)
{
    auto outcome = start(std::move(request));
    // On a timeout of this wait the outcome is neither finished nor failed, which classify()
    // reports as unfinished.
    RunLoop::main().runUntil([&] { return outcome->done(); }, timeoutSeconds);
    return *outcome;
}

UrlRequest GatewayClient::amfRequest(
    const std::string& address, const std::string& command, Value arguments, std::int32_t responseNumber)
{
    RemotingRequest call(command, std::move(arguments));
    call.setHeader("gameVersion", "-1");
    call.setHeader("catalogVersion", "-1");
    call.setHeader("clientSSTS", "-1");
    call.setHeader("appVersion", "1.2.5");
    auto bytes = call.encode(responseNumber);
    // The client signs every call, and the server carries out no unsigned change: an address
    // that is not signed gets a nonce of its own (a server without a salt takes any).
    static std::atomic<std::int64_t> nonces { 0 };
    // For example, /gateway becomes /gateway?mb_sig_nonce=test1, while an address with a query
    // gets an ampersand instead. An address that already has a nonce is left as it is, so a test
    // can choose or repeat one.
    const std::string signedAddress = address.find("mb_sig_nonce=") != std::string::npos ? address
                                                                                         : address
            + (address.find('?') == std::string::npos ? "?" : "&") + "mb_sig_nonce=test" + std::to_string(++nonces);
    UrlRequest request(signedAddress, "POST");
    request.setHeader("Content-Type", "application/x-amf");
    if (bytes)
        request.body = std::move(bytes).value();
    return request;
}

GatewayClient::Call GatewayClient::decode(HttpOutcome http)
{
    Call result;
    result.http = std::move(http);
    // A body that did not finish isn't decoded; the packet then keeps its initial failure.
    if (result.http.finished)
        result.packet = RemotingPacket::read(result.http.body);
    return result;
}

GatewayClient::Call GatewayClient::call(
    const std::string& address, const std::string& command, Value arguments, std::int32_t responseNumber)
{
    return decode(fetch(amfRequest(address, command, std::move(arguments), responseNumber)));
}

Value GatewayClient::Call::root() const
{
    if (!packet || packet->bodies.empty())
        return Value();
    return packet->bodies.front().value;
}

std::string GatewayClient::Call::target() const
{
    if (!packet || packet->bodies.empty())
        return {};
    return packet->bodies.front().target;
}

} // namespace tessaly::test

namespace tessaly::test {

std::string GatewayClient::classify(const Call& call)
{
    const HttpOutcome& http = call.http;
    if (http.failure)
        return http.failure->kind == UrlError::Kind::TimedOut ? "timed out" : "connection lost";
    if (!http.finished)
        return "unfinished";
    // Checked before the status, so an HTML page with status 500 gives "wrong content type", not
    // "status 500".
    if (!contains(http.contentType(), "application/x-amf"))
        return "wrong content type";
    if (http.status() != 200)
        return "status " + std::to_string(http.status());
    if (http.body.empty())
        return "zero bytes";
    if (!call.packet)
        return "undecodable";
    if (call.packet->bodies.empty())
        return "no body";
    if (call.packet->bodies.front().kind() == RemotingBodyKind::Status)
        return "remoting fault";
    const Value root = call.root();
    if (!root.isKeyed())
        return "not keyed";
    const Value& error = root["errorVO"];
    // An errorVO that is present but null still counts as a reply. One with code 420 and action
    // notify gives "error 420 notify".
    if (!error.isNullish())
        return "error " + std::to_string(error["errCode"].asInt()) + " " + error["errAction"].asString();
    return "reply";
}

} // namespace tessaly::test
