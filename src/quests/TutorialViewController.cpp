/*
 * Shows one tutorial step as a dimmed screen with an elliptical hole, a swinging arrow and a text
 * bubble, and lets touches through inside a separate click ellipse. Showing a step stores a copy
 * of its data, applies its geometry and takes the overlay off its parent, so the caller has to add
 * it to a layer again. A target may then be set, and after it the controls to keep clear, in that
 * order, because each earlier call clears what the later ones set. From then on a repeating timer
 * looks up the target's frame and lays the step out anew from the stored data whenever something
 * moved. The overlay is shared through the quest session's objects.
 */
#include "quests/TutorialViewController.h"
#include "quests/QuestSession.h"

#include "foundation/StringUtils.h"
#include "quests/TutorialStepTable.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/ViewManager.h"
#include "shell/effects/UILabelStroke.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaly {

namespace {

constexpr const char* kOverlayPlaceholderTitle = "We are off the time mannor!";
constexpr const char* kOverlayPlaceholderLine
    = "Use temporal Energy to power your time machine and visit exotic locations!";

// A missing entry counts as false. Step 2 relies on this: its data has no entry for hiding the
// character, so the guide shows.
bool overlayFlag(const Value& data, const char* key)
{
    const Value* value = data.isKeyed() ? data.find(key) : nullptr;
    return value && boolValueOf(*value);
}

const Value& overlayEntry(const Value& data, const char* key)
{
    // The result is a reference, so the empty value must outlive the call; a local one would
    // dangle.
    static const Value none;
    const Value* value = data.isKeyed() ? data.find(key) : nullptr;
    return value ? *value : none;
}

void styleOverlayLabel(Label& label, const char* font, double size)
{
    label.setFont(Font { font, size });
    label.setBackgroundColor(Color::clear());
    label.setAdjustsFontSizeToFitWidth(true);
    label.setTextAlignment(TextAlignment::Left);
    label.setNumberOfLines(0);
    label.setLineBreakMode(LineBreakMode::WordWrap);
}

} // namespace

// Every call unhides the shared overlay, but only the call that makes it starts a fade-in. Use
// getInstanceIfMade to look at the overlay without either effect.
std::shared_ptr<TutorialViewController> TutorialViewController::getInstance()
{
    return QuestSession::answer([](QuestSession& quests) {
        auto& slot = quests.objects().tutorialOverlay;
        if (!slot) {
            slot = std::make_shared<TutorialViewController>();
            slot->revealUI(true);
        }
        slot->setHidden(false);
        return slot;
    });
}

// Answers the stored pointer as it is, which is null until getInstance has made the overlay.
std::shared_ptr<TutorialViewController> TutorialViewController::getInstanceIfMade()
{
    return QuestSession::answer([](QuestSession& quests) { return quests.objects().tutorialOverlay; });
}

TutorialViewController::TutorialViewController()
{
    buildLayout();
}

void TutorialViewController::buildLayout()
{
    const bool pad = ProgramSettings::isPadDevice();
    const double width = ViewManager::screenWidthPoints();
    setFrame({ 0, 0, width, ViewManager::screenHeightPoints() });
    setBackgroundColor(Color::clear());
    // The overlay starts invisible and needs revealUI before anything can be seen.
    setAlpha(0);
    setAccessibilityIdentifier("TutorialOverlay");

    leftCharacter = std::make_shared<ImageView>(Image::namedUncached(kCharacterArt));
    leftCharacter->setFrame({ 5, 345, 356, 430 });
    leftCharacter->setContentMode(ContentMode::ScaleAspectFit);
    leftCharacter->setAccessibilityIdentifier("tutorialOverlayCharacter");
    addSubview(leftCharacter);

    toolTipView = std::make_shared<View>();
    // Only the size lasts: applyGeometry centres the bubble anew for every step. followTarget
    // hands the same size to keepClear, so a change here also changes where the bubble fits.
    toolTipView->setFrame(pad ? Rect { 316, 281, 450, 240 } : Rect { 316, 189, 485, 292 });
    toolTipView->setBackgroundColor(Color::clear());
    toolTipView->setAccessibilityIdentifier("tutorialOverlayBubble");
    addSubview(toolTipView);

    m_bubbleArt = kBubbleArt;
    bubbleImgView = std::make_shared<ImageView>(Image::namedUncached(kBubbleArt));
    bubbleImgView->setFrame(pad ? Rect { 5, 5, 440, 227 } : Rect { 5, 5, 475, 282 });
    bubbleImgView->setBackgroundColor(Color::clear());
    toolTipView->addSubview(bubbleImgView);

    titleLabel = std::make_shared<Label>();
    titleLabel->setFrame(pad ? Rect { 40, 31, 360, 37 } : Rect { 40, 25, 420, 51 });
    styleOverlayLabel(*titleLabel, "ClarendonTextTF-Bold", pad ? 16 : 27);
    titleLabel->setAccessibilityIdentifier("tutorialOverlayTitle");
    toolTipView->addSubview(titleLabel);

    // Off iPad the text is outlined, to stay readable on the larger bubble.
    textLabel = pad ? std::make_shared<Label>() : std::make_shared<UILabelStroke>();
    textLabel->setFrame(pad ? Rect { 40, 55, 360, 85 } : Rect { 40, 79, 420, 140 });
    styleOverlayLabel(*textLabel, "ClarendonTextTF", pad ? 16 : 26);
    textLabel->setAccessibilityIdentifier("tutorialOverlayText");
    toolTipView->addSubview(textLabel);

    titleLabel->setText(kOverlayPlaceholderTitle);
    textLabel->setText(std::string(kOverlayPlaceholderLine) + kOverlayPlaceholderLine + kOverlayPlaceholderLine);
}

