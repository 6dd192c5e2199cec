#pragma once

#include "foundation/Value.h"

#include <cstddef>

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
