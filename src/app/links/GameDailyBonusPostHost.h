#pragma once

#include "app/links/GameSocialPostHost.h"
#include "store/IDailyBonusPostHost.h"

namespace tessaly {

// The daily bonus's way to the social networks in the game. Its posts carry their body as it is,
// so an empty one empties the preview's text.
class GameDailyBonusPostHost final : public GameSocialPostHost<IDailyBonusPostHost> {
public:
    explicit GameDailyBonusPostHost(std::function<World*()> world = {})
        : GameSocialPostHost(std::move(world), EmptyBody::Shown)
    {
    }
};

} // namespace tessaly
