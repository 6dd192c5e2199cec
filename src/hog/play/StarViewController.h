#pragma once

#include "foundation/RunLoop.h"
#include "ui/ViewController.h"

#include <memory>

namespace tessaly {

class Image;
class ImageView;

// One mastery star with a ring that fills towards its percent, one point per 0.1 s.
class StarViewController : public ViewController {
public:
    static constexpr const char* kLayoutName = "StarView";
    static constexpr double kStepSeconds = 0.1;

    StarViewController();
    ~StarViewController() override;

    // Fill and scale in percent; the view is the layout's size times the scale.
    static std::shared_ptr<StarViewController> initViewWith(int fill, int scale);

    void startAnimating();
    void fillArc(int percent);
    void animRingFill();
    // The ring a fill of `percent` draws into a `size` image (also used by the tests to compare).
    static std::shared_ptr<Image> ringImage(Size size, int percent, int scale);

    std::shared_ptr<ImageView> starView, backGroundView, ringView;
    int totalFill = 0;
    int currentFill = 0;
    int scale = 100;
    TimerRef fillTimer;

private:
    void stopTimer();
};

} // namespace tessaly
