/*
 * Copies recognised keys from the application settings over a struct that starts with its
 * defaults, so a missing, mistyped or rejected entry leaves its default in place.
 */
#include "app/AppServiceSettings.h"

#include "server/ServerSettings.h"

namespace tessaly {

namespace {

void readText(const Value& settings, const char* key, std::string& target)
{
    const Value& value = settings[key];
    // An empty text counts as absent, so a setting cannot blank out a default such as "tessaly".
    if (value.isString() && !value.asString().empty())
        target = value.asString();
}

void readCount(const Value& settings, const char* key, std::uint64_t& target)
{
    const Value& value = settings[key];
    // Zero is accepted, but a negative number is not: cast to unsigned, -1 would become
    // 18446744073709551615.
    if (value.isInteger() && value.asInt() >= 0)
        target = static_cast<std::uint64_t>(value.asInt());
}

} // namespace

AppServiceSettings AppServiceSettings::fromApplicationSettings(const Value& settings)
{
    AppServiceSettings result;
    // Settings that are not keyed give pure defaults, before any lookup by key is tried.
    if (!settings.isKeyed())
        return result;
    readText(settings, "launchPingAddress", result.launchPingAddress);
    readText(settings, "launchPingAppId", result.launchPingAppId);
    readText(settings, "offerWallPublisherId", result.offerWallPublisherId);
    readText(settings, "offerWallKey", result.offerWallKey);
    readText(settings, "microblogAppKey", result.microblogAppKey);
    readText(settings, "microblogAppSecret", result.microblogAppSecret);
    readCount(settings, "memoryWarningMegabytes", result.memoryWarningMegabytes);
    return result;
}

AppServiceSettings AppServiceSettings::fromBundle(const Bundle& bundle)
{
    return fromApplicationSettings(ServerSettings::readApplicationSettings(bundle));
}

} // namespace tessaly
