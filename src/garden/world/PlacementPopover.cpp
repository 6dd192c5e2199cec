#include "garden/world/PlacementPopover.h"

#include "foundation/NotificationCenter.h"
#include "garden/world/IGardenEditHost.h"
#include "isoEngine/building/BuildingView.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace tessaly {

void placeAboveAnchor(View& popover, float anchorX, float anchorY)
{
    const Rect frame = popover.frame();
    popover.setFrame({ double(anchorX) - frame.size.width / 2, double(anchorY) - frame.size.height, frame.size.width,
        frame.size.height });
}

void keepInsideScreen(View& popover, double roomAbove)
{
    View* layer = popover.superview();
    if (!layer)
        return;
    const View* top = layer;
    while (top->superview())
        top = top->superview();
    // The screen in the layer's points (the layer is scaled and shifted on the phone).
    Rect screen = layer->convertRectFrom(top->bounds(), top);
    screen.origin.y += roomAbove;
    screen.size.height -= roomAbove;
    Rect frame = popover.frame();
    const auto inside = [](double origin, double size, double low, double high) {
        if (size >= high - low)
            return low;
        return std::clamp(origin, low, high - size);
    };
    const double x = inside(frame.x(), frame.size.width, screen.minX(), screen.maxX());
    const double y = inside(frame.y(), frame.size.height, screen.minY(), screen.maxY());
    if (x == frame.x() && y == frame.y())
        return;
    frame.origin = { x, y };
    popover.setFrame(frame);
}

namespace {

View* topOf(View& view)
{
    View* top = &view;
    while (top->superview())
        top = top->superview();
    return top;
}

// Whether a drawn piece of a view in front of the popover (a leaf: a label, picture or button of a
// bar or banner) covers `p`, touchable or not. `p` is in the layer's points.
bool coveredInFront(const View& view, const View& layer, Point p)
{
    if (view.isHidden() || view.alpha() <= 0.01)
        return false;
    if (view.subviews().empty())
        return view.convertRectTo(view.bounds(), &layer).contains(p);
    for (const auto& sub : view.subviews())
        if (coveredInFront(*sub, layer, p))
            return true;
    return false;
}

// Each shown button is whole on the screen's picture: no bar or banner in front of the popover
// covers its corners or its centre, and (with `byFinger`) a finger at its centre reaches it.
bool buttonsReachable(View& popover, std::initializer_list<Button*> buttons, bool byFinger = true)
{
    View* layer = popover.superview();
    View* top = topOf(popover);
    const auto& siblings = layer->subviews();
    const auto self
        = std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == &popover; });
    for (Button* button : buttons) {
        if (!button || button->isHidden() || !button->isDescendantOf(&popover))
            continue;
        const Rect b = button->bounds();
        View* hit = byFinger ? top->hitTest(button->convertPointTo({ b.midX(), b.midY() }, top)) : button;
        if (!hit || !(hit == button || hit->isDescendantOf(button)))
            return false;
        constexpr double kInset = 0.25;
        const Point probes[] = { { b.minX() + kInset, b.minY() + kInset }, { b.maxX() - kInset, b.minY() + kInset },
            { b.minX() + kInset, b.maxY() - kInset }, { b.maxX() - kInset, b.maxY() - kInset },
            { b.midX(), b.midY() } };
        for (const Point& probe : probes) {
            const Point inLayer = button->convertPointTo(probe, layer);
            for (auto front = self == siblings.end() ? siblings.end() : self + 1; front != siblings.end(); ++front)
                if (coveredInFront(**front, *layer, inLayer))
                    return false;
        }
    }
    return true;
}

// Whether a bar or banner in front of the popover is drawn over one of its shown texts or buttons.
bool aTextUnderTheBars(View& popover)
{
    View* layer = popover.superview();
    const auto& siblings = layer->subviews();
    const auto self
        = std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == &popover; });
    if (self == siblings.end())
        return false;
    std::function<bool(View&)> covered = [&](View& view) {
        if (view.isHidden() || view.alpha() <= 0.01)
            return false;
        const auto* label = dynamic_cast<Label*>(&view);
        if ((label && !label->text().empty()) || dynamic_cast<Button*>(&view)) {
            const Rect b = view.bounds();
            const Point probes[] = { { b.minX() + 1, b.minY() + 1 }, { b.maxX() - 1, b.minY() + 1 },
                { b.minX() + 1, b.maxY() - 1 }, { b.maxX() - 1, b.maxY() - 1 }, { b.midX(), b.midY() } };
            for (const Point& probe : probes) {
                const Point inLayer = view.convertPointTo(probe, layer);
                for (auto front = self + 1; front != siblings.end(); ++front)
                    if (coveredInFront(**front, *layer, inLayer))
                        return true;
            }
        }
        for (const auto& sub : view.subviews())
            if (covered(*sub))
                return true;
        return false;
    };
    return covered(popover);
}

} // namespace

