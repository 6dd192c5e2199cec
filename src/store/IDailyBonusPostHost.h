#pragma once

#include "shell/popups/ISocialPostHost.h"

#include <memory>

namespace tessaly {

// What the daily bonus's collected popup reaches outside the store to share the news: the asset
// addresses, the social networks' wall posts and the post preview. The game installs its own at
// start; with none installed sharing only opens nothing.
class IDailyBonusPostHost : public ISocialPostHost {
public:
    static std::shared_ptr<IDailyBonusPostHost> installed();
    // Answers the one it replaces.
    static std::shared_ptr<IDailyBonusPostHost> install(std::shared_ptr<IDailyBonusPostHost> host);
};

} // namespace tessaly
