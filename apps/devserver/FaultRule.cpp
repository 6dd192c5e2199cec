/*
 * Reads a fault rule from JSON, writes it back and decides which requests it applies to.
 * fromJson() stops at the first bad field and returns a failure with a message, while fields left
 * out keep the defaults of the struct. matches() then tests a request against the rule's kind,
 * path and command, all of which must agree. It keeps no count of uses, so a caller has to track
 * "times" itself.
 */
#include "FaultRule.h"

#include <algorithm>
#include <initializer_list>

namespace tessaly::devserver {

namespace {

struct KindName {
    FaultKind kind;
    std::string_view name;
};

// Serves both directions, kindName() and kindNamed(). A kind without a row here is written as
// "none" and cannot be set from JSON.
constexpr KindName kKindNames[] = {
    { FaultKind::None, "none" },
    { FaultKind::Status, "status" },
    { FaultKind::Truncate, "truncate" },
    { FaultKind::Empty, "empty" },
    { FaultKind::ContentType, "contentType" },
    { FaultKind::Drop, "drop" },
    { FaultKind::NonObjectRoot, "nonObjectRoot" },
    { FaultKind::OnStatus, "onStatus" },
    { FaultKind::ErrorRecord, "errorVO" },
    { FaultKind::Endless, "endless" },
};

// fromJson() refuses any key not listed here, so a misspelt "time" is an error instead of a rule
// that silently applies without limit. A new field must be added here as well as parsed below.
constexpr std::string_view kFields[] = { "kind", "path", "command", "times", "hold", "delayMs", "status", "bytes",
    "announceFullLength", "contentType", "code", "action", "message", "root" };

// Bounds that keep a mistyped rule from stalling a test run for hours.
constexpr int kMaxDelayMs = 600'000;

Result<FaultRule> fail(std::string message)
{
    return Result<FaultRule>::failure("fault: " + std::move(message));
}

} // namespace

std::string_view FaultRule::kindName(FaultKind kind)
{
    for (const KindName& k : kKindNames)
        if (k.kind == kind)
            return k.name;
    return "none";
}

std::optional<FaultKind> FaultRule::kindNamed(std::string_view name)
{
    for (const KindName& k : kKindNames)
        if (k.name == name)
            return k.kind;
    return std::nullopt;
}

Result<FaultRule> FaultRule::fromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        return fail("a rule is a JSON object");
    for (const auto& [key, value] : json.items()) {
        if (std::find(std::begin(kFields), std::end(kFields), key) == std::end(kFields))
            return fail("unknown field \"" + key + "\"");
    }
    FaultRule rule;
    // This and the two helpers below return false only for a bad value. An absent key counts as
    // success and leaves the output untouched, which is how the defaults survive.
    const auto text = [&](const char* key, std::string& out) -> bool {
        if (!json.contains(key))
            return true;
        if (!json[key].is_string())
            return false;
        out = json[key].get<std::string>();
        return true;
    };
    const auto integer = [&](const char* key, int& out, int low, int high) -> bool {
        if (!json.contains(key))
            return true;
        if (!json[key].is_number_integer())
            return false;
        // The range is checked on the wide value, before narrowing to int: a "delayMs" of
        // 3000000000 is refused here, not wrapped into some other number.
        const auto value = json[key].get<long long>();
        if (value < low || value > high)
            return false;
        out = static_cast<int>(value);
        return true;
    };
    const auto flag = [&](const char* key, bool& out) -> bool {
        if (!json.contains(key))
            return true;
        if (!json[key].is_boolean())
            return false;
        out = json[key].get<bool>();
        return true;
    };

    std::string kind = "none";
    if (!text("kind", kind))
        return fail("\"kind\" is a string");
    // "hold" and "delay" alone are the normal answer, held or late.
    if (kind == "hold") {
        // Set before the "hold" field is read further down, so an explicit "hold": false in the
        // same rule still overrides it.
        rule.hold = true;
        kind = "none";
    } else if (kind == "delay") {
        // Only the name is replaced; the waiting time comes from "delayMs", and without that field
        // the delay stays 0.
        kind = "none";
    }
    const auto named = kindNamed(kind);
    if (!named)
        return fail("unknown kind \"" + kind + "\"");
    rule.kind = *named;

