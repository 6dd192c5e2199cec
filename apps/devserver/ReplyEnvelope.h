#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::devserver {

// Error codes of the server's error records. 401 is the client's bad-signature answer; the
// others are this server's own.
enum ServerError : int {
    kBadArguments = 400,
    kBadSignature = 401,
    kNotEnoughCash = 402,
    kLocked = 403,
    kUnknownCommand = 404,
    kReplayedRequest = 409,
    kUnknownItem = 410,
    kNotEnoughEnergy = 412,
    // An invitation by play ID refused, each for its own reason.
    kUnknownPlayId = 420,
    kOwnPlayId = 421,
    kAlreadyNeighbour = 422,
    kNoInvitesLeft = 423,
    kServerFault = 500,
    // The change could not be saved (the state file's disk is full or failing): nothing changed,
    // and the same call may go again later.
    kNotSaved = 507,
};

// The envelope every game-server reply has: an anonymous keyed object with "errorVO" (null on
// success), "serverTime" and the command's own members ("dataVO", "payload", "questVOs").
class ReplyEnvelope {
public:
    // The typed "ErrorVO" record: "errCode", "errMsg" (null when absent), "errAction".
    static Value errorRecord(int code, const std::optional<std::string>& message, std::string_view action);
    // A refused command's own members: its "errorVO" alone, which the client shows as a notice
    // ("notify"); wrap() adds the rest.
    static Value refusal(int code, std::string message);
    // "errorVO" null and "serverTime" first, then the members, which may replace either.
    static Value wrap(const Value& members, std::int64_t serverTime);
    static Value error(int code, std::string message, std::string_view action, std::int64_t serverTime);
};

} // namespace tessaly::devserver
