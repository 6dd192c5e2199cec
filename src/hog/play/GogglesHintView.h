#pragma once

#include "ui/ImageView.h"

#include <map>
#include <memory>
#include <vector>

namespace tessaly {

class SceneSession;
class UIHOGScene;

class MaskTouchDelegate;
class MovieClip;
class PanGestureRecognizer;

// The goggles' lens: a movable picture whose clear middle makes the sought clips under it glow.
// Only a drag that starts on a clear part of the picture moves it.
class GogglesHintView : public ImageView {
public:
    static constexpr const char* kImage = "goggle_circle.png";
    static inline const Rect kFrame { 100, 100, 291, 261 };
    // Where a dragged lens or thermometer may go (its centre, in the scene view).
    static constexpr double kMinX = 0, kMaxX = 1024, kMinY = 57, kMaxY = 645;

    explicit GogglesHintView(SceneSession& scenes);

    // The candidates: for each valid sought item in order, each touchable clip that matches it.
    void initializeHint();
    // Every sought clip back to its normal picture.
    void resetMovieClipsHighLight();
    // Glows the candidates under the lens's detection rectangle, restores the others.
    void detect();
    // The drag (each pan event); public for the scene's script steps and tests.
    void pan(PanGestureRecognizer& gesture);
    // The opacity of the lens picture under a touch, the touch taken as pixel coordinates counted
    // from the picture's bottom-left corner.
    double alphaAtTouch(Point touch) const;
    // Moves `view` by the pan's translation in its parent, inside the limits; a dark scene's mask
    // follows. Shared with the thermometer.
    static void dragBy(UIHOGScene& scene, View& view, PanGestureRecognizer& gesture);
    std::string className() const override { return "GogglesHintView"; }
    // Whether the lens has the clip glowing now.
    bool isGlowing(const MovieClip& clip) const { return m_normalImages.count(&clip) > 0; }

    std::weak_ptr<MaskTouchDelegate> delegate;
    std::vector<std::shared_ptr<MovieClip>> movieClipToCheck;
    // The lens's detection rectangle in the scene view.
    Rect detectionRect() const;
    // Off when the lens picture is missing: the lens then stays where it is.
    bool isMovable() const { return m_movable; }

private:
    void tap(Point inSceneView);
    void glow(MovieClip& clip);
    void restore(MovieClip& clip);
    // The session of the scene the hint runs on (it outlives the bar that makes the hint).
    SceneSession* m_scenes;
    bool m_movable = true;
    // The normal pictures of the clips glowing under the lens, to put back.
    std::map<const MovieClip*, std::shared_ptr<Image>> m_normalImages;
};

} // namespace tessaly
