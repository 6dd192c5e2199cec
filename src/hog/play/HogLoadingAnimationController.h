#pragma once

#include "ui/LayoutOwner.h"

#include <memory>

namespace tessaly {

class ImageView;
class View;
class ViewManager;

// The loading screen of a scene: a clock face with turning rings, gears and hands over a
// background picture, shown while the coordinator gathers the scene.
class HogLoadingAnimationController : public LayoutOwner {
public:
    static constexpr const char* kLayoutName = "HogLoadingAnimation";
    static constexpr const char* kRotationKey = "rotationAnimation";
    static constexpr const char* kStartSound = "EnergyBolt";

    // Loads the layout, sets the pictures and starts turning, with its sound played through the
    // view manager.
    explicit HogLoadingAnimationController(std::weak_ptr<ViewManager> views);
    ~HogLoadingAnimationController() override;

    void startAnimation();

    std::shared_ptr<View> view;
    std::shared_ptr<ImageView> outerRing, clockRing, gearSmall1, gearSmall2, gearMedium1, gearMedium2, gearLarge1,
        minHand, hourHand, _background;

private:
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
