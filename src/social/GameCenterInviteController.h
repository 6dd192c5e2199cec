#pragma once

#include "social/InviteSection.h"

#include <memory>

namespace tessaly {

// The Game Center section of the invite screen: the Game Center friends not yet invited.
class GameCenterInviteController : public InviteSection {
public:
    static constexpr const char* kTexts = "GameCenterInvite";

    // Makes the section and loads its layout; none without it.
    static std::shared_ptr<GameCenterInviteController> create();

private:
    GameCenterInviteController() = default;
};

} // namespace tessaly
