/*
 * Drives a draggable lens that swaps the pictures of sought clips for glowing ones while they lie
 * under it. initializeHint collects the candidate clips, and each accepted drag event moves the
 * lens through dragBy and then has detect compare the candidates with the detection rectangle.
 * glow and restore work as a pair over m_normalImages, where an entry means that the clip is
 * glowing. The candidates are a snapshot, so initializeHint has to run again whenever the sought
 * items change.
 */
#include "hog/play/GogglesHintView.h"

#include "hog/play/GamePlayInterface.h"
#include "hog/scene/HogBundleImage.h"
#include "hog/scene/MaskTouchDelegate.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "hog/scene/UIMaskedView.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "ui/GestureRecognizer.h"
#include "ui/Image.h"

#include <algorithm>

namespace tessaly {

namespace {

// In a dark scene the mask takes the same centre as the dragged view, so the two move together.
// Other scene types are left alone.
void centreDarkMask(UIHOGScene& scene, Point centre)
{
    if (scene.type == UIHOGScene::kTypeDark && scene.maskView())
        scene.maskView()->setCenter(centre);
}

} // namespace

GogglesHintView::GogglesHintView(SceneSession& scenes)
    : ImageView(kFrame)
    , m_scenes(&scenes)
{
    auto picture = HogBundleImage::named(kImage);
    if (picture)
        setImage(picture);
    else {
        TRACE_LINE(kTraceErr, "no lens picture {}: the lens stays where it is", kImage);
        m_movable = false;
    }
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(false);
    setAccessibilityIdentifier("hintLens");
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& gesture) {
        if (gesture.state() == GestureRecognizer::State::Ended)
            tap(gesture.locationInView(m_scenes->scene()->view().get()));
    }));
    addGestureRecognizer(std::make_shared<PanGestureRecognizer>(
        [this](GestureRecognizer& gesture) { pan(static_cast<PanGestureRecognizer&>(gesture)); }));
    // In a dark scene the lens starts where the mask already is; otherwise the first drag would
    // make the mask jump to the lens.
    auto scene = m_scenes->scene();
    if (scene->type == UIHOGScene::kTypeDark && scene->maskView())
        setCenter(scene->maskView()->center());
}

void GogglesHintView::initializeHint()
{
    movieClipToCheck.clear();
    auto model = m_scenes->server().model<SceneModel>();
    if (!model)
        return;
    const auto& clips = m_scenes->scene()->solidMovieClipArray();
    for (const auto& item : model->getValidItemsCurrentlySeeking()) {
        for (const auto& clip : clips) {
            // A clip is listed twice if two sought items share its object name; detect copes, as a
            // repeated glow or restore does nothing.
            if (item && clip && GamePlayInterface::isItemVOInMovieClip(*item, *clip))
                movieClipToCheck.push_back(clip);
        }
    }
}

void GogglesHintView::resetMovieClipsHighLight()
{
    auto model = m_scenes->server().model<SceneModel>();
    if (!model)
        return;
    const auto valid = model->getValidItemsCurrentlySeeking();
    for (const auto& clip : m_scenes->scene()->solidMovieClipArray()) {
        const bool sought = std::any_of(valid.begin(), valid.end(),
            [&](const auto& item) { return item && clip && GamePlayInterface::isItemVOInMovieClip(*item, *clip); });
        if (sought)
            restore(*clip);
    }
}

Rect GogglesHintView::detectionRect() const
{
    // The rectangle is smaller than the picture. At the starting frame of 291 by 261 at (100, 100)
    // it begins at (150, 110) and measures 171 by 121.
    const Rect f = frame();
    return { { f.origin.x + 50, f.origin.y + 10 }, { f.size.width - 120, f.size.height - 140 } };
}

void GogglesHintView::detect()
{
    const View* layer = superview();
    if (!layer)
        return;
    // The lens frame is in its superview's coordinates, so the clips are measured in that same
    // layer before the two are compared.
    const Rect lens = detectionRect();
    for (const auto& clip : movieClipToCheck) {
        // Where the clip is drawn, the same rectangle the scene's tap test uses.
        if (UIHOGScene::drawnRectInLayer(*clip, *layer).intersects(lens))
            glow(*clip);
        else
            restore(*clip);
    }
}

void GogglesHintView::glow(MovieClip& clip)
{
    // detect runs on each drag step. Without this test a second call would store the glowing
    // picture as the normal one, and restore could not bring the real one back.
    if (isGlowing(clip))
        return;
    m_normalImages[&clip] = clip.image();
    clip.setImage(clip.CreateImageWithGlow());
    clip.glow();
}

void GogglesHintView::restore(MovieClip& clip)
{
    // A clip without an entry is not glowing, so callers may pass any clip. The picture is set
    // before the erase, which ends the life of the entry holding it.
    auto normal = m_normalImages.find(&clip);
    if (normal == m_normalImages.end())
        return;
    clip.setImage(normal->second);
    m_normalImages.erase(normal);
    clip.resetOriginalImage();
}

double GogglesHintView::alphaAtTouch(Point touch) const
{
    const auto& picture = image();
    // Without a picture the touch counts as opaque, which makes pan ignore it.
    if (!picture)
        return 1;
    const double scale = picture->scale() > 0 ? picture->scale() : 1;
    // The vertical axis is flipped before scaling. On a picture 522 pixels high at scale 2, a
    // touch at (100, 122) reads the point (50, 200).
    return picture->alphaAt({ touch.x / scale, (picture->pixelHeight() - touch.y) / scale });
}

void GogglesHintView::dragBy(UIHOGScene& scene, View& view, PanGestureRecognizer& gesture)
{
    const View* parent = view.superview();
    const Point moved = gesture.translationInView(parent);
    // The centre is held within the limits: from x = 1000, a move of 50 ends at 1024.
    const Point centre { std::clamp(view.center().x + moved.x, kMinX, kMaxX),
        std::clamp(view.center().y + moved.y, kMinY, kMaxY) };
    view.setCenter(centre);
    centreDarkMask(scene, centre);
    // Clearing the translation makes the next event report only the movement since this one;
    // without it, earlier movement would be added again each time.
    gesture.setTranslation({ 0, 0 }, parent);
}

void GogglesHintView::pan(PanGestureRecognizer& gesture)
{
    if (!m_movable)
        return;
    // An opacity of 0.5 or more under the finger drops the event entirely: the lens stays put and
    // the delegate hears nothing.
    if (alphaAtTouch(gesture.locationInView(this)) >= 0.5)
        return;
    const auto state = gesture.state();
    if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed) {
        dragBy(*m_scenes->scene(), *this, gesture);
        detect();
    }
    // The delegate is also told of events in other states, such as the end of a drag, which no
    // longer move the lens.
    if (auto target = delegate.lock())
        target->viewTouchedMove(gesture.locationInView(m_scenes->scene()->view().get()));
}

void GogglesHintView::tap(Point inSceneView)
{
    if (auto target = delegate.lock())
        target->viewTouchedTap(inSceneView);
    // A find may have changed the sought items.
    initializeHint();
}

} // namespace tessaly
