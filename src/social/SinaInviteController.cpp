#include "social/SinaInviteController.h"

namespace tessaly {

std::shared_ptr<SinaInviteController> SinaInviteController::create()
{
    auto section = std::shared_ptr<SinaInviteController>(new SinaInviteController());
    if (!section->initSection(0, kTexts, kTexts))
        return nullptr;
    return section;
}

} // namespace tessaly
