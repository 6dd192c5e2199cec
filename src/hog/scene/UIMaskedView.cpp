/*
 * Turns taps and drags on a dark picture into scene touches and movement of the picture. make()
 * wires two recognisers to tapAt and dragAt, which both test the touch against clearSquare first
 * and report to the weakly held delegate in superview coordinates. A drag also moves the view's
 * centre and answers the translation it did not use, which the pan target writes back into the
 * recogniser for the next report.
 */
#include "hog/scene/UIMaskedView.h"

#include "hog/scene/HogBundleImage.h"
#include "hog/scene/MaskTouchDelegate.h"
#include "server/modelInterface/ProgramSettings.h"

#include <algorithm>

namespace tessaly {

namespace {

const Rect kMaskFrame { { -626, -375 }, { 2505, 1500 } };
constexpr int kPadRectSize = 400;
constexpr int kOtherRectSize = 600;
constexpr double kMinCentreX = 0, kMaxCentreX = 1024, kMinCentreY = 57, kMaxCentreY = 645;

Point inSuperview(const View& view, Point inMask)
{
    return view.superview() ? view.convertPointTo(inMask, view.superview()) : inMask;
}

} // namespace

UIMaskedView::UIMaskedView()
    : ImageView(kMaskFrame)
    , m_rectSize(ProgramSettings::isPadDevice() ? kPadRectSize : kOtherRectSize)
{
    setImage(HogBundleImage::named(kImage));
    setFrame(kMaskFrame);
    setUserInteractionEnabled(true);
}

std::shared_ptr<UIMaskedView> UIMaskedView::make()
{
    auto mask = std::make_shared<UIMaskedView>();
    std::weak_ptr<UIMaskedView> weak = mask;
    auto tap = std::make_shared<TapGestureRecognizer>();
    // Captures the mask weakly: the recogniser is handed to the mask, so a shared pointer here
    // could keep both alive.
    tap->addTarget([weak](GestureRecognizer& r) {
        if (auto self = weak.lock())
            self->tapAt(r.locationInView(self.get()));
    });
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->addTarget([weak](GestureRecognizer& r) {
        auto self = weak.lock();
        if (!self)
            return;
        auto& drag = static_cast<PanGestureRecognizer&>(r);
        const Point left
            = self->dragAt(r.state(), r.locationInView(self.get()), drag.translationInView(self->superview()));
        drag.setTranslation(left, self->superview());
    });
    mask->addGestureRecognizer(tap);
    mask->addGestureRecognizer(pan);
    return mask;
}

Rect UIMaskedView::clearSquare() const
{
    // A rectSize of 400 gives a square from (1052, 550) to (1452, 950).
    const double half = m_rectSize / 2;
    return { { kCentreX - half, kCentreY - half }, { double(m_rectSize), double(m_rectSize) } };
}

void UIMaskedView::tapAt(Point inMask)
{
    if (!clearSquare().contains(inMask))
        return;
    if (auto delegate = m_delegate.lock())
        delegate->viewTouchedTap(inSuperview(*this, inMask));
}

Point UIMaskedView::dragAt(GestureRecognizer::State state, Point inMask, Point translation)
{
    using State = GestureRecognizer::State;
    // Leaving the square ends the move: a drag that comes back in reaches the delegate again but
    // shifts nothing until a new Began.
    if (!clearSquare().contains(inMask)) {
        m_moveStart = false;
        return translation;
    }
    if (state == State::Began)
        m_moveStart = true;
    Point left = translation;
    if ((state == State::Began || state == State::Changed) && m_moveStart) {
        Point c = center();
        // Travel past a limit is dropped, not carried over: x at 1000 with a translation of 50
        // stops at 1024 and still leaves zero.
        c.x = std::clamp(c.x + translation.x, kMinCentreX, kMaxCentreX);
        c.y = std::clamp(c.y + translation.y, kMinCentreY, kMaxCentreY);
        setCenter(c);
        left = { 0, 0 };
    }
    if (auto delegate = m_delegate.lock())
        delegate->viewTouchedMove(inSuperview(*this, inMask));
    return left;
}

} // namespace tessaly
