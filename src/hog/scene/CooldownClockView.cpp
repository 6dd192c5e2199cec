/*
 * Draws the part of a cooldown still to run as a dark, translucent pie. setAngle stores the
 * clamped angle and asks for a redraw, and draw turns it into the wedge.
 */
#include "hog/scene/CooldownClockView.h"

#include "ui/Color.h"
#include "ui/GraphicsContext.h"
#include "ui/Path.h"

#include <algorithm>
#include <numbers>

namespace tessaly {

CooldownClockView::CooldownClockView(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

void CooldownClockView::setAngle(int degrees)
{
    m_angle = std::clamp(degrees, 0, 360);
    setNeedsDisplay();
}

void CooldownClockView::draw(GraphicsContext& ctx, const Rect&)
{
    if (m_angle >= 360)
        return;
    const Rect b = bounds();
    const Point centre { b.size.width / 2, b.size.height / 2 };
    const double radius = std::min(b.size.width, b.size.height) / 2;
    const double top = -std::numbers::pi / 2;
    // The wedge runs from the angle round to the top: 90 degrees starts it at 3 o'clock and leaves
    // three quarters dark.
    const double start = top + m_angle * std::numbers::pi / 180;
    Path pie;
    pie.moveTo(centre);
    pie.addArc(centre, radius, start, top + 2 * std::numbers::pi, false);
    pie.close();
    ctx.setFillColor(Color::rgba(0, 0, 0, 0.55));
    ctx.fillPath(pie);
}

} // namespace tessaly
