#pragma once

#include "ui/View.h"

#include <memory>
#include <optional>

namespace tessaly {

class SceneSession;

class ImageView;
class MaskTouchDelegate;

// The basic hint's spotlight: the screen goes black except a 200-point circle on the target,
// fading in over 2.0 s and out over 1.5 s. Taps go on to the scene.
class OneItemHintView : public View {
public:
    static constexpr double kFadeIn = 2.0;
    static constexpr double kFadeOut = 1.5;
    static constexpr double kDiameter = 200;
    static constexpr Size kSheet { 1024, 600 };

    OneItemHintView(SceneSession& scenes, const Rect& frame);

    // The target in this view's coordinates; the spotlight is drawn at once and starts fading in.
    void setProgressValue(Point target);
    std::string className() const override { return "OneItemHintView"; }

    std::weak_ptr<MaskTouchDelegate> delegate;
    // -1: draws at its next display; anything else: has drawn.
    float counter = -1;
    std::optional<Point> targetPoint;
    const std::shared_ptr<ImageView>& sheet() const { return m_sheet; }

private:
    void display();
    void fadeIn();

    std::shared_ptr<ImageView> m_sheet;
    // The session of the scene the hint runs on (it outlives the bar that makes the hint).
    SceneSession* m_scenes;
};

} // namespace tessaly
