#include "shell/effects/UILabelStroke.h"

#include "ui/GraphicsContext.h"

namespace tessaly {

void UILabelStroke::drawTextInRect(GraphicsContext& ctx, const Rect& rect)
{
    if (text().empty())
        return;
    ctx.save();
    ctx.setShouldAntialias(true);
    TextStyle style = textStyle();
    style.mode = TextDrawingMode::Stroke;
    style.strokeWidth = kStrokeWidth;
    // The outline takes the shadow colour when one is set, so the text stands out from the garden.
    style.strokeColor = shadowColor().isClear() ? textColor() : shadowColor();
    ctx.drawText(text(), rect, style);
    style.mode = TextDrawingMode::Fill;
    ctx.drawText(text(), rect, style);
    ctx.restore();
}

} // namespace tessaly
