/*
 * Builds a loading screen and sets it turning as soon as it is constructed. The constructor binds
 * the outlets, loads the layout, puts in the pictures and calls startAnimation, which gives each
 * image it finds an endless rotation. Images the layout lacks stay null and are skipped
 * throughout.
 */
#include "hog/play/HogLoadingAnimationController.h"

#include "foundation/ConsoleLog.h"
#include "hog/scene/HogBundleImage.h"
#include "shell/ViewManager.h"
#include "ui/Animation.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/LayoutLoader.h"

#include <numbers>

namespace tessaly {

HogLoadingAnimationController::HogLoadingAnimationController(std::weak_ptr<ViewManager> views)
    : m_views(std::move(views))
{
    outlet("view", view);
    outlet("outerRing", outerRing);
    outlet("clockRing", clockRing);
    outlet("gearSmall1", gearSmall1);
    outlet("gearSmall2", gearSmall2);
    outlet("gearMedium1", gearMedium1);
    outlet("gearMedium2", gearMedium2);
    outlet("gearLarge1", gearLarge1);
    outlet("minHand", minHand);
    outlet("hourHand", hourHand);
    outlet("background", _background);
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded || !view) {
        ConsoleLog::error(loaded ? std::string("the layout HogLoadingAnimation has no view") : loaded.error());
        // An empty view of screen size stands in for a failed layout, so the code below can use
        // view without a check.
        view = std::make_shared<View>(Rect { { 0, 0 }, { ViewManager::screenWidthPoints(), 768 } });
    }
    // Only the width follows the screen; the height stays as the layout gave it.
    view->setFrame({ { 0, 0 }, { ViewManager::screenWidthPoints(), view->frame().size.height } });
    const std::pair<std::shared_ptr<ImageView>*, const char*> pictures[] = {
        { &outerRing, "outerring.png" },
        { &clockRing, "clockring.png" },
        { &_background, "mainloadingsceen.png" },
        { &gearLarge1, "gear_large.png" },
        { &minHand, "min_hand.png" },
        { &hourHand, "hour_hand.png" },
        { &gearMedium1, "gear_1.png" },
        { &gearMedium2, "gear_1.png" },
    };
    for (const auto& [member, name] : pictures) {
        if (*member)
            (*member)->setImage(HogBundleImage::named(name));
    }
    startAnimation();
}

HogLoadingAnimationController::~HogLoadingAnimationController()
{
    // Takes the screen down together with its controller.
    if (view)
        view->removeFromSuperview();
}

void HogLoadingAnimationController::startAnimation()
{
    // With the view manager gone or no sound hook set, the rings still turn, silently.
    if (auto views = m_views.lock(); views && views->hooks().playSound)
        views->hooks().playSound(kStartSound);
    // A full turn ends where it began, so repeats join without a jump. The sign sets the
    // direction: outerRing turns against all the others. The last figure is seconds per turn, so
    // gearLarge1 at 10.0 moves 36 degrees a second.
    const double turn = 2 * std::numbers::pi;
    const std::tuple<std::shared_ptr<ImageView>, double, double> rotations[] = {
        { outerRing, turn, 5.0 },
        { clockRing, -turn, 5.0 },
        { gearMedium1, -turn, 4.0 },
        { gearMedium2, -turn, 4.0 },
        { gearSmall1, -turn, 2.0 },
        { gearSmall2, -turn, 2.0 },
        { gearLarge1, -turn, 10.0 },
        { minHand, -turn, 1.0 },
        { hourHand, -turn, 2.0 },
    };
    auto spin = BasicAnimation::withKeyPath("transform.rotation");
    spin->repeatCount = LayerAnimation::infinity;
    spin->fillMode = FillMode::Forwards;
    spin->removedOnCompletion = false;
    for (const auto& [imageView, angle, period] : rotations) {
        if (!imageView)
            continue;
        spin->toValue = AnimValue(angle);
        spin->duration = period;
        imageView->layer().addAnimation(*spin, kRotationKey);
    }
}

} // namespace tessaly
