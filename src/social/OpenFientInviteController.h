#pragma once

#include "social/InviteSection.h"

#include <memory>

namespace tessaly {

// The OpenFeint section of the invite screen: the OpenFeint friends not yet invited (a tap invites).
class OpenFientInviteController : public InviteSection {
public:
    static constexpr const char* kTexts = "OpenFeintInvite";

    // Makes the section and loads its layout; none without it.
    static std::shared_ptr<OpenFientInviteController> create();

private:
    OpenFientInviteController() = default;
};

} // namespace tessaly
