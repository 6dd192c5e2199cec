#pragma once

#include "amf/RemotingPacket.h"
#include "foundation/Result.h"
#include "foundation/RunLoop.h"
#include "foundation/UrlRequest.h"
#include "foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// What the platform's URL loading reported for one request.
struct HttpOutcome {
    std::optional<UrlResponse> response;
    std::vector<std::uint8_t> body;
    bool finished = false;
    std::optional<UrlError> failure;

    bool done() const { return finished || failure.has_value(); }
    int status() const { return response ? response->status : 0; }
    std::string contentType() const { return response ? response->header("Content-Type").value_or("") : ""; }
    std::string text() const { return { body.begin(), body.end() }; }
};

// The client side of the tests: requests through UrlSession on the main run loop, replies
// decoded with the AMF codec, as the game's network code will do it.
class GatewayClient {
public:
    // Starts a request; the outcome fills in as the main run loop runs.
    static std::shared_ptr<HttpOutcome> start(UrlRequest request);
    // Runs the main loop until the request ends.
    static HttpOutcome fetch(UrlRequest request, double timeoutSeconds = 10);

    // A remoting POST of one call with the client's version headers, signed with a nonce of its
    // own when the address carries none.
    static UrlRequest amfRequest(
        const std::string& address, const std::string& command, Value arguments, std::int32_t responseNumber);

    struct Call {
        HttpOutcome http;
        Result<RemotingPacket> packet = Result<RemotingPacket>::failure("no reply");
        // The first body's value, null when there is none.
        Value root() const;
        std::string target() const;
    };
    static Call call(const std::string& address, const std::string& command, Value arguments = Value::array(),
        std::int32_t responseNumber = 1);
    static Call decode(HttpOutcome http);

    // What the client's remoting call would make of a reply, checked in its order: transport
    // failure, content type, HTTP status, zero bytes, decoding, a remoting fault body, a root that
    // is not a keyed object, an error record; "reply" when none applies.
    static std::string classify(const Call& call);
};

} // namespace tessaly::test
