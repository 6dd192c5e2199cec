/*
 * Builds the keyed records that carry success and failure back to the client. Both refusal() and
 * error() take their error from errorRecord(), but only error() goes through wrap() itself; a
 * refusal still has to be wrapped.
 */
#include "ReplyEnvelope.h"

namespace tessaly::devserver {

Value ReplyEnvelope::errorRecord(int code, const std::optional<std::string>& message, std::string_view action)
{
    Dictionary members;
    members.set("errCode", code);
    members.set("errMsg", message ? Value(*message) : Value());
    members.set("errAction", Value(action));
    return Value::object("ErrorVO", std::move(members));
}

Value ReplyEnvelope::refusal(int code, std::string message)
{
    Dictionary members;
    members.set("errorVO", errorRecord(code, std::move(message), "notify"));
    return Value(std::move(members));
}

Value ReplyEnvelope::wrap(const Value& members, std::int64_t serverTime)
{
    Dictionary root;
    root.set("errorVO", Value());
    root.set("serverTime", Value::integer(serverTime));
    for (const auto& [key, value] : members.entries())
        root.set(key, value);
    return Value(std::move(root));
}

// wrap() first sets errorVO to null and then copies the members over it, so the error given here
// wins.
Value ReplyEnvelope::error(int code, std::string message, std::string_view action, std::int64_t serverTime)
{
    Dictionary members;
    members.set("errorVO", errorRecord(code, std::move(message), action));
    return wrap(Value(std::move(members)), serverTime);
}

} // namespace tessaly::devserver
