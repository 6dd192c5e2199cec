#include "shell/effects/ClockView.h"

#include "ui/GraphicsContext.h"

#include <cmath>
#include <numbers>

namespace tessaly {

ClockView::ClockView(const Rect& frame)
    : View(Rect { frame.origin.x + kInsetX, frame.origin.y + kInsetY, frame.size.width - kShrinkWidth,
        frame.size.height - kShrinkHeight })
{
    setBackgroundColor(Color::clear());
}

void ClockView::draw(GraphicsContext& ctx, const Rect&)
{
    const Size size = bounds().size;
    const Point centre { std::floor(size.width / 2), std::floor(size.height / 2) };
    const double radius = size.width / 2;
    const double twelve = -std::numbers::pi / 2;
    const double end = twelve + double(m_angel) * std::numbers::pi / 180;
    ctx.save();
    ctx.setBlendMode(BlendMode::SourceOut);
    ctx.setFillColor(Color::rgba(66.0 / 255, 20.0 / 255, 6.0 / 255, 0.8));
    Path path;
    path.moveTo(centre);
    path.lineTo({ centre.x, centre.y - radius });
    // Back round the dial from 12 o'clock to the hand: everything that has not run yet.
    path.addArc(centre, radius, twelve, end, false);
    path.close();
    ctx.fillPath(path);
    ctx.restore();
}

} // namespace tessaly
