#include "social/OpenFientInviteController.h"

#include "social/network/KIV.h"

namespace tessaly {

std::shared_ptr<OpenFientInviteController> OpenFientInviteController::create()
{
    auto section = std::shared_ptr<OpenFientInviteController>(new OpenFientInviteController());
    if (!section->initSection(KIV::kOpenFeint, kTexts, kTexts))
        return nullptr;
    return section;
}

} // namespace tessaly
