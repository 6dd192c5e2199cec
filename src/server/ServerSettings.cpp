/*
 * Turns the application's settings dictionary into server settings. Reading starts from the
 * defaults, and each key replaces its own field only when its value is usable, so one bad entry
 * leaves the others in force.
 */
#include "server/ServerSettings.h"

#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/PropertyList.h"
#include "foundation/StringUtils.h"

#include <cmath>

namespace tessaly {

namespace {

double positiveSeconds(const Value& settings, const char* key, double fallback)
{
    const Value* value = settings.find(key);
    if (!value)
        return fallback;
    double seconds = doubleValueOf(*value);
    // Zero, negative, infinite and NaN values all give the fallback, so a timeout of 0 cannot
    // switch waiting off.
    return std::isfinite(seconds) && seconds > 0 ? seconds : fallback;
}

} // namespace

ServerSettings ServerSettings::fromApplicationSettings(const Value& settings)
{
    ServerSettings out;
    if (!settings.isKeyed())
        return out;
    out.remotingTimeoutSeconds = positiveSeconds(settings, "remotingTimeoutSeconds", out.remotingTimeoutSeconds);
    out.remotingReplySeconds = positiveSeconds(settings, "remotingReplySeconds", out.remotingReplySeconds);
    out.startupReadTimeoutSeconds
        = positiveSeconds(settings, "startupReadTimeoutSeconds", out.startupReadTimeoutSeconds);
    // A value that is not a string is passed over silently; a string with another scheme is
    // reported.
    if (const Value* hosted = settings.find("hostedEnvironmentURL"); hosted && hosted->isString()) {
        const std::string& address = hosted->asString();
        if (hasPrefix(address, "http://") || hasPrefix(address, "https://"))
            out.hostedEnvironmentURL = address;
        else
            ConsoleLog::warning("hostedEnvironmentURL is not an http or https address; using the default");
    }
    // The parameter named out is the single field to fill and hides the settings object of the
    // same name.
    const auto byteCap = [&](const char* key, std::size_t& out) {
        if (const Value* bytes = settings.find(key)) {
            std::int64_t cap = longLongValueOf(*bytes);
            // Tested while still signed: cast first, -1 would become the largest size_t and lift
            // the cap.
            if (cap > 0)
                out = static_cast<std::size_t>(cap);
        }
    };
    byteCap("remotingMaxReplyBytes", out.remotingMaxReplyBytes);
    byteCap("startupMaxReplyBytes", out.startupMaxReplyBytes);
    byteCap("contentMaxBytes", out.contentMaxBytes);
    return out;
}

Value ServerSettings::readApplicationSettings(const Bundle& bundle)
{
    // A missing file is normal and gives an empty dictionary without a word, while one that is
    // present but unusable is logged.
    auto path = bundle.pathForResource("Settings", "plist");
    if (!path)
        return Value::dictionary();
    auto settings = PropertyList::fromFile(*path);
    if (!settings.ok() || !settings->isDictionary()) {
        ConsoleLog::warning("Settings.plist is not a readable dictionary; using the default settings");
        return Value::dictionary();
    }
    return settings.value();
}

} // namespace tessaly
