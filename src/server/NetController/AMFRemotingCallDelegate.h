#pragma once

#include "foundation/UrlRequest.h"
#include "foundation/Value.h"
#include "server/NetController/CallError.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tessaly {

class AMFRemotingCall;

// Told how a remoting call ends: exactly one of the first two, once per start.
class AMFRemotingCallDelegate {
public:
    virtual ~AMFRemotingCallDelegate() = default;

    virtual void remotingCallDidFailWithError(AMFRemotingCall& call, const CallError& error) = 0;
    // The first body's data (a keyed object) and the reply header "ClientVersions", if any.
    virtual void remotingCallDidFinishLoading(
        AMFRemotingCall& call, const Value& receivedObject, const std::optional<std::string>& clientVersion)
        = 0;

    // Optional: whether to follow a redirect (default: follow).
    virtual bool remotingCallWillSendRequest(AMFRemotingCall& call, UrlRequest& request, const UrlResponse& redirect)
    {
        return true;
    }
    virtual void remotingCallDidReceiveData(AMFRemotingCall& call, std::span<const std::uint8_t> bytes) { }
    virtual void remotingCallDidReceiveResponse(AMFRemotingCall& call, const UrlResponse& response) { }
};

} // namespace tessaly
