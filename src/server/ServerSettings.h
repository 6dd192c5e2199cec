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
    // Seconds from the request for a remoting call's whole reply, however steadily it comes
    // ("remotingReplySeconds"): a reply dripped a byte at a time makes progress without end.
    // As long as the wait without progress, so a stalled call fails when it did.
    double remotingReplySeconds = 60;
    // Largest reply body a remoting call accepts ("remotingMaxReplyBytes").
    std::size_t remotingMaxReplyBytes = std::size_t { 16 } << 20;
    // Real seconds allowed for each synchronous read at start ("startupReadTimeoutSeconds").
    double startupReadTimeoutSeconds = 60;
    // Largest body of each of those reads, the environment list and the gateway address
    // ("startupMaxReplyBytes"): a few hundred bytes each, so 512 KB leaves ample room.
    std::size_t startupMaxReplyBytes = std::size_t { 512 } << 10;
    // Largest body of a content download ("contentMaxBytes"). The catalogue tells no sizes; the
    // largest assets are the scene archives, which may unpack to 64 MB, and an archive is no
    // larger than what it unpacks to.
    std::size_t contentMaxBytes = std::size_t { 64 } << 20;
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
