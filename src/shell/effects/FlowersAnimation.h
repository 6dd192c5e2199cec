#pragma once

#include "shell/effects/FrameAnimationController.h"

namespace tessaly {

// Fifteen flower pictures looping every 2.5 s.
class FlowersAnimation : public FrameAnimationController {
public:
    static constexpr const char* kLayoutName = "FlowersAnimation";
    static constexpr const char* kStem = "flower";
    static constexpr int kFrames = 15;
    static constexpr double kCycle = 2.5;

    FlowersAnimation()
        : FrameAnimationController(kLayoutName, "flowersContainer", kStem, kFrames, kCycle)
    {
    }
    static std::shared_ptr<FlowersAnimation> initViewWithFrame(const Rect& frame);
};

} // namespace tessaly
