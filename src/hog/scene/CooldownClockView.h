#pragma once

#include "ui/View.h"

namespace tessaly {

// The item-picture cooldown: a pie that unwinds clockwise from 12 o'clock as its angle (degrees)
// grows, empty at 360.
class CooldownClockView : public View {
public:
    explicit CooldownClockView(const Rect& frame);
    int angle() const { return m_angle; }
    void setAngle(int degrees);
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    std::string className() const override { return "CooldownClockView"; }

private:
    int m_angle = 0;
};

} // namespace tessaly
