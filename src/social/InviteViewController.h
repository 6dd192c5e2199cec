#pragma once

#include <memory>

namespace tessaly {

class View;

// The invite tab of the social popup.
class InviteViewController {
public:
    InviteViewController();
    std::shared_ptr<View> view() const { return m_view; }

private:
    std::shared_ptr<View> m_view;
};

} // namespace tessaly
