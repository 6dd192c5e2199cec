#pragma once

#include "ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace tessaly {

class SceneSession;

class Image;
class ImageView;
class ItemVO;
class PanGestureRecognizer;

// The thermometer: a movable gauge that turns hot and grows near a sought clip; after every
// measure it reports the sought items near it.
class UIThermoHintView : public View {
public:
    static constexpr const char* kHotImage = "hoghud_thermHot.png";
    static constexpr const char* kColdImage = "hoghud_thermCold.png";
    static inline const Rect kFrame { 412, 200, 200, 200 };
    static constexpr int kNear = 99;
    static constexpr double kProbeOffset = 40;
    using NearItems = std::vector<std::shared_ptr<ItemVO>>;

    UIThermoHintView(SceneSession& scenes, const Rect& frame, std::function<void(const NearItems&)> onMeasured);

    // Measures against the sought clips and redraws the gauge.
    void updateView();
    void pan(PanGestureRecognizer& gesture);
    std::string className() const override { return "UIThermoHintView"; }

    // The cut distance from the centre to a point, in the scene view.
    static int distanceTo(Point centre, Point probe);

    std::shared_ptr<Image> thermoHotImage, thermoColdImage;
    std::shared_ptr<ImageView> imageView;
    int smallestDistance() const { return m_smallest; }

private:
    std::function<void(const NearItems&)> m_onMeasured;
    int m_smallest = 1000;
    // The session of the scene the hint runs on (it outlives the bar that makes the hint).
    SceneSession* m_scenes;
};

} // namespace tessaly
