/*
 * Shows a view controller's content in a box with an arrow, beside an anchor rectangle.
 * presentFromRect chooses a side, then adds a backdrop and a container with the content to the
 * given view. A touch on the backdrop goes to outsideTouched, which asks the delegate before
 * dismiss takes both views down. The host must be owned by a shared_ptr, because it makes weak and
 * shared pointers to itself.
 */
#include "ui/PopoverHost.h"

#include "ui/GraphicsContext.h"
#include "ui/ViewController.h"

#include <algorithm>
#include <functional>

namespace tessaly {

namespace {

// Catches touches outside the box.
class PopoverBackdrop final : public View {
public:
    explicit PopoverBackdrop(std::function<void()> touched)
        : m_touched(std::move(touched))
    {
    }
    void touchesBegan(const TouchList&) override
    {
        if (m_touched)
            m_touched();
    }

private:
    std::function<void()> m_touched;
};

// The box with its arrow; the content view sits inside.
class PopoverFrame final : public View {
public:
    // Both box and tip are in this view's own coordinates. tip is the centre of the anchor, and
    // only its position along the arrow's side of the box is used.
    Rect box;
    Point tip;
    PopoverArrowDirection arrow = PopoverArrowDirectionUp;

    void draw(GraphicsContext& ctx, const Rect&) override
    {
        Path shape;
        // The inset leaves room for the outline, which is 1.5 wide and so reaches 0.75 beyond the
        // path.
        shape.addRoundedRect(box.insetBy(1, 1), 8);
        Path pointer;
        double a = PopoverHost::arrowSize;
        // The arrow follows the anchor's centre, but its base stays at least 8 from either end of
        // the side, clear of most of the rounded corner.
        double along = arrow == PopoverArrowDirectionUp || arrow == PopoverArrowDirectionDown
            ? std::clamp(tip.x, box.minX() + a + 8, box.maxX() - a - 8)
            : std::clamp(tip.y, box.minY() + a + 8, box.maxY() - a - 8);
        // Each base lies on the inset edge of the box, so the two fills meet without a gap.
        switch (arrow) {
        case PopoverArrowDirectionUp:
            pointer.moveTo({ along - a, box.minY() + 1 });
            pointer.lineTo({ along, box.minY() - a + 1 });
            pointer.lineTo({ along + a, box.minY() + 1 });
            break;
        case PopoverArrowDirectionDown:
            pointer.moveTo({ along - a, box.maxY() - 1 });
            pointer.lineTo({ along, box.maxY() + a - 1 });
            pointer.lineTo({ along + a, box.maxY() - 1 });
            break;
        case PopoverArrowDirectionLeft:
            pointer.moveTo({ box.minX() + 1, along - a });
            pointer.lineTo({ box.minX() - a + 1, along });
            pointer.lineTo({ box.minX() + 1, along + a });
            break;
        default:
            pointer.moveTo({ box.maxX() - 1, along - a });
            pointer.lineTo({ box.maxX() + a - 1, along });
            pointer.lineTo({ box.maxX() - 1, along + a });
            break;
        }
        pointer.close();
        ctx.setFillColor(Color::rgba(0.08, 0.1, 0.16, 0.96));
        ctx.fillPath(shape);
        ctx.fillPath(pointer);
        ctx.setStrokeColor(Color::rgba(0.8, 0.82, 0.9));
        ctx.setLineWidth(1.5);
        ctx.strokePath(shape);
    }
};

} // namespace

PopoverHost::PopoverHost(std::shared_ptr<ViewController> content)
    : m_content(std::move(content))
{
}

PopoverHost::~PopoverHost()
{
    // A host destroyed while showing removes its views directly; neither the content controller
    // nor the delegate is called.
    if (m_backdrop)
        m_backdrop->removeFromSuperview();
    if (m_container)
        m_container->removeFromSuperview();
}

void PopoverHost::setContentViewController(std::shared_ptr<ViewController> content)
{
    m_content = std::move(content);
}

void PopoverHost::presentFromRect(const Rect& anchor, View& inView, unsigned directions, bool animated)
{
    if (!m_content)
        return;
    if (m_visible)
        dismiss(false);
    if (directions == 0)
        directions = PopoverArrowDirectionAny;
    auto contentView = m_content->view();
    Size s = m_contentSize.isEmpty() ? contentView->bounds().size : m_contentSize;
    double W = s.width + 2 * border, H = s.height + 2 * border;
    Rect p = inView.bounds();
    // Centres the box on the anchor, then keeps it within the margins. With a margin of 10, a view
    // 320 wide, a box of 200 and an anchor centred at 300, x goes from 200 to 110. The inner max
    // keeps the upper bound from falling below the lower one when the box is too large for the
    // view.
    double x = std::clamp(anchor.midX() - W / 2, p.minX() + margin, std::max(p.minX() + margin, p.maxX() - W - margin));
    double y = std::clamp(anchor.midY() - H / 2, p.minY() + margin, std::max(p.minY() + margin, p.maxY() - H - margin));

    struct Option {
        PopoverArrowDirection arrow;
        Rect container;
        Rect box;
        bool fits;
    };
    // In order of preference. The direction is the way the arrow points, so Down puts the box
    // above the anchor. container includes the strip for the arrow, and box is relative to
    // container.
    const Option options[] = {
        { PopoverArrowDirectionDown, { x, anchor.minY() - H - arrowSize, W, H + arrowSize }, { 0, 0, W, H },
            anchor.minY() - H - arrowSize >= p.minY() + margin },
        { PopoverArrowDirectionUp, { x, anchor.maxY(), W, H + arrowSize }, { 0, arrowSize, W, H },
            anchor.maxY() + arrowSize + H <= p.maxY() - margin },
        { PopoverArrowDirectionRight, { anchor.minX() - W - arrowSize, y, W + arrowSize, H }, { 0, 0, W, H },
            anchor.minX() - W - arrowSize >= p.minX() + margin },
        { PopoverArrowDirectionLeft, { anchor.maxX(), y, W + arrowSize, H }, { arrowSize, 0, W, H },
            anchor.maxX() + arrowSize + W <= p.maxX() - margin },
    };
    const Option* chosen = nullptr;
    for (const auto& o : options)
        if ((directions & o.arrow) && o.fits) {
            chosen = &o;
            break;
        }
    // No permitted side has room, so the first permitted one is used even though it may run past
    // the margins.
    if (!chosen)
        for (const auto& o : options)
            if (directions & o.arrow) {
                chosen = &o;
                break;
            }
    m_arrow = chosen->arrow;

    // The backdrop's callback holds the host weakly, so a popover on screen does not keep its host
    // alive.
    std::weak_ptr<PopoverHost> weak = weak_from_this();
    m_backdrop = std::make_shared<PopoverBackdrop>([weak] {
        if (auto self = weak.lock())
            self->outsideTouched();
    });
    m_backdrop->setFrame(p);
    auto frame = std::make_shared<PopoverFrame>();
    frame->setFrame(chosen->container);
    frame->box = chosen->box;
    // Moves the anchor's centre from inView's coordinates into the container's.
    frame->tip = { anchor.midX() - chosen->container.x(), anchor.midY() - chosen->container.y() };
    frame->arrow = m_arrow;
    frame->setAccessibilityIdentifier("popover");
    m_container = frame;
    contentView->setFrame({ chosen->box.x() + border, chosen->box.y() + border, s.width, s.height });
    contentView->setClipsToBounds(true);
    // The backdrop goes in first so that the container lies above it and touches on the box don't
    // count as outside.
    inView.addSubview(m_backdrop);
    inView.addSubview(m_container);
    m_visible = true;
    m_content->addViewTo(*m_container, animated);
}

void PopoverHost::dismiss(bool animated)
{
    if (!m_visible)
        return;
    // Cleared before any view is removed, so a nested call to dismiss returns at once.
    m_visible = false;
    if (m_content)
        m_content->removeViewFromSuperview(animated);
    if (m_backdrop)
        m_backdrop->removeFromSuperview();
    if (m_container)
        m_container->removeFromSuperview();
    m_backdrop.reset();
    m_container.reset();
}

void PopoverHost::outsideTouched()
{
    // Keeps the host alive to the end of this method, even if a delegate call drops the last other
    // reference.
    auto keep = shared_from_this();
    auto d = m_delegate.lock();
    // Without a delegate the touch simply closes the popover. popoverDidDismiss is sent from here
    // alone; a direct call to dismiss does not notify the delegate.
    if (d && !d->popoverShouldDismiss(*this))
        return;
    dismiss(true);
    if (d)
        d->popoverDidDismiss(*this);
}

} // namespace tessaly
