#pragma once

#include "server/NetController/CallError.h"

#include <string_view>

namespace tessaly {

// Which failed calls the network controller may send again. A plain read can be repeated
// without harm, so it keeps its two resends. A command that spends or grants anything must not
// run twice on the server: once its request may have reached the server (a timeout, a reply that
// arrived but was unusable, a connection that broke after it opened), it is never resent; only a
// failure before anything went out (no connection, no encodable request) lets it go again.
class ResendPolicy {
public:
    // Whether the command may go again once the server may have seen it: as its row of
    // server/ServerCommands.h says. A command the table lacks (a test's own) is taken for a read
    // when its method begins with "get"; the command check keeps the game's own commands in the table.
    static bool isPlainRead(std::string_view command);
    // Whether the request of a failed try may have been seen by the server.
    static bool mayHaveReachedServer(const CallError& error);
    // Whether a failed try of `command` may be sent again (its resend budget aside).
    static bool mayResend(std::string_view command, const CallError& error)
    {
        return isPlainRead(command) || !mayHaveReachedServer(error);
    }
};

} // namespace tessaly
