#pragma once

#include "foundation/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::devserver {

// What an injected fault does to a request it matches.
enum class FaultKind {
    None, // answer normally (with the hold and delay of the rule)
    Status, // answer with another HTTP status, same body and content type
    Truncate, // send only the first bytes of the body, then close
    Empty, // status 200 and no body at all
    ContentType, // the normal body under another content type
    Drop, // close the connection without a response; the request is not processed
    NonObjectRoot, // an AMF reply whose root is not a keyed object
    OnStatus, // an AMF reply body ".../onStatus" (a remoting fault) instead of ".../onResult"
    ErrorRecord, // an AMF reply envelope carrying an error record
    Endless, // the normal head and body, then filler without end until the peer goes away
};

// One fault of the fault table, as set on the command line or through the control endpoint:
//   {"kind": "status", "status": 503, "path": "/cdn/*", "times": 2, "hold": true}
// Matching: "path" is the request path, exact or a prefix when it ends in "*"; "command" is a
// game-server command of an AMF request. Either left out matches everything. "times" is how many
// requests the rule applies to (0 or left out: all). AMF kinds (nonObjectRoot, onStatus, errorVO)
// match AMF requests only. Kinds that answer in the server's place (drop, nonObjectRoot,
// onStatus, errorVO) leave the request unprocessed; the others damage a reply the server made.
// "endless" sends the reply chunked and never ends it: the client has to stop reading.
struct FaultRule {
    FaultKind kind = FaultKind::None;
    std::string path;
    std::string command;
    int times = 0;
    bool hold = false; // wait for a release through the control endpoint before answering
    int delayMs = 0; // real milliseconds before answering (tests prefer hold)
    int status = 500;
    std::optional<std::size_t> bytes; // Truncate: bytes kept (default half the body)
    bool announceFullLength = true; // Truncate: state the whole length, then close early
    std::string contentType = "text/html; charset=utf-8";
    int errorCode = 500; // ErrorRecord
    std::string errorAction = "notify";
    std::optional<std::string> errorMessage;
    nlohmann::ordered_json root; // NonObjectRoot: the root value, in the JSON form of AMF values

    static Result<FaultRule> fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;

    static std::string_view kindName(FaultKind kind);
    static std::optional<FaultKind> kindNamed(std::string_view name);

    bool isAmfOnly() const;
    bool answersInsteadOfServer() const;
    // `commands` are the commands of an AMF request (empty for other requests).
    bool matches(std::string_view path, const std::vector<std::string>& commands, bool isAmf) const;
};

} // namespace tessaly::devserver
