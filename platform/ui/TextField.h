#pragma once

#include "ui/Control.h"
#include "ui/Font.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tessaly {

class TextField;

// A range of characters (code points) of a field's text.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) { }
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) { }
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& replacement)
    {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None = 0, Line, Bezel, RoundedRect };

// One line of editable text. A tap starts editing; while editing, typed text arrives through
// insertText / deleteBackward / returnKey (the window routes the keyboard there, tests call them).
// Only one field edits at a time.
class TextField : public Control {
public:
    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string text);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool on);
    bool clearsOnBeginEditing() const { return m_clearsOnBegin; }
    void setClearsOnBeginEditing(bool on) { m_clearsOnBegin = on; }
    bool autocorrection() const { return m_autocorrection; }
    void setAutocorrection(bool on) { m_autocorrection = on; }

    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    bool becomeFirstResponder();
    // A delegate may refuse to end editing unless forced.
    bool resignFirstResponder(bool force = false);
    bool isEditing() const { return currentEditor() == this; }
    static TextField* currentEditor();

    void insertText(std::string_view text);
    void deleteBackward();
    void returnKey();

    void touchesEnded(const TouchList& touches) override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    // How far the text (and the placeholder) stands in from the left and right edges.
    double textInset() const;

    static std::size_t characterCount(std::string_view utf8);

private:
    bool replace(TextRange range, const std::string& replacement);

    std::string m_text;
    std::string m_placeholder;
    Font m_font = Font::system(17);
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::Left;
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    bool m_secure = false;
    bool m_clearsOnBegin = false;
    bool m_autocorrection = true;
    std::weak_ptr<TextFieldDelegate> m_delegate;
};

} // namespace tessaly
