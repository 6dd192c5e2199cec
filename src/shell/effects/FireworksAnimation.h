#pragma once

#include "shell/effects/FrameAnimationController.h"

namespace tessaly {

// Seventeen firework pictures looping every 2 s; onTimer ends the show.
class FireworksAnimation : public FrameAnimationController {
public:
    static constexpr const char* kLayoutName = "FireworksAnimation";
    static constexpr const char* kStem = "firework";
    static constexpr int kFrames = 17;
    static constexpr double kCycle = 2.0;

    FireworksAnimation()
        : FrameAnimationController(kLayoutName, "fireworksContainer", kStem, kFrames, kCycle)
    {
    }
    static std::shared_ptr<FireworksAnimation> initViewWithFrame(const Rect& frame);
    // Stops the pictures, takes the view off the screen and lets it go.
    void onTimer();
};

} // namespace tessaly
