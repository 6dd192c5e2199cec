/*
 * Draws an on/off switch and flips it when a tracked touch lifts inside it. The state is m_on
 * alone: setOn stores it and asks for a redraw but sends no event, while touchesEnded calls setOn
 * and then sends value-changed. On drawing, m_on picks the colours and the sides of label and
 * thumb.
 */
#include "ui/Switch.h"

#include "ui/GraphicsContext.h"

namespace tessaly {

Switch::Switch()
    : Switch(Rect { { 0, 0 }, defaultSize })
{
}

Switch::Switch(const Rect& frame)
    : Control(frame.size.isEmpty() ? Rect { frame.origin, defaultSize } : frame)
{
}

void Switch::setOn(bool on, bool)
{
    if (m_on == on)
        return;
    m_on = on;
    setNeedsDisplay();
}

void Switch::touchesEnded(const TouchList& touches)
{
    // Read first, as the base call may end the tracking.
    bool tracking = isTracking();
    Control::touchesEnded(touches);
    if (!tracking || touches.empty() || !isTouchInside(*touches.front()))
        return;
    setOn(!m_on, true);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::draw(GraphicsContext& ctx, const Rect& rect)
{
    Rect track = rect.insetBy(1, 1);
    double radius = track.height() / 2;
    Path shape;
    shape.addRoundedRect(track, radius);
    ctx.setFillColor(m_on ? Color::rgba(0.0, 0.5, 0.95) : Color::rgba(0.93, 0.93, 0.93));
    ctx.fillPath(shape);
    ctx.setStrokeColor(Color::rgba(0.6, 0.6, 0.6));
    ctx.setLineWidth(1);
    ctx.strokePath(shape);
    TextStyle label;
    label.font = Font::boldSystem(15);
    label.alignment = TextAlignment::Center;
    label.color = m_on ? Color::whiteColor() : Color::rgba(0.45, 0.45, 0.45);
    double knob = track.height();
    // The label takes what the thumb leaves free. A rect of 94 by 27 gives a track of 92 by 25, a
    // thumb 25 wide and 67 for the label.
    Rect textArea = m_on ? Rect { track.x(), track.y(), track.width() - knob, track.height() }
                         : Rect { track.x() + knob, track.y(), track.width() - knob, track.height() };
    ctx.drawText(m_on ? "ON" : "OFF", textArea, label);
    Rect thumb = m_on ? Rect { track.maxX() - knob, track.y(), knob, knob } : Rect { track.x(), track.y(), knob, knob };
    ctx.setFillColor(isHighlighted() ? Color::rgba(0.85, 0.85, 0.85) : Color::whiteColor());
    ctx.fillEllipse(thumb.insetBy(1, 1));
    ctx.setStrokeColor(Color::rgba(0.55, 0.55, 0.55));
    ctx.strokePath(Path::ellipseInRect(thumb.insetBy(1, 1)));
}

} // namespace tessaly
