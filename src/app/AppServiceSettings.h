#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <string>

namespace tessaly {

class Bundle;

// The outside services' identities, from the application's settings; absent or empty texts keep
// the defaults. The launch ping is off while its address is empty.
struct AppServiceSettings {
    std::string launchPingAddress; // "launchPingAddress": scheme and host of the conversion service
    std::string launchPingAppId = "tessaly"; // "launchPingAppId": the store identifier it reports
    std::string offerWallPublisherId = "publisherid"; // "offerWallPublisherId"
    std::string offerWallKey = "key"; // "offerWallKey"; a secret: never traced
    // The microblog application's identity at its service; secrets, never traced. Empty without
    // settings: the service then refuses the login.
    std::string microblogAppKey; // "microblogAppKey"
    std::string microblogAppSecret; // "microblogAppSecret"
    // "memoryWarningMegabytes": a resident size above it counts as the system's low-memory
    // warning (a desktop sends none); 0 turns the warning off.
    std::uint64_t memoryWarningMegabytes = kDefaultMemoryWarningMegabytes;
    static constexpr std::uint64_t kDefaultMemoryWarningMegabytes = 1024;

    static AppServiceSettings fromApplicationSettings(const Value& settings);
    // From the bundle's "Settings.plist".
    static AppServiceSettings fromBundle(const Bundle& bundle);
};

} // namespace tessaly