void TutorialViewController::showCharacterConversionWithData(const Value& data)
{
    revealUI(true);
    removeFromSuperview();
    // Following a target starts again from this copy at each change, so it must hold the step's
    // designed geometry and must not share data with the caller's dictionary.
    dataDic = data.deepCopy();
    titleLabel->setText(stringValueOf(overlayEntry(data, TutorialStepTable::kTitleKey)));
    textLabel->setText(stringValueOf(overlayEntry(data, TutorialStepTable::kDescriptionKey)));
    leftCharacter->setHidden(overlayFlag(data, TutorialStepTable::kCharacterHiddenKey));
    m_bubbleArt = overlayFlag(data, TutorialStepTable::kIsBubbleKey) ? kBubbleArt : kBoxBubbleArt;
    bubbleImgView->setImage(Image::namedUncached(m_bubbleArt));
    // The previous step's target has to go first, or its timer would move the new step onto the
    // old control.
    stopFollowing();
    applyGeometry(dataDic);
}

// Serves both the designed data and a placed copy of it. Each call builds a new arrow and restarts
// its swing, so it should run only when something changed.
void TutorialViewController::applyGeometry(const Value& data)
{
    animateArrowBy(TutorialStepTable::pointFrom(overlayEntry(data, TutorialStepTable::kArrowPositionKey)),
        static_cast<int>(longLongValueOf(overlayEntry(data, TutorialStepTable::kArrowDirectionKey))));
    toolTipView->setCenter(TutorialStepTable::pointFrom(overlayEntry(data, TutorialStepTable::kBubblePositionKey)));
    setHoleRect(TutorialStepTable::rectFrom(overlayEntry(data, TutorialStepTable::kHoleRectKey)));
    setClickRect(TutorialStepTable::rectFrom(overlayEntry(data, TutorialStepTable::kClickRectKey)));
}

void TutorialViewController::setTarget(std::function<View*()> finder)
{
    // Without a finder the following ends, and the layout stays where it was last placed.
    if (!finder) {
        setTargetFrame({});
        return;
    }
    // Capturing this is sound because the finder is stored in the overlay itself and is called
    // from followTarget.
    setTargetFrame([this, finder = std::move(finder)]() -> std::optional<Rect> {
        View* target = finder();
        // Only a target that is on screen with the overlay: a hidden control or one in another
        // window's tree cannot be touched through the hole.
        bool shown = target != nullptr && superview() != nullptr;
        // A view can be hidden through any of its ancestors, so the whole chain up to the root is
        // checked.
        for (const View* v = target; shown && v; v = v->superview())
            shown = !v->isHidden();
        if (!shown)
            return std::nullopt;
        return target->convertRectTo(target->bounds(), nullptr);
    });
}

