#pragma once

#include "social/ISocialManagerHost.h"

#include <memory>

namespace tessaly {

class IMainScreen;

// The social manager's reach into the game: the bottom bar's badge, the garden picture and the
// art addresses of the world's stream manager.
class GameSocialManagerHost : public ISocialManagerHost {
public:
    explicit GameSocialManagerHost(std::weak_ptr<IMainScreen> screen)
        : m_screen(std::move(screen))
    {
    }

    void updateMessageCountInBottomHud() override;
    std::vector<std::uint8_t> gardenImagePng() override;
    std::string decideWhichUrl(const std::string& resourceKey) override;
    std::string facebookAppId() override;

private:
    std::weak_ptr<IMainScreen> m_screen;
};

} // namespace tessaly
