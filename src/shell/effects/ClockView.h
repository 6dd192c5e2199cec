#pragma once

#include "ui/View.h"

namespace tessaly {

// The pie clock laid over an item picture during its cool-down: a dark disc with the part that
// has run (`angel` degrees, clockwise from 12 o'clock) cut out. Its owner sets the angle and
// asks for a redraw after each change.
class ClockView : public View {
public:
    static constexpr double kInsetX = 3, kInsetY = 9, kShrinkWidth = 10, kShrinkHeight = 18;

    // The view insets the given rectangle itself.
    explicit ClockView(const Rect& frame);

    int angel() const { return m_angel; }
    void setAngel(int degrees) { m_angel = degrees; }

    void draw(GraphicsContext& ctx, const Rect& rect) override;
    std::string className() const override { return "ClockView"; }

private:
    int m_angel = 0;
};

} // namespace tessaly
