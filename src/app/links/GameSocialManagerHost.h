#pragma once

#include "social/ISocialManagerHost.h"

namespace tessaly {

// The social manager's reach into the game: the bottom bar's badge, the garden picture and the
// art addresses of the world's stream manager.
class GameSocialManagerHost : public ISocialManagerHost {
public:
    void updateMessageCountInBottomHud() override;
    std::vector<std::uint8_t> gardenImagePng() override;
    std::string decideWhichUrl(const std::string& resourceKey) override;
    std::string facebookAppId() override;
};

} // namespace tessaly
