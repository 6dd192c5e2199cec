#pragma once

#include "audio/SoundNames.h"
#include "foundation/Value.h"
#include "hog/play/TakeItEasyPopup.h"
#include "hog/scene/MaskTouchDelegate.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

#include <memory>
#include <optional>
#include <vector>

namespace tessaly {

class SceneSession;

class MovieClip;
class SceneScrollView;
class UIMaskedView;
class ViewManager;

// The hidden-object scene on screen: lays the clip tree out for the device, decides which clip a
// tap touched and announces it ("validMovieClipTapped"), guards against random tapping with the
// take-it-easy popup, darkens dark scenes with a movable mask and, off the iPad, zooms and pans
// the scene in a scroll view. One instance for the program.
class UIHOGScene : public ViewController, public MaskTouchDelegate, public ScrollViewDelegate {
public:
    static constexpr const char* kValidMovieClipTapped = "validMovieClipTapped";
    static constexpr const char* kPositionTapKey = "positionTap";
    static constexpr const char* kMovieClipKey = "movie_clip";
    static constexpr const char* kCurtainsImage = "_img_curtains.png";
    // How long random tapping keeps the scene shut.
    static constexpr std::int32_t kTakeItEasySeconds = 5;
    static constexpr const char* kTimeCap = "timecap";
    static constexpr int kTypeNormal = 100;
    static constexpr int kTypeDark = 200;

    static std::shared_ptr<UIHOGScene> sharedInstance();

    // The scene's misses sound, and its take-it-easy notice opens, through the view manager; it
    // reads the scene's model and its bottom bar through the session that made it.
    UIHOGScene(std::weak_ptr<ViewManager> views, SceneSession& scenes);
    ~UIHOGScene() override;

    void initializeScene(std::shared_ptr<MovieClip> root, std::vector<std::shared_ptr<MovieClip>> touchable, int type);
    void resetUIHogScene();
    // The tap rule, P in the scene view's coordinates.
    void handleSceneTouch(Point p);
    void viewTouchedTap(Point inSceneView) override;
    void viewTouchedMove(Point inSceneView) override { }
    void touchesEnded(const TouchList& touches) override;
    std::vector<std::shared_ptr<MovieClip>> getCurrentlySeekingMovieClips() const;
    void zoomOut();
    View* viewForZoomingInScrollView(ScrollView& scrollView) override;

    // Where a clip is drawn, in `layer`'s coordinates: its own bounds carried through its own and
    // its ancestors' positions and transforms (and the scroll view's zoom and offset). The hit test
    // and the hint views use this one rectangle.
    static Rect drawnRectInLayer(const View& clip, const View& layer);
    // The per-clip hit test: enabled, drawn rectangle meets the tap square, has an image, not "bg".
    static bool handleTouchEvent(const MovieClip& clip, Point p, const View& layer, int squareSide);

    // The tap point as the notification carries it ({"x", "y"}; anything else is (0, 0)).
    static Value pointValue(Point p);
    static Point pointOf(const Value& value);
    // The clip that a notification's "movie_clip" carries, or none.
    static std::shared_ptr<MovieClip> clipOf(const Value& tapped);

    // Device facts.
    static bool isPad();
    static Rect playRect();
    static int tapSquareSide();

    int type = kTypeNormal;
    bool disableSceneTouch = false;
    bool isShowingTakeItEasyPopup = false;
    const std::shared_ptr<MovieClip>& mainMovieClip() const { return m_mainMovieClip; }
    const std::vector<std::shared_ptr<MovieClip>>& solidMovieClipArray() const { return m_solidMovieClipArray; }
    // Misses since the program started (each played the miss sound).
    int missCount() const { return m_missCount; }
    const std::vector<double>& tapTimeDiffArray() const { return m_tapTimeDiffArray; }
    const std::shared_ptr<SceneScrollView>& zoomView() const { return m_zoomView; }
    const std::shared_ptr<UIMaskedView>& maskView() const { return m_maskView; }
    const std::shared_ptr<View>& darkView() const { return m_darkView; }

private:
    void randomTapGuard();

    std::weak_ptr<ViewManager> m_views;
    // The session that made the scene and holds it.
    SceneSession* m_scenes;
    std::shared_ptr<MovieClip> m_mainMovieClip;
    std::vector<std::shared_ptr<MovieClip>> m_solidMovieClipArray;
    std::vector<double> m_tapTimeDiffArray;
    std::optional<double> m_lastTouchedDateTime;
    int m_missCount = 0;
    std::shared_ptr<SceneScrollView> m_zoomView;
    std::shared_ptr<UIMaskedView> m_maskView;
    std::shared_ptr<View> m_darkView;
};

} // namespace tessaly
