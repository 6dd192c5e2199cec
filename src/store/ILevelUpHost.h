#pragma once

#include "shell/popups/ISocialPostHost.h"

#include <memory>

namespace tessaly {

// What the level-up popup reaches outside the store: the asset addresses, the first social
// network (login, boards, the post, the garden's picture), the post preview and the partner
// report of the new level. The game installs its own at start; with none installed the popup
// reports nothing and telling friends opens the social popup's login.
class ILevelUpHost : public ISocialPostHost {
public:
    // Uploads the picture of the garden to the first provider, without a caption; not awaited.
    virtual void uploadGardenImage() = 0;
    // The partner analytics learn the player's new level.
    virtual void updateUserLevel(int level) = 0;

    // The current game session's host.
    static std::shared_ptr<ILevelUpHost> installed();
};

} // namespace tessaly
