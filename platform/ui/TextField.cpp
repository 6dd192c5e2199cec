/*
 * Implements a single-line text field that edits at the end of its UTF-8 text. One slot shared by
 * all fields points to the field being edited, and a field counts as editing exactly while the
 * slot points to it. Typing and deleting both go through replace, which asks the delegate, changes
 * the text and then sends the changed event. Ranges count code points, so they are turned into
 * byte offsets before the string is touched.
 */
#include "ui/TextField.h"

#include "ui/GraphicsContext.h"

namespace tessaly {

namespace {

// Returns a reference to the pointer, so callers assign through it to start or end editing.
TextField*& editorSlot()
{
    static TextField* editor = nullptr;
    return editor;
}

// Byte offset of the character at `index` (the end when past it).
std::size_t byteOffset(std::string_view s, std::size_t index)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // In UTF-8 a byte of the form 10xxxxxx continues a character, so only other bytes count.
        // In "aéb" the é takes bytes 1 and 2, and index 2 yields offset 3.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == index)
                return i;
            ++chars;
        }
    }
    return s.size();
}

} // namespace

TextField::TextField()
    : TextField(Rect {})
{
}

TextField::TextField(const Rect& frame)
    : Control(frame)
{
}

TextField::~TextField()
{
    // Without this the slot would keep pointing to a destroyed field.
    if (editorSlot() == this)
        editorSlot() = nullptr;
}

std::size_t TextField::characterCount(std::string_view utf8)
{
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

TextField* TextField::currentEditor()
{
    return editorSlot();
}

// Replaces the text directly: the delegate is not asked and no changed event is sent.
void TextField::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string text)
{
    m_placeholder = std::move(text);
    setNeedsDisplay();
}

void TextField::setFont(Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_borderStyle = style;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool on)
{
    m_secure = on;
    setNeedsDisplay();
}

bool TextField::becomeFirstResponder()
{
    if (isEditing())
        return true;
    if (!isEnabled())
        return false;
    // Holds the field until the method returns, since a delegate or action may drop the last other
    // reference to it. Empty when no shared_ptr owns the field.
    auto keep = weak_from_this().lock();
    auto d = m_delegate.lock();
    if (d && !d->textFieldShouldBeginEditing(*this))
        return false;
    // The other field is asked without force, so its delegate can refuse, and then this one does
    // not start.
    if (TextField* other = editorSlot(); other && !other->resignFirstResponder())
        return false;
    // Set before the notices below, so isEditing() is already true when the delegate and the
    // actions run.
    editorSlot() = this;
    if (m_clearsOnBegin)
        m_text.clear();
    setNeedsDisplay();
    if (d)
        d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder(bool force)
{
    if (!isEditing())
        return true;
    auto keep = weak_from_this().lock();
    auto d = m_delegate.lock();
    // Forcing skips the question, but the delegate is still told below that editing ended.
    if (!force && d && !d->textFieldShouldEndEditing(*this))
        return false;
    // Emptied before the notices, so a delegate that calls resignFirstResponder again gets an
    // early return instead of a second round.
    editorSlot() = nullptr;
    setNeedsDisplay();
    if (d)
        d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    return true;
}

bool TextField::replace(TextRange range, const std::string& replacement)
{
    if (!isEditing())
        return false;
    if (auto d = m_delegate.lock(); d && !d->shouldChangeCharactersInRange(*this, range, replacement))
        return false;
    // Computed after the delegate has answered, so the offsets fit the text even if it changed it.
    // In "aéb" the range { 1, 1 } becomes bytes 1 to 3; a range past the end is cut to the end.
    std::size_t from = byteOffset(m_text, range.location);
    std::size_t to = byteOffset(m_text, range.location + range.length);
    m_text.replace(from, to - from, replacement);
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    return true;
}

void TextField::insertText(std::string_view text)
{
    // Only a lone line break acts as the return key; a longer text containing one is inserted as
    // it is.
    if (text == "\n" || text == "\r") {
        returnKey();
        return;
    }
    replace({ characterCount(m_text), 0 }, std::string(text));
}

void TextField::deleteBackward()
{
    std::size_t n = characterCount(m_text);
    // Removes one code point, so a letter followed by a separate combining mark loses the mark
    // first.
    if (n > 0)
        replace({ n - 1, 1 }, {});
}

void TextField::returnKey()
{
    if (!isEditing())
        return;
    auto keep = weak_from_this().lock();
    if (auto d = m_delegate.lock(); d && !d->textFieldShouldReturn(*this))
        return;
    // Return ends editing only when someone listens for this event; otherwise the field stays in
    // editing.
    if (hasTargets(ControlEventEditingDidEndOnExit)) {
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
        resignFirstResponder();
    }
}

void TextField::touchesEnded(const TouchList& touches)
{
    Control::touchesEnded(touches);
    if (!touches.empty() && bounds().contains(touches.front()->locationInView(this)))
        becomeFirstResponder();
}

double TextField::textInset() const
{
    // A field framed by its own border style, or by the view's border or rounded corners, keeps its
    // text off the frame.
    if (m_borderStyle != TextBorderStyle::None)
        return 7;
    // With a border of 1 and a radius of 20 this gives max(7, 1 + 10) = 11.
    if (borderWidth() > 0 || cornerRadius() > 0)
        return std::max(7.0, borderWidth() + cornerRadius() / 2);
    return 0;
}

void TextField::draw(GraphicsContext& ctx, const Rect& rect)
{
    if (m_borderStyle != TextBorderStyle::None) {
        Path shape;
        // The half-unit inset keeps a line of width 1, which is centred on its path, within the
        // rectangle.
        shape.addRoundedRect(rect.insetBy(0.5, 0.5), m_borderStyle == TextBorderStyle::RoundedRect ? 6 : 0);
        ctx.setFillColor(Color::whiteColor());
        ctx.fillPath(shape);
        ctx.setStrokeColor(Color::gray());
        ctx.setLineWidth(1);
        ctx.strokePath(shape);
    }
    Rect inner = rect.insetBy(textInset(), 0);
    TextStyle style;
    style.font = m_font;
    style.alignment = m_alignment;
    style.lineBreak = LineBreakMode::Clip;
    std::string shown = m_text;
    // One star per character rather than per byte, so the length shown matches what was typed.
    if (m_secure)
        shown = std::string(characterCount(m_text), '*');
    if (shown.empty()) {
        style.color = Color::rgba(0.7, 0.7, 0.7);
        ctx.drawText(m_placeholder, inner, style);
    } else {
        style.color = m_textColor;
        ctx.drawText(shown, inner, style);
    }
    if (isEditing()) {
        // The width is capped so that the caret of an overlong text stays at the edge. With an
        // inner span of 7 to 293 and text 50 wide, x is 57 for left, 293 for right and 150 + 25 =
        // 175 for centred text.
        double w = shown.empty() ? 0 : std::min(inner.width(), m_font.sizeOfText(shown).width);
        double x = m_alignment == TextAlignment::Left ? inner.x() + w
            : m_alignment == TextAlignment::Right     ? inner.maxX()
                                                      : inner.midX() + w / 2;
        double h = m_font.lineHeight();
        ctx.setFillColor(Color::rgba(0.25, 0.4, 0.9));
        ctx.fillRect({ x + 1, inner.midY() - h / 2, 2, h });
    }
}

} // namespace tessaly
