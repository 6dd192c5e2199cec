#include "shell/effects/FrameAnimationController.h"

#include "foundation/StringUtils.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

namespace tessaly {

FrameAnimationController::FrameAnimationController(
    std::string layoutName, std::string containerOutlet, std::string stem, int count, double cycleSeconds)
    : ViewController(std::move(layoutName))
    , m_stem(std::move(stem))
    , m_count(count)
    , m_cycleSeconds(cycleSeconds)
{
    outlet(std::move(containerOutlet), m_container);
}

std::vector<std::string> FrameAnimationController::frameNames(const std::string& stem, int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(stem + "_" + std::to_string(i) + ".png");
    return names;
}

void FrameAnimationController::placeAt(const Rect& frame)
{
    view()->setFrame(frame);
}

void FrameAnimationController::viewDidLoad()
{
    animationImages.clear();
    for (const std::string& name : frameNames(m_stem, m_count))
        if (auto image = Image::namedUncached(name))
            animationImages.push_back(std::move(image));
    if (!m_container)
        return;
    m_container->setAnimationImages(animationImages);
    m_container->setAnimationDuration(m_cycleSeconds);
    m_container->setAnimationRepeatCount(0);
    m_container->startAnimating();
}

void FrameAnimationController::viewDidUnload()
{
    animationImages.clear();
    m_container.reset();
}

} // namespace tessaly
