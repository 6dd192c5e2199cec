#include "shell/effects/FireworksAnimation.h"

#include "ui/ImageView.h"

namespace tessaly {

std::shared_ptr<FireworksAnimation> FireworksAnimation::initViewWithFrame(const Rect& frame)
{
    auto controller = std::make_shared<FireworksAnimation>();
    controller->placeAt(frame);
    return controller;
}

void FireworksAnimation::onTimer()
{
    if (m_container)
        m_container->stopAnimating();
    if (isViewLoaded())
        view()->removeFromSuperview();
    setView(nullptr);
}

} // namespace tessaly
