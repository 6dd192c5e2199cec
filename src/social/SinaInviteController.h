#pragma once

#include "social/InviteSection.h"

#include <memory>

namespace tessaly {

// The microblog section of the invite screen: its title and hint; the microblog has no friend grid yet.
class SinaInviteController : public InviteSection {
public:
    static constexpr const char* kTexts = "SinaInvite";

    // Makes the section and loads its layout; none without it.
    static std::shared_ptr<SinaInviteController> create();

private:
    SinaInviteController() = default;
};

} // namespace tessaly
