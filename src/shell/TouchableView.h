#pragma once

#include "ui/View.h"

#include <memory>
#include <vector>

namespace tessaly {

class TouchableView;

class TouchableViewDelegate {
public:
    virtual ~TouchableViewDelegate() = default;
    virtual void viewWasTouched(TouchableView& view) = 0;
};

// A transparent full-screen catcher around a popover's panel: touches on the panel reach the
// panel, touches elsewhere stop here (unless they land on a pass-through view) and tell the
// delegate.
class TouchableView : public View {
public:
    using View::View;

    bool touchForwardingDisabled() const { return m_touchForwardingDisabled; }
    void setTouchForwardingDisabled(bool on) { m_touchForwardingDisabled = on; }
    void setDelegate(std::weak_ptr<TouchableViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<View*>& passthroughViews() const { return m_passthroughViews; }
    void setPassthroughViews(std::vector<View*> views) { m_passthroughViews = std::move(views); }
    bool isPassthroughView(const View* view) const;

    View* hitTest(Point p) override;
    void touchesBegan(const TouchList& touches) override;

private:
    bool m_touchForwardingDisabled = false;
    std::weak_ptr<TouchableViewDelegate> m_delegate;
    std::vector<View*> m_passthroughViews;
    bool m_testHits = false;
};

} // namespace tessaly
