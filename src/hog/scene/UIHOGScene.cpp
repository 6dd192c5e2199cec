/*
 * Puts a scene's clip tree on screen and turns taps into found clips or misses. initializeScene()
 * clears the previous scene, lays out the new one and starts its clips; resetUIHogScene() undoes
 * that. Taps arrive through touchesEnded() or, from the mask, viewTouchedTap(), and both end in
 * handleSceneTouch(), which picks one clip and posts it, or counts a miss and lets
 * randomTapGuard() judge the pace. The clip array set at initialization serves the hit test, the
 * sought-item lookup and the starting and stopping of clips.
 */
#include "hog/scene/UIHOGScene.h"
#include "hog/scene/SceneSession.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "hog/play/UIThermoHintView.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogBundleImage.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/MovieClipHandle.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneScrollView.h"
#include "hog/scene/UIMaskedView.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/ViewManager.h"
#include "ui/Color.h"
#include "ui/Touch.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace tessaly {

namespace {

constexpr double kScreenHeight = 768;
const Rect kPadRootFrame { { 0, 56 }, { 1024, 591 } };
// The root sits 65 points into the scroll content, which leaves room for the curtains: at -65 and
// 1024 in the root they cover 0 to 65 and 1089 to 1154 of the content.
const Rect kOtherRootFrame { { 65, 0 }, { 1089, 600 } };
const Rect kScrollFrame { { 0, 56 }, { 1152, 600 } };
const Rect kLeftCurtain { { -65, 0 }, { 65, 600 } };
const Rect kRightCurtain { { 1024, 0 }, { 65, 600 } };
// The play area runs from y 56 to 706; taps above or below it are neither hits nor misses.
constexpr double kPlayTop = 56, kPlayHeight = 650;
constexpr double kRandomTapWindow = 5;
constexpr double kMinZoom = 1.0, kMaxZoom = 3.0;

bool startsWithBg(const std::optional<std::string>& name)
{
    // Case matters here, and a clip without a name does not count as background.
    return name && name->starts_with("bg");
}

std::string lower(std::string text)
{
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

Value UIHOGScene::pointValue(Point p)
{
    return Value::dictionary({ { "x", p.x }, { "y", p.y } });
}

// Each coordinate falls back by itself: an x of 5 with text for y gives (5, 0).
Point UIHOGScene::pointOf(const Value& value)
{
    if (!value.isKeyed())
        return { 0, 0 };
    auto number = [](const Value& v) { return v.isNumber() ? v.asDouble() : 0.0; };
    return { number(value["x"]), number(value["y"]) };
}

std::shared_ptr<MovieClip> UIHOGScene::clipOf(const Value& tapped)
{
    return MovieClipHandle::unwrap(tapped);
}

std::shared_ptr<UIHOGScene> UIHOGScene::sharedInstance()
{
    return SceneSession::answer([](SceneSession& scenes) { return scenes.scene(); });
}

UIHOGScene::UIHOGScene(std::weak_ptr<ViewManager> views, SceneSession& scenes)
    : m_views(std::move(views))
    , m_scenes(&scenes)
{
    setView(std::make_shared<View>(Rect { { 0, 0 }, { ViewManager::screenWidthPoints(), kScreenHeight } }));
    view()->setAccessibilityIdentifier("hogScene");
}

UIHOGScene::~UIHOGScene() = default;

bool UIHOGScene::isPad()
{
    return ProgramSettings::isPadDevice();
}

Rect UIHOGScene::playRect()
{
    return { { 0, kPlayTop }, { ViewManager::screenWidthPoints(), kPlayHeight } };
}

int UIHOGScene::tapSquareSide()
{
    return isPad() ? 10 : 30;
}

// This object must already be held by a shared_ptr, since shared_from_this() supplies the scroll
// view's parent and the delegates. A null root skips the layout but still sets up the dark view
// and plays the clips.
void UIHOGScene::initializeScene(
    std::shared_ptr<MovieClip> root, std::vector<std::shared_ptr<MovieClip>> touchable, int sceneType)
{
    type = sceneType;
    resetUIHogScene();
    m_mainMovieClip = std::move(root);
    m_solidMovieClipArray = std::move(touchable);
    disableSceneTouch = false;
    isShowingTakeItEasyPopup = false;
    m_tapTimeDiffArray.clear();
    // The pace is measured from the scene's start, so a first miss 2 seconds in already leaves a
    // gap of 2.
    m_lastTouchedDateTime = RunLoop::main().now();
    auto sceneView = view();

    if (m_mainMovieClip) {
        for (const auto& child : m_mainMovieClip->children()) {
            // Only the root's direct children are looked at: those without a name or with
            // "timecap" in it start hidden.
            const auto& name = child->_name();
            if (!name || name->find(kTimeCap) != std::string::npos)
                child->setHidden(true);
        }
        if (isPad()) {
            m_mainMovieClip->setFrame(kPadRootFrame);
            sceneView->insertSubview(m_mainMovieClip, 0);
        } else {
            auto right = std::make_shared<ImageView>(kRightCurtain);
            right->setImage(HogBundleImage::named(kCurtainsImage));
            auto left = std::make_shared<ImageView>(kLeftCurtain);
            left->setImage(HogBundleImage::named(kCurtainsImage));
            // Children of the root rather than of the scroll view, so the curtains zoom and pan
            // with the scene.
            m_mainMovieClip->addSubview(right);
            m_mainMovieClip->addSubview(left);
            m_mainMovieClip->setFrame(kOtherRootFrame);
            m_zoomView = std::make_shared<SceneScrollView>(kScrollFrame);
            m_zoomView->setParent(std::static_pointer_cast<UIHOGScene>(shared_from_this()));
            m_zoomView->setDelegate(std::static_pointer_cast<UIHOGScene>(shared_from_this()));
            m_zoomView->setShowsHorizontalScrollIndicator(false);
            m_zoomView->setShowsVerticalScrollIndicator(false);
            m_zoomView->setBounces(false);
            m_zoomView->setBouncesZoom(false);
            m_zoomView->setDecelerationRate(0.5);
            m_zoomView->setBackgroundColor(Color::gray());
            m_zoomView->setMinimumZoomScale(kMinZoom);
            m_zoomView->setMaximumZoomScale(kMaxZoom);
            m_zoomView->setContentSize(kScrollFrame.size);
            m_zoomView->setAccessibilityIdentifier("sceneScrollView");
            sceneView->insertSubview(m_zoomView, 0);
            m_zoomView->addSubview(m_mainMovieClip);
        }
    }

    if (type == kTypeDark) {
        if (!m_maskView)
            m_maskView = UIMaskedView::make();
        m_maskView->setDelegate(std::static_pointer_cast<UIHOGScene>(shared_from_this()));
        m_maskView->setAccessibilityIdentifier("sceneMask");
        // Index 1 places the mask directly above the scene inserted at 0.
        sceneView->insertSubview(m_maskView, 1);
    } else if (m_maskView) {
        m_maskView->removeFromSuperview();
        m_maskView.reset();
    }

    m_darkView = std::make_shared<View>(Rect { { 0, 50 }, { ViewManager::screenWidthPoints(), 610 } });
    m_darkView->setBackgroundColor(Color::rgba(0, 0, 0, 0.7));
    m_darkView->setAccessibilityIdentifier("sceneDarkView");
    // Added last to lie over the scene and the mask, and hidden until something shows it.
    sceneView->addSubview(m_darkView);
    m_darkView->setHidden(true);

    for (const auto& clip : m_solidMovieClipArray)
        clip->play();
}

// Can be called repeatedly, as each part is checked before it is taken down. The miss count, the
// type and the two public touch flags are left alone.
void UIHOGScene::resetUIHogScene()
{
    if (m_mainMovieClip) {
        m_mainMovieClip->removeFromSuperview();
        m_mainMovieClip.reset();
    }
    if (m_zoomView) {
        m_zoomView->removeFromSuperview();
        m_zoomView.reset();
    }
    // Stopped before the array is emptied, as other holders may keep these clips alive.
    for (const auto& clip : m_solidMovieClipArray)
        clip->stop();
    m_solidMovieClipArray.clear();
    if (m_maskView) {
        m_maskView->removeFromSuperview();
        m_maskView.reset();
    }
    m_tapTimeDiffArray.clear();
    m_lastTouchedDateTime.reset();
    if (m_darkView) {
        m_darkView->removeFromSuperview();
        m_darkView.reset();
    }
}

Rect UIHOGScene::drawnRectInLayer(const View& clip, const View& layer)
{
    return clip.convertRectTo(clip.bounds(), &layer);
}

// Compares rectangles, not pixels: a tap at (100, 200) with side 30 covers x 85 to 115 and y 185
// to 215, and a clip whose drawn rectangle meets that square is hit, even on a transparent part.
bool UIHOGScene::handleTouchEvent(const MovieClip& clip, Point p, const View& layer, int squareSide)
{
    if (!clip.isClipInteractionEnabled())
        return false;
    const double half = squareSide / 2;
    const Rect square { { p.x - half, p.y - half }, { double(squareSide), double(squareSide) } };
    if (!drawnRectInLayer(clip, layer).intersects(square))
        return false;
    if (!clip.image())
        return false;
    return !startsWithBg(clip._name());
}

void UIHOGScene::handleSceneTouch(Point p)
{
    // A tap refused here leaves no trace: no sound, no miss and no gap for the guard.
    if (isShowingTakeItEasyPopup || disableSceneTouch || !playRect().contains(p))
        return;
    std::optional<std::size_t> winner;
    for (std::size_t i = 0; i < m_solidMovieClipArray.size(); ++i) {
        const auto& clip = m_solidMovieClipArray[i];
        if (!handleTouchEvent(*clip, p, *view(), tapSquareSide()))
            continue;
        // On equal levels the later clip wins: levels 2, 5, 5 pick the third.
        if (!winner || clip->level >= m_solidMovieClipArray[*winner]->level)
            winner = i;
    }
    if (winner) {
        // Clear first: an observer may start a new scene.
        m_tapTimeDiffArray.clear();
        // A copy of the pointer, not a reference into the array, which an observer starting a new
        // scene would replace during the post.
        const auto clip = m_solidMovieClipArray[*winner];
        // A running thermometer reads the sought items again: the one just found may be gone.
        if (const auto& bar = m_scenes->objects().bottomHud; bar && bar->thermoView)
            bar->thermoView->updateView();
        NotificationCenter::defaultCenter().post(kValidMovieClipTapped, nullptr,
            Value::dictionary({ { kPositionTapKey, pointValue(p) }, { kMovieClipKey, MovieClipHandle::wrap(clip) } }));
        return;
    }
    ++m_missCount;
    if (auto views = m_views.lock(); views && views->hooks().playSound)
        views->hooks().playSound(sounds::kClosePopup);
    randomTapGuard();
}

// Keeps the gaps between recent misses and opens the notice when they are short. On the iPad, gaps
// of 2 and 2.5 seconds add up to 4.5, within the window of 5, and open it; gaps of 3 and 4 make 7,
// so the 3 is dropped and the 4 waits for the next gap.
void UIHOGScene::randomTapGuard()
{
    const double now = RunLoop::main().now();
    // Without an earlier time the gap is 0, which counts as a quick miss.
    const double elapsed = now - m_lastTouchedDateTime.value_or(now);
    // One pause of 5 seconds or more ends the run, and counting starts over.
    if (elapsed < kRandomTapWindow)
        m_tapTimeDiffArray.push_back(elapsed);
    else
        m_tapTimeDiffArray.clear();
    const std::size_t needed = isPad() ? 2 : 4;
    m_lastTouchedDateTime = now;
    if (m_tapTimeDiffArray.size() == needed) {
        if (m_tapTimeDiffArray[0] + m_tapTimeDiffArray[1] <= kRandomTapWindow) {
            // Emptied before the notice opens, so the same misses cannot open it twice.
            m_tapTimeDiffArray.clear();
            if (auto views = m_views.lock())
                views->show<TakeItEasyPopup>({ .seconds = kTakeItEasySeconds });
        } else {
            m_tapTimeDiffArray.erase(m_tapTimeDiffArray.begin());
        }
    }
}

void UIHOGScene::viewTouchedTap(Point inSceneView)
{
    handleSceneTouch(inSceneView);
}

void UIHOGScene::touchesEnded(const TouchList& touches)
{
    if (touches.empty())
        return;
    // Only the first touch counts, read in the scene view's coordinates so that zoom and offset
    // need no correction here.
    handleSceneTouch(touches.front()->locationInView(view().get()));
}

// Matches names without regard to case and answers in the clip array's order. Several clips with
// one sought name are all returned; without a model the answer is empty.
std::vector<std::shared_ptr<MovieClip>> UIHOGScene::getCurrentlySeekingMovieClips() const
{
    std::vector<std::string> names;
    if (auto model = m_scenes->server().model<SceneModel>()) {
        for (const auto& item : model->getValidItemsCurrentlySeeking())
            names.push_back(lower(item->objectName));
    }
    std::vector<std::shared_ptr<MovieClip>> clips;
    for (const auto& clip : m_solidMovieClipArray) {
        const std::string name = lower(clip->getObjectName());
        if (std::find(names.begin(), names.end(), name) != names.end())
            clips.push_back(clip);
    }
    return clips;
}

void UIHOGScene::zoomOut()
{
    // There is a zoom view only off the iPad, so elsewhere this does nothing.
    if (m_zoomView)
        m_zoomView->setZoomScale(1.0, true);
}

View* UIHOGScene::viewForZoomingInScrollView(ScrollView&)
{
    // While a hint runs the scroll view is given nothing to zoom.
    if (const auto& bar = m_scenes->objects().bottomHud; bar && bar->isHintRunning())
        return nullptr;
    return m_mainMovieClip.get();
}

} // namespace tessaly
