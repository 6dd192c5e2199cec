/*
 * Shows a thermometer picture that turns hot when a sought clip is within kNear of the view's
 * centre. The constructor only sets the cold picture; updateView measures the distances, reports
 * the nearby items through m_onMeasured and picks picture and size. pan repeats that measurement
 * as a drag goes on.
 */
#include "hog/play/UIThermoHintView.h"

#include "hog/play/GogglesHintView.h"
#include "hog/scene/HogBundleImage.h"
#include "hog/scene/ItemVO.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "hog/scene/UIMaskedView.h"
#include "server/ServerSession.h"
#include "ui/Color.h"
#include "ui/GestureRecognizer.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <cmath>

namespace tessaly {

namespace {

constexpr double kColdSide = 200;
constexpr double kHotBase = 100;

} // namespace

UIThermoHintView::UIThermoHintView(
    SceneSession& scenes, const Rect& frame, std::function<void(const NearItems&)> onMeasured)
    : View(frame)
    , m_onMeasured(std::move(onMeasured))
    , m_scenes(&scenes)
{
    setBackgroundColor(Color::clear());
    setAccessibilityIdentifier("hintThermometer");
    thermoHotImage = HogBundleImage::named(kHotImage);
    thermoColdImage = HogBundleImage::named(kColdImage);
    imageView = std::make_shared<ImageView>(
        Rect { { 0, 0 }, thermoColdImage ? thermoColdImage->size() : Size { kColdSide, kColdSide } });
    imageView->setImage(thermoColdImage);
    addSubview(imageView);
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(false);
    addGestureRecognizer(std::make_shared<PanGestureRecognizer>(
        [this](GestureRecognizer& gesture) { pan(static_cast<PanGestureRecognizer&>(gesture)); }));
    auto scene = m_scenes->scene();
    if (scene->type == UIHOGScene::kTypeDark && scene->maskView())
        setCenter(scene->maskView()->center());
}

int UIThermoHintView::distanceTo(Point centre, Point probe)
{
    return static_cast<int>(std::hypot(probe.x - centre.x, probe.y - centre.y));
}

void UIThermoHintView::updateView()
{
    auto scene = m_scenes->scene();
    auto model = m_scenes->server().model<SceneModel>();
    const View* layer = scene->view().get();
    // The centre is in the superview's space while the clips are measured in the scene view's, so
    // it is converted before comparing.
    const Point centre = superview() ? superview()->convertPointTo(center(), layer) : center();
    m_smallest = 1000;
    NearItems near;
    for (const auto& clip : scene->getCurrentlySeekingMovieClips()) {
        // Measured from where the clip is drawn in the scene view.
        const Rect drawn = UIHOGScene::drawnRectInLayer(*clip, *layer);
        // A clip drawn at 100,50 with size 40 by 20 has its centre at 120,60; the probe is that
        // point moved by kProbeOffset on both axes.
        const Point probe { drawn.origin.x + drawn.size.width / 2 + kProbeOffset,
            drawn.origin.y + drawn.size.height / 2 + kProbeOffset };
        const int distance = distanceTo(centre, probe);
        if (distance > kNear)
            continue;
        // A clip with no item still lowers m_smallest, so it can turn the picture hot without
        // appearing in the list.
        if (auto item = model ? model->getItemForMovieClipName(clip->getObjectName()) : nullptr)
            near.push_back(item);
        m_smallest = std::min(m_smallest, distance);
    }
    // Called with an empty list too, so the listener also learns that nothing is near any more.
    if (m_onMeasured)
        m_onMeasured(near);
    const Point origin = imageView->frame().origin;
    if (m_smallest > kNear) {
        imageView->setImage(thermoColdImage);
        imageView->setFrame({ origin, { kColdSide, kColdSide } });
    } else {
        // The hot picture shrinks as the clip gets nearer: distance 40 gives a side of 140,
        // distance 0 gives 100. The origin is kept, so the top left corner stays put.
        const double side = m_smallest + kHotBase;
        imageView->setImage(thermoHotImage);
        imageView->setFrame({ origin, { side, side } });
    }
}

void UIThermoHintView::pan(PanGestureRecognizer& gesture)
{
    const auto state = gesture.state();
    if (state != GestureRecognizer::State::Began && state != GestureRecognizer::State::Changed)
        return;
    // The drag is handled first so that the measurement uses the centre it leaves.
    GogglesHintView::dragBy(*m_scenes->scene(), *this, gesture);
    updateView();
}

} // namespace tessaly
