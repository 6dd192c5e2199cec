#pragma once

#include "shell/TouchableView.h"

#include <memory>

namespace tessaly {

class View;
class ViewController;

// Shows a small panel over the garden inside a full-screen touch catcher; a touch outside the
// panel dismisses it and goes no further.
class CustomPopoverController : public TouchableViewDelegate,
                                public std::enable_shared_from_this<CustomPopoverController> {
public:
    static constexpr int kCatcherTag = 9002;
    static constexpr const char* kCatcherAccessibilityId = "popoverCatcher";

    void presentPopoverWithView(View& parent, std::shared_ptr<ViewController> content);
    void dismissPopover();
    void viewWasTouched(TouchableView& view) override;

    bool isPopoverVisible() const { return m_isPopoverVisible; }
    const std::shared_ptr<ViewController>& contentViewController() const { return m_content; }
    const std::shared_ptr<TouchableView>& touchableView() const { return m_touchableView; }

private:
    std::shared_ptr<ViewController> m_content;
    std::shared_ptr<TouchableView> m_touchableView;
    View* m_parent = nullptr;
    bool m_isPopoverVisible = false;
};

} // namespace tessaly
