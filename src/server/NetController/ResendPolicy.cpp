#include "server/NetController/ResendPolicy.h"

#include "foundation/UrlRequest.h"
#include "server/NetController/AMFRemotingCall.h"
#include "server/ServerCommands.h"

#include <optional>

namespace tessaly {

namespace {

// "service.getSomething", "service.get_something", "service.get".
constexpr std::string_view kReadMethodPrefix = "get";

} // namespace

bool ResendPolicy::isPlainRead(std::string_view command)
{
    if (const std::optional<ServerCommand> known = commandNamed(command))
        return isSafeToResend(*known);
    const auto dot = command.find('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    return command.substr(dot + 1).starts_with(kReadMethodPrefix);
}

bool ResendPolicy::mayHaveReachedServer(const CallError& error)
{
    if (error.domain == AMFRemotingCall::kTransportErrorDomain) {
        switch (static_cast<UrlError::Kind>(error.code)) {
        case UrlError::Kind::CannotConnect: // no connection: nothing was sent
        case UrlError::Kind::SecureConnectionFailed: // the handshake failed before the request
        case UrlError::Kind::BadUrl: return false;
        case UrlError::Kind::TimedOut:
        case UrlError::Kind::ConnectionLost:
        case UrlError::Kind::TooManyRedirects:
        case UrlError::Kind::Other: return true;
        }
        return true;
    }
    // A request that could not be built never left, and one redirected elsewhere was turned away
    // unread; every other check is of a reply that came.
    return !(error.domain == AMFRemotingCall::kErrorDomain
        && (error.code == AMFRemotingCall::kErrorEncoding || error.code == AMFRemotingCall::kErrorRedirected));
}

} // namespace tessaly
