/*
 * Reads the token from the action's parameter, sends it in one server call, and ends the action
 * with the server's reply as success or failure.
 */
#include "app/startup/RegisterDeviceTokenAction.h"

#include "server/Logger/TraceLog.h"

#include <fmt/format.h>

namespace tessaly {

std::string RegisterDeviceTokenAction::maskToken(std::string_view token)
{
    // substr stops at the end of the text, so an empty token gives "***(0 chars)".
    return fmt::format("{}***({} chars)", token.substr(0, 4), token.size());
}

void RegisterDeviceTokenAction::execute()
{
    const Value& token = actionParameter()[kDeviceTokenKey];
    // A parameter that is not a string is sent as empty text.
    std::string text = token.isString() ? token.asString() : std::string {};
    TRACE_SCOPE(
        kTraceInfo, "service call for registering device token starting...param:deviceToken={}", maskToken(text));
    sendServiceCall(kCommand, Value::array({ Value(text) }));
}

void RegisterDeviceTokenAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    success(reply);
}

bool RegisterDeviceTokenAction::serviceCallFailure(const Value& reply)
{
    TRACE_SCOPE(kTraceErr, "self={}", fmt::ptr(this));
    fail(reply);
    return false;
}

} // namespace tessaly
