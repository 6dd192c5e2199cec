#pragma once

#include "app/links/GameSocialPostHost.h"
#include "store/ILevelUpHost.h"

namespace tessaly {

// The level-up popup's way out of the store in the game: the share, the garden's picture for the
// first provider and the partner analytics' reporter.
class GameLevelUpHost final : public GameSocialPostHost<ILevelUpHost> {
public:
    using GameSocialPostHost::GameSocialPostHost;

    void uploadGardenImage() override;
    void updateUserLevel(int level) override;
};

} // namespace tessaly
