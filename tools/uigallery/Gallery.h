#pragma once

#include <memory>

namespace tessaly {

class AlertView;
class PopoverHost;
class View;

// One screen with every control of the toolkit, built into `root` (scaled down to fit a small
// screen). Keeps alive what the views do not own (table data, the popover, the alert).
class Gallery {
public:
    explicit Gallery(View& root);
    ~Gallery();

private:
    std::shared_ptr<void> m_list;
    std::shared_ptr<void> m_strip;
    std::shared_ptr<PopoverHost> m_popover;
    std::shared_ptr<AlertView> m_alert;
};

} // namespace tessaly
