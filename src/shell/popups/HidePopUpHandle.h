#pragma once

#include "foundation/Value.h"

#include <functional>

namespace tessaly {

// A popover handed to a popup as its "delegate": the popup asks it to hide (hidePopUp) when the
// player confirms. The hide call is the popover's own and is skipped once the popover is gone.
class HidePopUpHandle : public Record {
public:
    static constexpr const char* kClassName = "HidePopUpHandle";

    explicit HidePopUpHandle(std::function<void()> hide)
        : m_hide(std::move(hide))
    {
    }
    void hidePopUp() const
    {
        if (m_hide)
            m_hide();
    }

    static Value make(std::function<void()> hide)
    {
        return Value::object(kClassName, Dictionary {}, std::make_shared<HidePopUpHandle>(std::move(hide)));
    }

private:
    std::function<void()> m_hide;
};

} // namespace tessaly
