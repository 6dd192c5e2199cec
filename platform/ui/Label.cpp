#include "ui/Label.h"

namespace tessaly {

Label::Label()
    : Label(Rect {})
{
}

Label::Label(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(const Color& color)
{
    m_highlightedTextColor = color;
    setNeedsDisplay();
}

void Label::setHighlighted(bool on)
{
    m_highlighted = on;
    setNeedsDisplay();
}

void Label::setEnabled(bool on)
{
    m_enabled = on;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    m_lines = lines < 0 ? 0 : lines;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreak = mode;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool on)
{
    m_adjustsToFit = on;
    setNeedsDisplay();
}

void Label::setMinimumFontSize(double size)
{
    m_minimumFontSize = size;
    setNeedsDisplay();
}

void Label::setShadowColor(const Color& color)
{
    m_shadowColor = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Point offset)
{
    m_shadowOffset = offset;
    setNeedsDisplay();
}

void Label::setOutlineColor(const Color& color)
{
    m_outlineColor = color;
    setNeedsDisplay();
}

void Label::setOutlineWidth(double width)
{
    m_outlineWidth = width;
    setNeedsDisplay();
}

TextStyle Label::textStyle() const
{
    TextStyle style;
    style.font = m_font;
    style.alignment = m_alignment;
    style.numberOfLines = m_lines;
    style.lineBreak = m_lineBreak;
    style.color = m_highlighted && !m_highlightedTextColor.isClear() ? m_highlightedTextColor : m_textColor;
    if (!m_enabled)
        style.color = style.color.withAlpha(style.color.alpha * 0.45);
    style.shadowColor = m_shadowColor;
    style.shadowOffset = m_shadowOffset;
    if (m_outlineWidth > 0) {
        style.mode = TextDrawingMode::FillStroke;
        style.strokeColor = m_outlineColor;
        style.strokeWidth = m_outlineWidth;
    }
    if (m_adjustsToFit && m_lines == 1)
        style.minimumFontSize = m_minimumFontSize > 0 ? m_minimumFontSize : 1;
    return style;
}

Size Label::sizeThatFits(Size size) const
{
    double maxWidth = m_lines == 1 ? 0 : size.width;
    return m_font.sizeOfText(m_text, maxWidth, m_lines, m_lineBreak);
}

void Label::draw(GraphicsContext& ctx, const Rect& rect)
{
    drawTextInRect(ctx, rect);
}

void Label::drawTextInRect(GraphicsContext& ctx, const Rect& rect)
{
    if (!m_text.empty())
        ctx.drawText(m_text, rect, textStyle());
}

} // namespace tessaly
