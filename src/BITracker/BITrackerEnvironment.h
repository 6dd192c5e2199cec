#pragma once

#include <cstdint>
#include <string>

namespace tessaly {

// What the tracker wrapper reads from the rest of the game: the analytics entries of the
// environment configuration (held by the network controller), the player's id and the game's
// version. An empty text means the value is missing.
class BITrackerEnvironment {
public:
    virtual ~BITrackerEnvironment() = default;

    virtual std::string getBIURL() = 0;
    virtual std::string getBILangCode() = 0;
    virtual std::string getBIAppTag() = 0;
    virtual std::int32_t getBILogThreshold() = 0;
    virtual std::string getUserId() = 0;
    // The bundle's "CFBundleVersion".
    virtual std::string getAppVersion() = 0;
};

} // namespace tessaly
