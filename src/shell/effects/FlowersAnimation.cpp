#include "shell/effects/FlowersAnimation.h"

namespace tessaly {

std::shared_ptr<FlowersAnimation> FlowersAnimation::initViewWithFrame(const Rect& frame)
{
    auto controller = std::make_shared<FlowersAnimation>();
    controller->placeAt(frame);
    return controller;
}

} // namespace tessaly
