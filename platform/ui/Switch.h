#pragma once

#include "ui/Control.h"

namespace tessaly {

// An on/off control; a tap flips it and sends value-changed.
class Switch : public Control {
public:
    static constexpr Size defaultSize { 94, 27 };

    Switch();
    explicit Switch(const Rect& frame);

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);

    void touchesEnded(const TouchList& touches) override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;

private:
    bool m_on = false;
};

} // namespace tessaly
