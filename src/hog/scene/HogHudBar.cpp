/*
 * Draws a bar as one rectangle whose width follows a percent kept within 0 to 100; at 25 percent a
 * 200 wide bar is filled 50 wide.
 */
#include "hog/scene/HogHudBar.h"

#include "ui/Color.h"
#include "ui/GraphicsContext.h"

#include <algorithm>

namespace tessaly {

HogHudBar::HogHudBar(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

void HogHudBar::setPercent(double percent)
{
    m_percent = std::clamp(percent, 0.0, 100.0);
    // An empty bar is hidden altogether, and any later positive percent shows it again.
    setHidden(m_percent <= 0);
    setNeedsDisplay();
}

void HogHudBar::resetBonusBar()
{
    ++m_bonusResets;
    setPercent(100);
}

void HogHudBar::draw(GraphicsContext& ctx, const Rect&)
{
    const Rect b = bounds();
    ctx.setFillColor(m_type == kScoreType ? Color::rgba(0.95, 0.75, 0.2) : Color::rgba(0.35, 0.8, 0.95));
    ctx.fillRect({ b.origin, { b.size.width * m_percent / 100, b.size.height } });
}

} // namespace tessaly
