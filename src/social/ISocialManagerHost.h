#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// What the social manager asks of the game above it: the bottom bar's inbox badge, the picture
// of the player's own garden that invitations carry, the load address of an art key and the
// Facebook application the logins name. The
// game's session gives its answer.
class ISocialManagerHost {
public:
    virtual ~ISocialManagerHost() = default;

    virtual void updateMessageCountInBottomHud() = 0;
    // The PNG of the own garden (the cached one while a neighbour's garden shows); empty when
    // there is no garden picture.
    virtual std::vector<std::uint8_t> gardenImagePng() = 0;
    virtual std::string decideWhichUrl(const std::string& resourceKey) = 0;
    // The game's Facebook application of this environment ("" when it has none).
    virtual std::string facebookAppId() = 0;

    // The current game session's host.
    static std::shared_ptr<ISocialManagerHost> installed();
};

} // namespace tessaly