void TutorialViewController::setTargetFrame(std::function<std::optional<Rect>()> finder)
{
    // This also drops the keep-clear finder, so setKeepClear must be called after the target is
    // set.
    stopFollowing();
    m_targetFinder = std::move(finder);
    if (!m_targetFinder)
        return;
    // The first placement does not wait for a timer tick, but it has an effect only if the overlay
    // already has a parent.
    followTarget();
    // The timer's block holds a weak pointer, so it does not keep the overlay alive; once the
    // overlay or its finder is gone, the timer ends itself.
    std::weak_ptr<View> weak = weak_from_this();
    m_followTimer = RunLoop::main().scheduleTimer(kFollowSeconds, true, [weak](Timer& timer) {
        auto self = std::static_pointer_cast<TutorialViewController>(weak.lock());
        if (!self || !self->m_targetFinder) {
            timer.invalidate();
            return;
        }
        if (self->superview())
            self->followTarget();
    });
}

// Answers true when the layout is on the target, even if nothing had to change, and false when
// there is no usable target.
bool TutorialViewController::followTarget()
{
    const std::optional<Rect> found = m_targetFinder && superview() ? m_targetFinder() : std::nullopt;
    if (!found) {
        // Forgetting the frame makes a control that comes back at the same place count as changed,
        // so the layout is applied again.
        m_targetFrame = Rect();
        return false;
    }
    const Rect frame = convertRectFrom(*found, nullptr);
    // A control without a size (its picture missing) takes no touch: the step's own place holds.
    if (frame.size.isEmpty()) {
        m_targetFrame = Rect();
        return false;
    }
    // Empty rectangles are left out, since they cover nothing but would stretch the bounding box
    // that keepClear builds.
    std::vector<Rect> clear;
    if (m_keepClear)
        for (const Rect& r : m_keepClear())
            if (!r.size.isEmpty())
                clear.push_back(convertRectFrom(r, nullptr));
    // Without this early return each tick would replace the arrow, and its swing would never get
    // beyond the first moments.
    if (frame == m_targetFrame && clear == m_clearFrames)
        return true;
    m_targetFrame = frame;
    m_clearFrames = clear;
    // The step's own geometry is the design; the anchor moves it onto the control as laid out.
    Value placed = dataDic.deepCopy();
    // Starting from the stored data instead of the last placement lets the hole shrink again and
    // the bubble return to its designed place when the control changes.
    TutorialStepTable::OverlayGeometry g
        = TutorialStepTable::anchoredGeometry(TutorialStepTable::geometryOf(dataDic), frame, bounds().size);
    if (!clear.empty()) {
        const int direction = TutorialStepTable::keepClear(g,
            static_cast<int>(longLongValueOf(overlayEntry(dataDic, TutorialStepTable::kArrowDirectionKey))), frame,
            clear, toolTipView->frame().size, bounds().size);
        placed.set(TutorialStepTable::kArrowDirectionKey, Value::integer(direction));
    }
    TutorialStepTable::setGeometry(placed, g);
    applyGeometry(placed);
    return true;
}

void TutorialViewController::setKeepClear(std::function<std::vector<Rect>()> finder)
{
    // The new rectangles take effect at once if a target is being followed; without a target they
    // are merely stored.
    m_keepClear = std::move(finder);
    if (m_targetFinder)
        followTarget();
}

void TutorialViewController::stopFollowing()
{
    if (m_followTimer)
        m_followTimer->invalidate();
    m_followTimer.reset();
    m_targetFinder = nullptr;
    m_targetFrame = Rect();
    m_keepClear = nullptr;
    m_clearFrames.clear();
}

void TutorialViewController::removeSelfFromSuperView()
{
    stopFollowing();
    // This leaves the alpha at 0. getInstance does not fade an existing overlay in again, so the
    // next use has to go through showCharacterConversionWithData.
    hideUI(true);
    removeFromSuperview();
}

void TutorialViewController::revealUI(bool animated)
{
    if (!animated) {
        setAlpha(1);
        return;
    }
    // Starting from 0 outside the animation block makes every reveal a full fade, even if the
    // overlay was already visible.
    setAlpha(0);
    View::beginAnimations("revealTutorialOverlay");
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    View::setAnimationDuration(kFadeSeconds);
    View::setAnimationRepeatCount(1);
    setAlpha(1);
    View::commitAnimations();
}

void TutorialViewController::hideUI(bool animated)
{
    if (!animated) {
        setAlpha(0);
        return;
    }
    View::beginAnimations("hideTutorialOverlay");
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    View::setAnimationDuration(kFadeSeconds);
    View::setAnimationRepeatCount(1);
    setAlpha(0);
    View::commitAnimations();
}

void TutorialViewController::setHoleRect(const Rect& rect)
{
    m_holeRect = rect;
    m_holePath = Path::ellipseInRect(rect);
    setNeedsDisplay();
}

