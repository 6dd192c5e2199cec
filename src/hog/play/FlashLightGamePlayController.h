#pragma once

#include "hog/play/StandardHOGGamePlay.h"

namespace tessaly {

// Game mode 2: standard play in the dark scene under the scene view's flashlight mask.
class FlashLightGamePlayController : public StandardHOGGamePlay {
public:
    using StandardHOGGamePlay::StandardHOGGamePlay;
};

} // namespace tessaly
