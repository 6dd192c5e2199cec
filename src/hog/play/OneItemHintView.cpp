/*
 * Draws a black sheet with one transparent circle and fades the whole view in and out, while taps
 * go to the delegate in the scene view's coordinates. setProgressValue stores the target and sets
 * counter to -1; display draws only in that state and then sets it to 0, so each target is drawn
 * once.
 */
#include "hog/play/OneItemHintView.h"

#include "hog/scene/MaskTouchDelegate.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "server/ServerSession.h"
#include "ui/Color.h"
#include "ui/GestureRecognizer.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

namespace tessaly {

OneItemHintView::OneItemHintView(SceneSession& scenes, const Rect& frame)
    : View(frame)
    , m_scenes(&scenes)
{
    setBackgroundColor(Color::clear());
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(false);
    setAccessibilityIdentifier("hintSpotlight");
    auto tap = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& gesture) {
        if (gesture.state() != GestureRecognizer::State::Ended)
            return;
        // The delegate is held weakly, and a tap that arrives after it is gone is dropped.
        auto target = delegate.lock();
        if (!target)
            return;
        auto scene = m_scenes->scene();
        target->viewTouchedTap(gesture.locationInView(scene->view().get()));
    });
    addGestureRecognizer(tap);
}

void OneItemHintView::setProgressValue(Point target)
{
    targetPoint = target;
    counter = -1;
    display();
}

void OneItemHintView::display()
{
    if (counter != -1 || !targetPoint)
        return;
    counter = 0;
    const Point centre = *targetPoint;
    auto image = Image::draw(kSheet, 1, [centre](GraphicsContext& ctx) {
        ctx.setFillColor(Color::black());
        ctx.fillRect({ { 0, 0 }, kSheet });
        // Cleared to full transparency (a bounded clear: it leaves the rest of the sheet black).
        ctx.setBlendMode(BlendMode::Clear);
        // The box starts half a diameter before the centre: a target at (300, 250) gives a
        // 200-point box from (200, 150).
        ctx.fillEllipse({ { centre.x - kDiameter / 2, centre.y - kDiameter / 2 }, { kDiameter, kDiameter } });
    });
    m_sheet = std::make_shared<ImageView>(Rect { { 0, 0 }, kSheet });
    m_sheet->setImage(image);
    m_sheet->setUserInteractionEnabled(false);
    addSubview(m_sheet);
    fadeIn();
}

void OneItemHintView::fadeIn()
{
    setAlpha(0);
    // The completion runs 2.0 s later, when the view may be gone, so the fade-out starts only if
    // the weak reference still locks.
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        kFadeIn, [this] { setAlpha(1); },
        [weak](bool) {
            if (auto self = weak.lock())
                View::animate(kFadeOut, [self] { self->setAlpha(0); });
        });
}

} // namespace tessaly
