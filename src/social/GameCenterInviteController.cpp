#include "social/GameCenterInviteController.h"

#include "social/network/KIV.h"

namespace tessaly {

std::shared_ptr<GameCenterInviteController> GameCenterInviteController::create()
{
    auto section = std::shared_ptr<GameCenterInviteController>(new GameCenterInviteController());
    if (!section->initSection(KIV::kGameCenter, kTexts, kTexts))
        return nullptr;
    return section;
}

} // namespace tessaly
