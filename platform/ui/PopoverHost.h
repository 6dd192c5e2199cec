#pragma once

#include "ui/Geometry.h"
#include "ui/View.h"

#include <memory>

namespace tessaly {

class PopoverHost;
class ViewController;

enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1,
    PopoverArrowDirectionDown = 2,
    PopoverArrowDirectionLeft = 4,
    PopoverArrowDirectionRight = 8,
    PopoverArrowDirectionAny = 15,
};

class PopoverHostDelegate {
public:
    virtual ~PopoverHostDelegate() = default;
    virtual bool popoverShouldDismiss(PopoverHost&) { return true; }
    virtual void popoverDidDismiss(PopoverHost&) { }
};

// Shows a controller's view in a framed box beside an anchor rectangle of a parent view, with an
// arrow towards the anchor. The box stays inside the parent; a touch elsewhere in the parent
// dismisses it (when the delegate agrees).
class PopoverHost : public std::enable_shared_from_this<PopoverHost> {
public:
    explicit PopoverHost(std::shared_ptr<ViewController> content);
    ~PopoverHost();

    const std::shared_ptr<ViewController>& contentViewController() const { return m_content; }
    void setContentViewController(std::shared_ptr<ViewController> content);
    // Zero: the content view's own size.
    Size popoverContentSize() const { return m_contentSize; }
    void setPopoverContentSize(Size size) { m_contentSize = size; }
    void setDelegate(std::weak_ptr<PopoverHostDelegate> delegate) { m_delegate = std::move(delegate); }

    void presentFromRect(const Rect& anchor, View& inView, unsigned arrowDirections, bool animated);
    void dismiss(bool animated);
    bool isPopoverVisible() const { return m_visible; }
    PopoverArrowDirection arrowDirection() const { return m_arrow; }
    // The frame around the content, in the parent's coordinates.
    View* containerView() const { return m_container.get(); }

    static constexpr double border = 8;
    static constexpr double arrowSize = 14;
    static constexpr double margin = 4;

private:
    void outsideTouched();

    std::shared_ptr<ViewController> m_content;
    Size m_contentSize;
    std::weak_ptr<PopoverHostDelegate> m_delegate;
    std::shared_ptr<View> m_backdrop;
    std::shared_ptr<View> m_container;
    PopoverArrowDirection m_arrow = PopoverArrowDirectionUp;
    bool m_visible = false;
};

} // namespace tessaly