bool drawnUnderTheBars(View& popover)
{
    return popover.superview() && aTextUnderTheBars(popover);
}

// Moves the popover down 4 points at a time until `placed` holds (true), or until it would pass
// the screen's middle (false; it stands at its last step). `tried` sees each frame where `placed`
// did not hold, with the popover standing there.
template <class Placed, class Tried> bool stepDownUntil(View& popover, Placed placed, Tried tried)
{
    View* layer = popover.superview();
    if (!layer)
        return true;
    const Rect screen = layer->convertRectFrom(topOf(*layer)->bounds(), topOf(*layer));
    constexpr double kStep = 4;
    Rect frame = popover.frame();
    while (!placed()) {
        tried(frame);
        frame.origin.y += kStep;
        if (frame.maxY() > screen.midY())
            return false;
        popover.setFrame(frame);
    }
    return true;
}

void keepButtonsReachable(View& popover, std::initializer_list<Button*> buttons)
{
    // Under the top row the popover is pushed down past the bars standing in front of it (the top
    // bar and the garden's name), to where a finger reaches its buttons. With nothing a finger
    // reaches in the upper half (a popup over the whole screen), it stands where the bars leave
    // its buttons whole, or where it was put.
    const Rect start = popover.frame();
    std::optional<Rect> clear;
    const auto reachable = [&] { return buttonsReachable(popover, buttons); };
    const auto noteClear = [&](Rect frame) {
        if (!clear && buttonsReachable(popover, buttons, false))
            clear = frame;
    };
    if (!stepDownUntil(popover, reachable, noteClear))
        popover.setFrame(clear.value_or(start));
}

void keepTextsClearOfTheBars(View& popover)
{
    const Rect start = popover.frame();
    if (!stepDownUntil(
            popover, [&] { return !aTextUnderTheBars(popover); }, [](Rect) {}))
        popover.setFrame(start);
}

PlacementPopover::PlacementPopover(IGardenEditHost& host)
    : ViewController(kLayoutName)
    , m_host(host)
{
    outlet("cancelButton", cancelButton);
    outlet("flipButton", flipButton);
    outlet("acceptButton", acceptButton);
    action("acceptButtonClicked:", [this](Control&) { acceptButtonClicked(); });
    action("flipButtonClicked:", [this](Control&) { flipButtonClicked(); });
    action("cancelButtonClicked:", [this](Control&) { cancelButtonClicked(); });
}

void PlacementPopover::viewDidLoad()
{
    if (!flipButton || !acceptButton || !cancelButton) {
        // A layout without its buttons still gives working (unseen) ones, so the machine never
        // touches a missing button.
        if (!cancelButton)
            cancelButton = std::make_shared<Button>();
        if (!flipButton)
            flipButton = std::make_shared<Button>();
        if (!acceptButton)
            acceptButton = std::make_shared<Button>();
    }
    flipButton->setEnabled(false);
    m_host.applyGameFont(*view());
}

void PlacementPopover::showPopoverinView(BuildingView* buildingView)
{
    if (!buildingView || !viewToAdd)
        return;
    auto popover = view();
    placeAboveAnchor(*popover, buildingView->getPopoverAnchorX(), buildingView->getPopoverAnchorY());
    View* overlay = m_host.isTutorialMode() ? m_host.tutorialOverlay() : nullptr;
    if (overlay && overlay->superview() == viewToAdd)
        viewToAdd->insertSubviewBelow(popover, overlay);
    else
        viewToAdd->addSubview(popover);
    keepInsideScreen(*popover);
    m_host.bringHUDsToFront();
    keepClearOfTheBars();
}

void PlacementPopover::keepClearOfTheBars()
{
    keepButtonsReachable(*view(), { acceptButton.get(), flipButton.get(), cancelButton.get() });
}

void PlacementPopover::hidePopUp()
{
    if (isViewLoaded())
        view()->removeFromSuperview();
}

bool PlacementPopover::isShown() const
{
    return const_cast<PlacementPopover*>(this)->isViewLoaded()
        && const_cast<PlacementPopover*>(this)->view()->superview() != nullptr;
}

void PlacementPopover::acceptButtonClicked()
{
    m_host.notifications().post(ModeManager::kPlaceOK);
}

void PlacementPopover::flipButtonClicked()
{
    m_host.playSound(sounds::kTabFlip1);
    isFlipped = true;
    m_host.notifications().post(ModeManager::kPlaceFlip);
}

void PlacementPopover::cancelButtonClicked()
{
    m_host.notifications().post(ModeManager::kPlaceCancel);
}

} // namespace tessaly
