#pragma once

#include "ui/View.h"

namespace tessaly {

// The basic hint's recharge over the hint button: a black veil with a clockwise wedge cut out
// from 12 o'clock that grows one degree per drawing; one turn (back at 270 degrees) takes 361.
class ShowOneItemHint : public View {
public:
    static constexpr double kStartAngle = 270;

    // `buttonFrame` is the hint button's frame; the arc sits inset over it. Over a round button
    // (`buttonCornerRadius` above the arc's own 5 points) the veil is rounded as far as its size
    // allows, so nothing of it shows outside the button.
    explicit ShowOneItemHint(const Rect& buttonFrame, double buttonCornerRadius = 0);

    // Angle 270, no turns.
    void initialize();
    // One drawing: the veil at the current angle, then the angle advances.
    void redraw();
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    std::string className() const override { return "ShowOneItemHint"; }

    double degreeAngle = kStartAngle;
    int loop_count = 0;
    // The angle of the last drawing.
    double drawnAngle() const { return m_drawnAngle; }

private:
    double m_drawnAngle = kStartAngle;
};

} // namespace tessaly
