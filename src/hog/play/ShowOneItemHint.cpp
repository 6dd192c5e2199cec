#include "hog/play/ShowOneItemHint.h"

#include "ui/Color.h"
#include "ui/GraphicsContext.h"
#include "ui/Path.h"

#include <algorithm>
#include <numbers>

namespace tessaly {

namespace {

constexpr double kAlpha = 0.75;
constexpr double kCornerRadius = 5;
constexpr double kVeilAlpha = 0.9;

Rect insetOver(const Rect& button)
{
    return { { button.origin.x + 5, button.origin.y + 6 }, { button.size.width - 10, button.size.height - 15 } };
}

} // namespace

ShowOneItemHint::ShowOneItemHint(const Rect& buttonFrame, double buttonCornerRadius)
    : View(insetOver(buttonFrame))
{
    setBackgroundColor(Color::clear());
    setAlpha(kAlpha);
    const Size size = frame().size;
    setCornerRadius(buttonCornerRadius > kCornerRadius ? std::min(size.width, size.height) / 2 : kCornerRadius);
    setUserInteractionEnabled(false);
    setAccessibilityIdentifier("hintRechargeArc");
}

void ShowOneItemHint::initialize()
{
    degreeAngle = kStartAngle;
    m_drawnAngle = kStartAngle;
    loop_count = 0;
    setNeedsDisplay();
}

void ShowOneItemHint::redraw()
{
    m_drawnAngle = degreeAngle;
    setNeedsDisplay();
    if (degreeAngle < 360)
        degreeAngle += 1;
    else
        degreeAngle = 0;
    if (degreeAngle == kStartAngle)
        ++loop_count;
}

void ShowOneItemHint::draw(GraphicsContext& ctx, const Rect&)
{
    const Rect b = bounds();
    const Point centre { b.size.width / 2, b.size.height / 2 };
    // Drawn into the view's own empty cache, so a plain fill leaves what source-out would.
    // The veil runs the long way round (against the clock on screen) from 12 o'clock to the
    // angle, so the open wedge grows clockwise from 12 o'clock.
    // The veil keeps to the view's rounded shape, which follows the button's.
    Path shape;
    shape.addRoundedRect(b, cornerRadius());
    ctx.clip(shape);
    Path wedge;
    wedge.moveTo(centre);
    wedge.addArc(centre, b.size.width, 3 * std::numbers::pi / 2, m_drawnAngle * std::numbers::pi / 180, false);
    wedge.close();
    ctx.setFillColor(Color::rgba(0, 0, 0, kVeilAlpha));
    ctx.fillPath(wedge);
}

} // namespace tessaly
