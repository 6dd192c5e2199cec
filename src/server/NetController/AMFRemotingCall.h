#pragma once

#include "amf/RemotingPacket.h"
#include "foundation/UrlRequest.h"
#include "foundation/Value.h"
#include "server/NetController/AMFRemotingCallDelegate.h"
#include "server/NetController/CallError.h"
#include "server/actionInterface/objcCallback.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaly {

class RecordRegistry;
class UrlTask;

// One request to the game server: a remoting packet (the command as target, the positional
// arguments as data, the version headers) posted over HTTP, and the checks and decoding of its
// reply. Every reply that cannot be used - wrong content type, a status other than 200, no
// bytes, too many bytes, undecodable, without a body, a fault (".../onStatus") body, or a root
// that is not a keyed object - reaches the delegate as a failure; only a usable reply is
// delivered as finished. A reply whose body answers another call than this one (another response
// number) is such a reply too, and so is a redirect to another address than the call's own: the
// call is posted to its own server alone, never followed elsewhere. The success and failure records of the calling
// action ride along untouched. Main thread only.
class AMFRemotingCall : public std::enable_shared_from_this<AMFRemotingCall> {
public:
    static constexpr const char* kErrorDomain = "AMFRemotingCallErrorDomain";
    static constexpr const char* kTransportErrorDomain = "UrlErrorDomain";
    enum ErrorCode {
        kErrorContent = 1, // not application/x-amf, or zero bytes
        kErrorStatus = 2, // HTTP status other than 200
        kErrorUndecodable = 3,
        kErrorNoBody = 4,
        kErrorFaultReply = 5,
        kErrorRootNotKeyed = 6,
        kErrorTooLarge = 7,
        kErrorEncoding = 8,
        kErrorRedirected = 9, // a redirect to another address, not followed: the call is the server's alone
        kErrorWrongTarget = 10, // a reply addressed to another call
    };
    static constexpr const char* kUserAgent = "TessalyClient/1.0";
    static constexpr const char* kContentType = "application/x-amf";

    AMFRemotingCall();
    ~AMFRemotingCall();
    AMFRemotingCall(const AMFRemotingCall&) = delete;
    AMFRemotingCall& operator=(const AMFRemotingCall&) = delete;

    static std::shared_ptr<AMFRemotingCall> create() { return std::make_shared<AMFRemotingCall>(); }

    const std::string& command() const { return m_command; }
    void setCommand(std::string command) { m_command = std::move(command); }
    int numRetries() const { return m_numRetries; }
    void setNumRetries(int retries) { m_numRetries = retries; }
    const Value& arguments() const { return m_arguments; }
    void setArguments(Value arguments) { m_arguments = std::move(arguments); }
    int amfVersion() const { return m_amfVersion; }
    void setAmfVersion(int version) { m_amfVersion = version; }
    std::int32_t parserType() const { return m_parserType; }
    void setParserType(std::int32_t parserType) { m_parserType = parserType; }

    // The caller's records; absent when none was given.
    std::optional<objcCallback>& successFunc() { return m_successFunc; }
    std::optional<objcCallback>& failureFunc() { return m_failureFunc; }
    void setSuccessFunc(std::optional<objcCallback> callback) { m_successFunc = std::move(callback); }
    void setFailureFunc(std::optional<objcCallback> callback) { m_failureFunc = std::move(callback); }

    // Not owned.
    void setDelegate(std::weak_ptr<AMFRemotingCallDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<AMFRemotingCallDelegate> delegate() const { return m_delegate.lock(); }
    const std::weak_ptr<AMFRemotingCallDelegate>& weakDelegate() const { return m_delegate; }

    const std::string& URL() const { return m_request.url; }
    void setURL(std::string url) { m_request.url = std::move(url); }
    void addValue(std::string value, std::string field) { m_request.addHeader(std::move(field), std::move(value)); }
    void setValue(std::string value, std::string_view field) { m_request.setHeader(field, std::move(value)); }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const { return m_request.header(field); }

    // Stores a packet header, replacing an earlier one of the same name in its place.
    void setValueForAMFHeaderField(Value value, std::string name, bool mustUnderstand);
    const std::vector<RemotingHeader>& amfHeaders() const { return m_amfHeaders; }

    // Limits (the gateway's settings): seconds without progress, and the largest reply body.
    void setTimeoutSeconds(double seconds) { m_request.timeoutSeconds = seconds; }
    double timeoutSeconds() const { return m_request.timeoutSeconds; }
    // Seconds from the request for the whole reply; 0: no such bound.
    void setReplySeconds(double seconds) { m_request.deadlineSeconds = seconds; }
    double replySeconds() const { return m_request.deadlineSeconds; }
    void setMaxReplyBytes(std::size_t bytes) { m_maxReplyBytes = bytes; }
    // The record classes typed objects may become; null: the gateway's own records.
    void setRecordRegistry(std::shared_ptr<const RecordRegistry> registry) { m_registry = std::move(registry); }

    // Builds the packet and posts it; does nothing while loading.
    void start();
    // Stops the transfer; the delegate hears nothing.
    void cancel();
    bool isLoading() const { return m_isLoading; }

    // The response number the last start used, and the program-wide counter's next number.
    std::int32_t responseNumber() const { return m_responseNumber; }
    static std::int32_t nextResponseNumber();

private:
    void handleResponse(const UrlResponse& response);
    void handleData(std::span<const std::uint8_t> bytes);
    void handleFinish();
    void handleFailure(const UrlError& error);
    bool handleRedirect(const UrlResponse& redirect, UrlRequest& next);
    // Stops the transfer and reports the error, once.
    void abort(CallError error);
    void reportFailure(const CallError& error);
    void cleanUp();
    static CallError error(int code, std::string description, Value userInfo = {});

    std::shared_ptr<UrlTask> m_connection;
    UrlRequest m_request;
    std::string m_command;
    int m_numRetries = 0;
    Value m_arguments;
    int m_amfVersion = 3;
    std::vector<std::uint8_t> m_receivedData;
    bool m_isLoading = false;
    std::optional<CallError> m_error;
    bool m_redirectRefused = false; // the redirect's own head and body are no reply to check
    std::vector<RemotingHeader> m_amfHeaders;
    std::optional<objcCallback> m_successFunc;
    std::optional<objcCallback> m_failureFunc;
    std::weak_ptr<AMFRemotingCallDelegate> m_delegate;
    std::int32_t m_parserType = 0;
    std::size_t m_maxReplyBytes = std::size_t { 16 } << 20;
    std::shared_ptr<const RecordRegistry> m_registry;
    std::int32_t m_responseNumber = 0;
};

} // namespace tessaly
