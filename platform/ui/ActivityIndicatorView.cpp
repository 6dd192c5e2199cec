/*
 * Draws a fixed ring of fading spokes and makes it turn with an endless rotation animation on the
 * layer, so the drawing itself does not change from frame to frame. Starting and stopping add and
 * remove that animation under one key, with m_animating keeping repeated calls harmless.
 */
#include "ui/ActivityIndicatorView.h"

#include "ui/GraphicsContext.h"
#include "ui/Layer.h"

#include <cmath>
#include <numbers>

namespace tessaly {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(style == ActivityIndicatorStyle::WhiteLarge ? Rect { 0, 0, 37, 37 } : Rect { 0, 0, 20, 20 })
    , m_style(style)
    , m_color(style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::whiteColor())
{
    setUserInteractionEnabled(false);
    // Agrees with the initial state: stopped, with hidesWhenStopped on.
    setHidden(true);
}

// Replaces a colour given through setColor; the frame keeps the size chosen at construction.
void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style)
{
    m_style = style;
    m_color = style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::whiteColor();
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const Color& color)
{
    m_color = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool on)
{
    m_hidesWhenStopped = on;
    // While spinning the view stays shown, and the new setting counts at the next stop.
    if (!m_animating)
        setHidden(on);
}

void ActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    auto spin = BasicAnimation::withKeyPath("transform.rotation");
    spin->fromValue = 0.0;
    // A full turn ends at the angle it began with, so the repeats join without a jump.
    spin->toValue = 2 * std::numbers::pi;
    spin->duration = 1;
    spin->repeatCount = LayerAnimation::infinity;
    layer().addAnimation(*spin, spinKey);
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    layer().removeAnimation(spinKey);
    if (m_hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicatorView::draw(GraphicsContext& ctx, const Rect& rect)
{
    double cx = rect.midX(), cy = rect.midY();
    double outer = std::min(rect.width(), rect.height()) / 2;
    double inner = outer * 0.45;
    double width = std::max(1.5, outer * 0.16);
    for (int i = 0; i < 12; ++i) {
        double angle = i * std::numbers::pi / 6;
        Path spoke;
        spoke.moveTo({ cx + inner * std::cos(angle), cy + inner * std::sin(angle) });
        spoke.lineTo({ cx + outer * std::cos(angle), cy + outer * std::sin(angle) });
        // Opacity climbs from 0.25 of the colour's alpha at spoke 0 to all of it at spoke 11,
        // which gives the ring its tail.
        ctx.setStrokeColor(m_color.withAlpha(m_color.alpha * (0.25 + 0.75 * i / 11.0)));
        ctx.setLineWidth(width);
        ctx.strokePath(spoke);
    }
}

} // namespace tessaly