void TutorialViewController::setClickRect(const Rect& rect)
{
    // The ellipse lies inside the rectangle, so the rectangle's corners still block touches. For
    // step 5 on iPad the centre is 505, 370 and the radius 55; the point 455, 320 is about 71 away
    // and is blocked.
    m_clickRect = rect;
    m_clickPath = Path::ellipseInRect(rect);
    setNeedsDisplay();
}

void TutorialViewController::animateArrowBy(Point at, int direction)
{
    // A fresh view replaces the old one, so no rotation or repeating animation carries over from
    // the step before.
    if (arrowImgView)
        arrowImgView->removeFromSuperview();
    arrowImgView = std::make_shared<ImageView>(Image::namedUncached(kArrowArt));
    arrowImgView->setFrame({ at.x - kArrowWidth / 2, at.y - kArrowHeight / 2, kArrowWidth, kArrowHeight });
    arrowImgView->setAccessibilityIdentifier("tutorialArrow");
    arrowImgView->setUserInteractionEnabled(false);
    addSubview(arrowImgView);
    arrowImgView->setTransform(AffineTransform::identity());

    Point to = at;
    // The unrotated picture serves direction 4, and the others turn it. The sideways arrows swing
    // away from where they point, the upright ones towards it; arrowBox must use the same signs.
    // Any other direction leaves the arrow still.
    switch (direction) {
    case 1:
        arrowImgView->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
        to.y -= kArrowDistance;
        break;
    case 2:
        arrowImgView->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
        to.y += kArrowDistance;
        break;
    case 3:
        arrowImgView->setTransform(AffineTransform::rotation(std::numbers::pi));
        to.x += kArrowDistance;
        break;
    case 4: to.x -= kArrowDistance; break;
    default: return;
    }
    View::beginAnimations("tutorialArrow");
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    View::setAnimationDuration(kArrowSeconds);
    View::setAnimationRepeatAutoreverses(true);
    View::setAnimationRepeatCount(kArrowRepeats);
    arrowImgView->setCenter(to);
    View::commitAnimations();
}

void TutorialViewController::draw(GraphicsContext& ctx, const Rect&)
{
    const double w = m_holeRect.size.width;
    const double h = m_holeRect.size.height;
    if (w <= 0 || h <= 0) {
        // No hole: the whole screen dims.
        ctx.setFillColor(Color::rgba(0, 0, 0, kDimAlpha));
        ctx.fillRect(bounds());
        return;
    }
    // A circle drawn in a scaled space becomes the hole's ellipse.
    const double sx = w > h ? w / h : 1;
    // The shorter side gives the radius and the longer one is stretched. A hole of 415 by 85 has
    // radius 42.5 and a horizontal scale of about 4.88, which gives half the width, 207.5.
    const double sy = w > h ? 1 : h / w;
    const Point centre = m_holeRect.center();
    const double r = std::min(w, h) / 2;
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    cairo_scale(cr, sx, sy);
    // The scale multiplies every coordinate drawn after it, so the centre is divided by it first
    // to land in the right place.
    const double cx = centre.x / sx;
    const double cy = centre.y / sy;
    // A hole narrower than the rim would otherwise give a negative radius.
    const double inner = std::max(0.0, r - kRimHalfWidth);
    cairo_pattern_t* gradient = cairo_pattern_create_radial(cx, cy, inner, cx, cy, r + kRimHalfWidth);
    cairo_pattern_add_color_stop_rgba(gradient, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0, 0, kDimAlpha);
    // Beyond the rim the half black holds; inside it nothing is drawn.
    cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Read after the scaling, so the extents are in the same scaled units as the rectangle made
    // from them and cover the whole drawn area.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_new_path(cr);
    cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    // Without a new sub-path cairo would join the rectangle to the circle with a line. The
    // even-odd rule then leaves the circle out of the fill.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, inner, 0, 2 * std::numbers::pi);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so only the one made here is released.
    cairo_pattern_destroy(gradient);
    cairo_restore(cr);
}

View* TutorialViewController::hitTest(Point p)
{
    if (!isUserInteractionEnabled() || isHidden())
        return nullptr;
    if (!pointInside(p))
        return nullptr;
    // Null lets the touch go on to the views below. Everywhere else the overlay answers itself,
    // never a subview, so the bubble and the arrow swallow touches like the dimmed area.
    if (!m_clickPath.isEmpty() && m_clickPath.contains(p))
        return nullptr;
    return this;
}

} // namespace tessaly
