#pragma once

#include "foundation/Value.h"

#include <cstddef>
#include <string>

namespace tessaly {

class Bundle;

// The gateway's limits, read from the application's settings (the property list "Settings.plist"
// among the bundle's resources); a missing or unusable value keeps its default.
struct ServerSettings {
    // Seconds without progress before a remoting call fails ("remotingTimeoutSeconds").
    double remotingTimeoutSeconds = 60;
    // Largest reply body a remoting call accepts ("remotingMaxReplyBytes").
    std::size_t remotingMaxReplyBytes = std::size_t { 16 } << 20;
    // Real seconds allowed for each synchronous read at start ("startupReadTimeoutSeconds").
    double startupReadTimeoutSeconds = 60;
    // The hosted environment list, read for every "tsl_env" but "local" ("hostedEnvironmentURL";
    // an http or https address).
    std::string hostedEnvironmentURL = kDefaultHostedEnvironmentURL;

    static constexpr const char* kDefaultHostedEnvironmentURL = "https://env.tessaly.example/environment.plist";

    static ServerSettings fromApplicationSettings(const Value& settings);

    // The application's settings dictionary; an empty dictionary when the file is missing or
    // unreadable (reported on the console).
    static Value readApplicationSettings(const Bundle& bundle);
    static ServerSettings fromBundle(const Bundle& bundle)
    {
        return fromApplicationSettings(readApplicationSettings(bundle));
    }
};

} // namespace tessaly
