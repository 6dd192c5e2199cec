#pragma once

#include "shell/popups/ISocialPostHost.h"

#include <memory>

namespace tessaly {

// What the daily bonus's collected popup reaches outside the store to share the news: the asset
// addresses, the social networks' wall posts and the post preview. The game's session gives its
// own; without one sharing only opens nothing.
class IDailyBonusPostHost : public ISocialPostHost {
public:
    // The current game session's host.
    static std::shared_ptr<IDailyBonusPostHost> installed();
};

} // namespace tessaly
