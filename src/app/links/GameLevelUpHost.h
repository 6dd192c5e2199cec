#pragma once

#include "app/links/GameSocialPostHost.h"
#include "store/ILevelUpHost.h"

#include <memory>

namespace tessaly {

class IMainScreen;

// The level-up popup's way out of the store in the game: the share, the garden's picture for the
// first provider and the partner analytics' reporter.
class GameLevelUpHost final : public GameSocialPostHost<ILevelUpHost> {
public:
    explicit GameLevelUpHost(std::weak_ptr<IMainScreen> screen)
        : m_screen(std::move(screen))
    {
    }

    void uploadGardenImage() override;
    void updateUserLevel(int level) override;

private:
    std::weak_ptr<IMainScreen> m_screen;
};

} // namespace tessaly