    if (!text("path", rule.path) || !text("command", rule.command))
        return fail("\"path\" and \"command\" are strings");
    // An empty path passes and later matches every path.
    if (!rule.path.empty() && rule.path.front() != '/')
        return fail("\"path\" starts with \"/\"");
    if (!integer("times", rule.times, 0, 1'000'000))
        return fail("\"times\" is a count from 0 (all) to 1000000");
    if (!flag("hold", rule.hold) || !flag("announceFullLength", rule.announceFullLength))
        return fail("\"hold\" and \"announceFullLength\" are booleans");
    if (!integer("delayMs", rule.delayMs, 0, kMaxDelayMs))
        return fail("\"delayMs\" is from 0 to 600000");
    if (!integer("status", rule.status, 100, 599))
        return fail("\"status\" is an HTTP status from 100 to 599");
    // Parsed only when present, so that an unset count stays distinct from 0, which keeps no bytes
    // at all.
    if (json.contains("bytes")) {
        int bytes = 0;
        if (!integer("bytes", bytes, 0, 1 << 30))
            return fail("\"bytes\" is a count of bytes");
        rule.bytes = static_cast<std::size_t>(bytes);
    }
    if (!text("contentType", rule.contentType))
        return fail("\"contentType\" is a string");
    // A line break in the value would end the header early and start another one in the response.
    if (rule.contentType.find_first_of("\r\n") != std::string::npos)
        return fail("\"contentType\" is one header line");
    if (!integer("code", rule.errorCode, -2147483647, 2147483647))
        return fail("\"code\" is an integer");
    if (!text("action", rule.errorAction))
        return fail("\"action\" is a string");
    if (json.contains("message")) {
        if (json["message"].is_null()) {
            // Null has the same result as leaving the field out, whereas "" is kept as an empty
            // message.
            rule.errorMessage.reset();
        } else if (json["message"].is_string()) {
            rule.errorMessage = json["message"].get<std::string>();
        } else {
            return fail("\"message\" is a string or null");
        }
    }
    if (json.contains("root"))
        rule.root = json["root"];
    else
        rule.root = "not a keyed object";
    return rule;
}

nlohmann::ordered_json FaultRule::toJson() const
{
    nlohmann::ordered_json json;
    json["kind"] = kindName(kind);
    if (!path.empty())
        json["path"] = path;
    if (!command.empty())
        json["command"] = command;
    json["times"] = times;
    json["hold"] = hold;
    if (delayMs > 0)
        json["delayMs"] = delayMs;
    // Only the fields that bear on the kind are written, so a "status" set on a drop rule does not
    // show. Each key written here is one that fromJson() accepts.
    switch (kind) {
    case FaultKind::Status: json["status"] = status; break;
    case FaultKind::Truncate:
        if (bytes)
            json["bytes"] = *bytes;
        json["announceFullLength"] = announceFullLength;
        break;
    case FaultKind::ContentType: json["contentType"] = contentType; break;
    case FaultKind::ErrorRecord:
        json["code"] = errorCode;
        json["action"] = errorAction;
        // A default-constructed JSON value is null, so a missing message is shown as null and
        // reads back as missing.
        json["message"] = errorMessage ? nlohmann::ordered_json(*errorMessage) : nlohmann::ordered_json();
        break;
    case FaultKind::NonObjectRoot: json["root"] = root; break;
    default: break;
    }
    return json;
}

bool FaultRule::isAmfOnly() const
{
    return kind == FaultKind::NonObjectRoot || kind == FaultKind::OnStatus || kind == FaultKind::ErrorRecord;
}

bool FaultRule::answersInsteadOfServer() const
{
    return kind == FaultKind::Drop || isAmfOnly();
}

bool FaultRule::matches(std::string_view requestPath, const std::vector<std::string>& commands, bool isAmf) const
{
    // A rule that names a command can only fit an AMF request, whatever its kind.
    if ((isAmfOnly() || !command.empty()) && !isAmf)
        return false;
    if (!path.empty()) {
        if (path.back() == '*') {
            const std::string_view prefix = std::string_view(path).substr(0, path.size() - 1);
            if (requestPath.substr(0, prefix.size()) != prefix)
                return false;
        } else if (requestPath != path) {
            return false;
        }
    }
    // One matching command is enough when a request carries several.
    if (!command.empty() && std::find(commands.begin(), commands.end(), command) == commands.end())
        return false;
    return true;
}

} // namespace tessaly::devserver
