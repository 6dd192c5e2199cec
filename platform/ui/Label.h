#pragma once

#include "ui/Font.h"
#include "ui/GraphicsContext.h"
#include "ui/View.h"

#include <string>

namespace tessaly {

// Read-only text. The text is centred vertically in the bounds. With an outline width above zero
// the glyphs are first stroked in the outline colour and then filled (the outlined labels of the
// game's effects); subclasses may draw their text differently in drawTextInRect.
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    const Color& highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(const Color& color);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreak; }
    void setLineBreakMode(LineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsToFit; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(double size);
    const Color& shadowColor() const { return m_shadowColor; }
    void setShadowColor(const Color& color);
    Point shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Point offset);
    const Color& outlineColor() const { return m_outlineColor; }
    void setOutlineColor(const Color& color);
    double outlineWidth() const { return m_outlineWidth; }
    void setOutlineWidth(double width);

    // How the text is laid out and painted now (font after shrinking is decided when drawing).
    TextStyle textStyle() const;
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    virtual void drawTextInRect(GraphicsContext& ctx, const Rect& rect);

private:
    std::string m_text;
    Font m_font = Font::system(17);
    Color m_textColor = Color::black();
    Color m_highlightedTextColor;
    bool m_highlighted = false;
    bool m_enabled = true;
    TextAlignment m_alignment = TextAlignment::Left;
    int m_lines = 1;
    LineBreakMode m_lineBreak = LineBreakMode::TailTruncation;
    bool m_adjustsToFit = false;
    double m_minimumFontSize = 0;
    Color m_shadowColor;
    Point m_shadowOffset { 0, -1 };
    Color m_outlineColor = Color::black();
    double m_outlineWidth = 0;
};

} // namespace tessaly
