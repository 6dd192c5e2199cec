/*
 * Turns a label's fields into the style its text is painted with, and holds one program-wide floor
 * for text size in screen pixels. Drawing runs from draw() to drawTextInRect(), which asks
 * textStyle(), and that consults ReadableText::drawnFontSize() when a floor is set. sizeThatFits()
 * measures with the plain font, so neither shrinking nor the floor affects it.
 */
#include "ui/Label.h"

#include "ui/ReadableText.h"

#include "ui/Screen.h"
#include "ui/TextRenderer.h"

#include <algorithm>

namespace tessaly {

namespace {

double& screenFloor()
{
    static double pixels = 0;
    return pixels;
}

} // namespace

void ReadableText::setMinimumScreenPixels(double pixels)
{
    // Zero or less turns the floor off. Changing it marks no label for redraw.
    screenFloor() = std::max(0.0, pixels);
}

double ReadableText::minimumScreenPixels()
{
    return screenFloor();
}

double ReadableText::drawnFontSize(const Label& label)
{
    const Font& font = label.font();
    double size = font.size();
    const double width = label.bounds().width();
    // Shrinking applies to a single line with text and a real width; an unset minimum becomes 1.
    if (label.adjustsFontSizeToFitWidth() && label.numberOfLines() == 1 && width > 0 && !label.text().empty())
        size = TextRenderer::fittingSize(
            label.text(), font, width, label.minimumFontSize() > 0 ? label.minimumFontSize() : 1);
    const double height = label.bounds().height();
    if (screenFloor() <= 0 || height <= 0)
        return size;
    // The scale the label is shown at on the screen, through every transform above it.
    const double shown = label.convertRectTo(label.bounds(), nullptr).size.height / height * Screen::main().scale();
    // A label scaled to nothing has no usable factor, and dividing by it would give an endless
    // size.
    if (shown <= 0)
        return size;
    // A label 20 points high but shown 10 high on a scale-2 screen has a factor of 1, so a floor
    // of 12 pixels asks for size 12; shown at full height, 6 is enough.
    return std::max(size, screenFloor() / shown);
}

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
    // Negative counts are stored as 0; only exactly 1 enables shrinking to fit.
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
    // A clear highlighted colour counts as not set, and the normal colour stays.
    style.color = m_highlighted && !m_highlightedTextColor.isClear() ? m_highlightedTextColor : m_textColor;
    // Disabling scales the text's own alpha, 0.8 becoming 0.36; shadow and outline keep theirs.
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
    if (screenFloor() > 0) {
        // Where shrinking or the scale would take the text below the readable size, it is drawn
        // at that size and does not shrink further.
        const double size = ReadableText::drawnFontSize(*this);
        // With font 10 and a floor needing 12, the text is drawn at 12 with no minimum. With font
        // 20, minimum 8, a fitted size of 9 and a floor needing 14, both font and minimum become
        // 14.
        if (size > m_font.size() || (style.minimumFontSize > 0 && size > style.minimumFontSize)) {
            style.font = m_font.withSize(size);
            style.minimumFontSize = size > m_font.size() ? 0 : size;
        }
    }
    return style;
}

Size Label::sizeThatFits(Size size) const
{
    // A single line is measured without the offered width, so the answer may be wider than `size`.
    double maxWidth = m_lines == 1 ? 0 : size.width;
    return m_font.sizeOfText(m_text, maxWidth, m_lines, m_lineBreak);
}

void Label::draw(GraphicsContext& ctx, const Rect& rect)
{
    drawTextInRect(ctx, rect);
}

void Label::drawTextInRect(GraphicsContext& ctx, const Rect& rect)
{
    // Subclasses override this to paint differently; empty text skips building the style.
    if (!m_text.empty())
        ctx.drawText(m_text, rect, textStyle());
}

} // namespace tessaly
