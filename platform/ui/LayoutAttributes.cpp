/*
 * Turns the name and text of a layout attribute into a setter call on a view. The entry point,
 * apply, casts the view to one class after another and offers the pair to the function for each
 * class that fits, ending with applyView for what views share. The first function that knows the
 * name decides the outcome. An answer without a Status means "not my attribute" and the search
 * goes on; a good Status means it was taken, a failed one carries the text from badValue. Values
 * are parsed before the setter is called, so a refused value changes nothing on the view.
 */
#include "ui/LayoutAttributes.h"

#include "foundation/ConsoleLog.h"
#include "foundation/StringUtils.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/WebView.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace tessaly {

namespace {

// Narrows the view from both ends instead of copying. The result points into the caller's text and
// must not outlive it; text made of blanks alone comes back empty.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Quotes the whole value as the caller received it, blanks included, even when just one part of a
// list was wrong. The layout's name and line are put in front by the loader.
Status badValue(std::string_view name, std::string_view value)
{
    return Status::failure("bad value \"" + std::string(value) + "\" for attribute \"" + std::string(name) + "\"");
}

// Linear search by exact, case-sensitive match; no trimming happens here, so " left" is not
// "left". Callers name E themselves because it cannot be deduced from a nested brace list. Nothing
// is returned for an unknown word, which callers turn into a bad value or, for control states,
// into "try the next name".
template <class E>
std::optional<E> pick(std::string_view text, std::initializer_list<std::pair<std::string_view, E>> table)
{
    for (const auto& [key, value] : table)
        if (key == text)
            return value;
    return std::nullopt;
}

// Shared by labels and text fields, so that both accept the same words.
std::optional<TextAlignment> alignment(std::string_view t)
{
    return pick<TextAlignment>(
        t, { { "left", TextAlignment::Left }, { "center", TextAlignment::Center }, { "right", TextAlignment::Right } });
}

std::optional<LineBreakMode> lineBreak(std::string_view t)
{
    return pick<LineBreakMode>(t,
        { { "wordWrap", LineBreakMode::WordWrap }, { "characterWrap", LineBreakMode::CharacterWrap },
            { "clip", LineBreakMode::Clip }, { "headTruncation", LineBreakMode::HeadTruncation },
            { "tailTruncation", LineBreakMode::TailTruncation },
            { "middleTruncation", LineBreakMode::MiddleTruncation } });
}

std::optional<ContentMode> contentMode(std::string_view t)
{
    return pick<ContentMode>(t,
        { { "scaleToFill", ContentMode::ScaleToFill }, { "scaleAspectFit", ContentMode::ScaleAspectFit },
            { "scaleAspectFill", ContentMode::ScaleAspectFill }, { "redraw", ContentMode::Redraw },
            { "center", ContentMode::Center }, { "top", ContentMode::Top }, { "bottom", ContentMode::Bottom },
            { "left", ContentMode::Left }, { "right", ContentMode::Right }, { "topLeft", ContentMode::TopLeft },
            { "topRight", ContentMode::TopRight }, { "bottomLeft", ContentMode::BottomLeft },
            { "bottomRight", ContentMode::BottomRight } });
}

// Takes what is left of a button attribute's name after its base, dot included. No suffix and
// ".normal" mean the same state, so "title" and "title.normal" set the same thing. One state is
// named at a time; combinations such as ".selected.highlighted" are not in the table and give
// nothing.
std::optional<unsigned> controlState(std::string_view suffix)
{
    return pick<unsigned>(suffix,
        { { "", ControlStateNormal }, { ".normal", ControlStateNormal }, { ".highlighted", ControlStateHighlighted },
            { ".selected", ControlStateSelected }, { ".disabled", ControlStateDisabled } });
}

// A font attribute pair: "font" names the face, "fontSize" sets the size; either order.
std::optional<Status> fontAttribute(
    const Font& current, std::string_view name, std::string_view value, const std::function<void(Font)>& set)
{
    // Keeps the current size and replaces the face. Together with the branch below, which keeps
    // the face, this is what makes the order of the two attributes irrelevant: each call starts
    // from the font the previous one left. The name itself is not checked here.
    if (name == "font") {
        set(Font(std::string(value), current.size()));
        // Status has to be spelled out: a bare {} in a function returning an optional would be an
        // empty optional, which callers read as "unknown attribute".
        return Status {};
    }
    // A size of zero or below is refused, so "0" is a bad value and "0.5" is accepted.
    if (name == "fontSize") {
        auto size = LayoutAttributes::number(value);
        if (!size || *size <= 0)
            return badValue(name, value);
        set(current.withSize(*size));
        return Status {};
    }
    return std::nullopt;
}

// The last stop for a name, after the functions for the more specific classes have passed on it.
// Nothing returned from here means that no toolkit class of the view knows the attribute.
std::optional<Status> applyView(View& v, std::string_view name, std::string_view value)
{
    using A = LayoutAttributes;
    // Covers the flags that need no more than parse, check and set. It takes a pointer to the View
    // member to call, and returns a plain Status, so here {} does mean success.
    auto boolSetter = [&](void (View::*setter)(bool)) -> Status {
        auto b = A::boolean(value);
        if (!b)
            return badValue(name, value);
        (v.*setter)(*b);
        return {};
    };
    if (name == "frame") {
        // Four numbers in the order x, y, width, height; a negative width or height is already
        // refused by rect.
        auto r = A::rect(value);
        if (!r)
            return badValue(name, value);
        v.setFrame(*r);
        return Status {};
    }
    if (name == "tag") {
        auto n = A::number(value);
        // Tags are whole numbers: "3" and "3.0" both give 3, while "3.5" is a bad value rather
        // than being cut to 3.
        if (!n || *n != std::floor(*n))
            return badValue(name, value);
        v.setTag(static_cast<int>(*n));
        return Status {};
    }
    if (name == "alpha") {
        auto n = A::number(value);
        if (!n)
            return badValue(name, value);
        v.setAlpha(*n);
        return Status {};
    }
    if (name == "hidden")
        return boolSetter(&View::setHidden);
    if (name == "clipsToBounds")
        return boolSetter(&View::setClipsToBounds);
    if (name == "userInteractionEnabled")
        return boolSetter(&View::setUserInteractionEnabled);
    if (name == "multipleTouchEnabled")
        return boolSetter(&View::setMultipleTouchEnabled);
    if (name == "exclusiveTouch")
        return boolSetter(&View::setExclusiveTouch);
    if (name == "autoresizesSubviews")
        return boolSetter(&View::setAutoresizesSubviews);
    // Taken as written, without trimming, so blanks in the layout become part of the identifier.
    if (name == "accessibilityIdentifier") {
        v.setAccessibilityIdentifier(std::string(value));
        return Status {};
    }
    if (name == "backgroundColor" || name == "borderColor") {
        auto c = A::color(value);
        if (!c)
            return badValue(name, value);
        name == "backgroundColor" ? v.setBackgroundColor(*c) : v.setBorderColor(*c);
        return Status {};
    }
    // A pattern whose image is missing or empty still counts as applied: the background stays as
    // it was and the layout goes on loading. The pattern is stored as a background colour, so of
    // backgroundPattern and backgroundColor the one applied later wins.
    if (name == "backgroundPattern") {
        if (auto img = A::image(value))
            v.setBackgroundColor(Color::withPattern(img));
        return Status {};
    }
    if (name == "cornerRadius" || name == "borderWidth") {
        auto n = A::number(value);
        // Zero is allowed, a negative radius or width is not.
        if (!n || *n < 0)
            return badValue(name, value);
        name == "cornerRadius" ? v.setCornerRadius(*n) : v.setBorderWidth(*n);
        return Status {};
    }
    if (name == "contentMode") {
        auto m = contentMode(value);
        if (!m)
            return badValue(name, value);
        v.setContentMode(*m);
        return Status {};
    }
    // Flags are joined with a bar and may have blanks around them: "flexibleWidth |
    // flexibleHeight" splits into two parts, each is trimmed and looked up, and the two bits are
    // combined with or. The mask reaches the view after the last part has been read, so one
    // unknown word refuses the whole list.
    if (name == "autoresizingMask") {
        unsigned mask = 0;
        for (const auto& part : split(value, "|")) {
            auto flag = pick<unsigned>(trim(part),
                { { "none", AutoresizingNone }, { "flexibleLeftMargin", AutoresizingFlexibleLeftMargin },
                    { "flexibleWidth", AutoresizingFlexibleWidth },
                    { "flexibleRightMargin", AutoresizingFlexibleRightMargin },
                    { "flexibleTopMargin", AutoresizingFlexibleTopMargin },
                    { "flexibleHeight", AutoresizingFlexibleHeight },
                    { "flexibleBottomMargin", AutoresizingFlexibleBottomMargin } });
            if (!flag)
                return badValue(name, value);
            mask |= *flag;
        }
        v.setAutoresizingMask(mask);
        return Status {};
    }
    // Layouts give degrees, the transform takes radians: "90" becomes 90 * pi / 180, about 1.5708.
    // The rotation is built on the transform the view already has instead of replacing it, so
    // applying the attribute twice turns the view twice.
    if (name == "rotation") {
        auto degrees = A::number(value);
        if (!degrees)
            return badValue(name, value);
        v.setTransform(v.transform().rotated(*degrees * std::numbers::pi / 180));
        return Status {};
    }
    return std::nullopt;
}

// Asked for any view that is a Control, after the functions for Button and TextField have passed
// on the name. That is how a button gets its "enabled" without applyButton knowing the word.
std::optional<Status> applyControl(Control& c, std::string_view name, std::string_view value)
{
    // Parsed before the name is known to match. For other names the result is ignored, so text
    // that is no boolean does no harm here.
    auto b = LayoutAttributes::boolean(value);
    if (name == "enabled" || name == "selected" || name == "highlighted") {
        if (!b)
            return badValue(name, value);
        if (name == "enabled")
            c.setEnabled(*b);
        else if (name == "selected")
            c.setSelected(*b);
        else
            c.setHighlighted(*b);
        return Status {};
    }
    return std::nullopt;
}

std::optional<Status> applyLabel(Label& l, std::string_view name, std::string_view value)
{
    using A = LayoutAttributes;
    // The font pair is tried first; an answer of either kind ends the call, and no answer lets the
    // names below have their turn.
    if (auto r = fontAttribute(l.font(), name, value, [&](Font f) { l.setFont(std::move(f)); }))
        return r;
    if (name == "text") {
        // The text is stored untrimmed, so leading and trailing blanks in the layout are kept.
        l.setText(std::string(value));
        return Status {};
    }
    // The four colours share one parse and one check; the chain below then picks the setter. A
    // name added to this condition needs its own branch there, or it would fall into the last else
    // and set the outline colour.
    if (name == "textColor" || name == "highlightedTextColor" || name == "shadowColor" || name == "outlineColor") {
        auto c = A::color(value);
        if (!c)
            return badValue(name, value);
        if (name == "textColor")
            l.setTextColor(*c);
        else if (name == "highlightedTextColor")
            l.setHighlightedTextColor(*c);
        else if (name == "shadowColor")
            l.setShadowColor(*c);
        else
            l.setOutlineColor(*c);
        return Status {};
    }
    if (name == "textAlignment") {
        auto a = alignment(value);
        if (!a)
            return badValue(name, value);
        l.setTextAlignment(*a);
        return Status {};
    }
    if (name == "lineBreakMode") {
        auto m = lineBreak(value);
        if (!m)
            return badValue(name, value);
        l.setLineBreakMode(*m);
        return Status {};
    }
    // As with the colours, the last else serves the last name of the condition. Zero passes for
    // all three, negative numbers do not.
    if (name == "numberOfLines" || name == "minimumFontSize" || name == "outlineWidth") {
        auto n = A::number(value);
        if (!n || *n < 0)
            return badValue(name, value);
        if (name == "numberOfLines")
            l.setNumberOfLines(static_cast<int>(*n));
        else if (name == "minimumFontSize")
            l.setMinimumFontSize(*n);
        else
            l.setOutlineWidth(*n);
        return Status {};
    }
    // Two numbers, x then y, both free to be negative: "1,-2" gives the offset { 1, -2 }.
    if (name == "shadowOffset") {
        auto p = A::numbers(value, 2);
        if (!p)
            return badValue(name, value);
        l.setShadowOffset({ (*p)[0], (*p)[1] });
        return Status {};
    }
    // A label answers to "enabled" and "highlighted" through its own setters, so these do not
    // depend on its being a Control.
    if (name == "adjustsFontSizeToFitWidth" || name == "enabled" || name == "highlighted") {
        auto b = A::boolean(value);
        if (!b)
            return badValue(name, value);
        if (name == "adjustsFontSizeToFitWidth")
            l.setAdjustsFontSizeToFitWidth(*b);
        else if (name == "enabled")
            l.setEnabled(*b);
        else
            l.setHighlighted(*b);
        return Status {};
    }
    return std::nullopt;
}

// Besides its own names, a button takes names with a control state at the end, such as
// "title.selected" or "backgroundImage.disabled". What it does not know goes on to applyControl
// and in the end to applyView.
std::optional<Status> applyButton(Button& b, std::string_view name, std::string_view value)
{
    using A = LayoutAttributes;
    // A button's font is that of its title label, so the current font is read from there and the
    // new one goes back there.
    if (auto r
        = fontAttribute(b.titleLabel().font(), name, value, [&](Font f) { b.titleLabel().setFont(std::move(f)); }))
        return r;
    if (name == "buttonType") {
        auto t
            = pick<ButtonType>(value, { { "custom", ButtonType::Custom }, { "roundedRect", ButtonType::RoundedRect } });
        if (!t)
            return badValue(name, value);
        b.setButtonType(*t);
        return Status {};
    }
    // Bases may be prefixes of one another, and the suffix check sorts them out. For
    // "titleColor.highlighted", the base "title" leaves "Color.highlighted", which is no state, so
    // the loop moves on; "titleColor" then leaves ".highlighted", which is. A new base can thus go
    // anywhere in the list.
    for (std::string_view base : { "title", "titleColor", "image", "backgroundImage" }) {
        if (!hasPrefix(name, base))
            continue;
        auto state = controlState(name.substr(base.size()));
        // Must go on rather than report an error: "titleEdgeInsets" and "imageEdgeInsets" also
        // begin with a base and are handled by the loop further down. A misspelt state such as
        // "title.pressed" ends up as an unknown attribute, not as a bad value.
        if (!state)
            continue;
        if (base == "title")
            b.setTitle(std::string(value), *state);
        else if (base == "titleColor") {
            auto c = A::color(value);
            if (!c)
                return badValue(name, value);
            b.setTitleColor(*c, *state);
        } else if (base == "image")
            b.setImage(A::image(value), *state);
        else
            b.setBackgroundImage(A::image(value), *state);
        return Status {};
    }
    for (std::string_view which : { "contentEdgeInsets", "titleEdgeInsets", "imageEdgeInsets" }) {
        if (name != which)
            continue;
        // Exactly four numbers, taken in the order top, left, bottom, right; "4,8,4,8" gives 4
        // above and below and 8 at the sides.
        auto n = A::numbers(value, 4);
        if (!n)
            return badValue(name, value);
        EdgeInsets e { (*n)[0], (*n)[1], (*n)[2], (*n)[3] };
        if (which == "contentEdgeInsets")
            b.setContentEdgeInsets(e);
        else if (which == "titleEdgeInsets")
            b.setTitleEdgeInsets(e);
        else
            b.setImageEdgeInsets(e);
        return Status {};
    }
    if (name == "adjustsImageWhenHighlighted") {
        auto v = A::boolean(value);
        if (!v)
            return badValue(name, value);
        b.setAdjustsImageWhenHighlighted(*v);
        return Status {};
    }
    return std::nullopt;
}

std::optional<Status> applyImageView(ImageView& iv, std::string_view name, std::string_view value)
{
    using A = LayoutAttributes;
    // No bad value is possible here. An empty text or an image that cannot be found gives null,
    // and that null is handed to the setter, so a missing picture does not stop the layout from
    // loading.
    if (name == "image" || name == "highlightedImage") {
        auto img = A::image(value);
        name == "image" ? iv.setImage(img) : iv.setHighlightedImage(img);
        return Status {};
    }
    // Names separated by commas, in the order they are to play. Frames that cannot be found are
    // left out and the rest move up, so "a.png, missing.png, b.png" gives two frames. The comma is
    // taken as the separator before the images are read, so stretch caps such as "a.png|12,0"
    // cannot be used in this list.
    if (name == "animationImages") {
        std::vector<std::shared_ptr<Image>> images;
        for (const auto& part : split(value, ","))
            if (auto img = A::image(trim(part)))
                images.push_back(img);
        iv.setAnimationImages(std::move(images));
        return Status {};
    }
    if (name == "animationDuration" || name == "animationRepeatCount") {
        auto n = A::number(value);
        // Zero is accepted for both; what it means is up to the image view.
        if (!n || *n < 0)
            return badValue(name, value);
        name == "animationDuration" ? iv.setAnimationDuration(*n) : iv.setAnimationRepeatCount(static_cast<int>(*n));
        return Status {};
    }
    // "animating" set to false is accepted and does nothing, as it does not stop an animation. Set
    // to true it starts the view at the moment the attribute is applied, with the images and
    // duration set up to then.
    if (name == "highlighted" || name == "animating") {
        auto b = A::boolean(value);
        if (!b)
            return badValue(name, value);
        if (name == "highlighted")
            iv.setHighlighted(*b);
        else if (*b)
            iv.startAnimating();
        return Status {};
    }
    return std::nullopt;
}

std::optional<Status> applyScrollView(ScrollView& s, std::string_view name, std::string_view value)
{
    using A = LayoutAttributes;
    if (name == "contentSize") {
        auto n = A::numbers(value, 2);
        if (!n)
            return badValue(name, value);
        s.setContentSize({ (*n)[0], (*n)[1] });
        return Status {};
    }
    if (name == "minimumZoomScale" || name == "maximumZoomScale") {
        auto n = A::number(value);
        // A zoom scale must be above zero. The two limits are not compared with each other here,
        // since each arrives in a call of its own.
        if (!n || *n <= 0)
            return badValue(name, value);
        name == "minimumZoomScale" ? s.setMinimumZoomScale(*n) : s.setMaximumZoomScale(*n);
        return Status {};
    }
    using Setter = void (ScrollView::*)(bool);
    // The first pair spells out its type and the bare braces after it take theirs from that;
    // without it the list would have no element type. A further boolean flag of the scroll view
    // needs just one more pair.
    for (auto [key, setter] : { std::pair<std::string_view, Setter> { "pagingEnabled", &ScrollView::setPagingEnabled },
             { "scrollEnabled", &ScrollView::setScrollEnabled }, { "bounces", &ScrollView::setBounces },
             { "bouncesZoom", &ScrollView::setBouncesZoom },
             { "showsHorizontalScrollIndicator", &ScrollView::setShowsHorizontalScrollIndicator },
             { "showsVerticalScrollIndicator", &ScrollView::setShowsVerticalScrollIndicator } }) {
        if (name != key)
            continue;
        auto b = A::boolean(value);
        if (!b)
            return badValue(name, value);
        (s.*setter)(*b);
        return Status {};
    }
    return std::nullopt;
}

std::optional<Status> applyTableView(TableView& t, std::string_view name, std::string_view value)
{
    using A = LayoutAttributes;
    if (name == "rowHeight") {
        // Zero is a valid row height here, a negative one is not.
        auto n = A::number(value);
        if (!n || *n < 0)
            return badValue(name, value);
        t.setRowHeight(*n);
        return Status {};
    }
    if (name == "separatorStyle") {
        auto s = pick<TableViewCellSeparatorStyle>(value,
            { { "none", TableViewCellSeparatorStyle::None },
                { "singleLine", TableViewCellSeparatorStyle::SingleLine } });
        if (!s)
            return badValue(name, value);
        t.setSeparatorStyle(*s);
        return Status {};
    }
    if (name == "allowsSelection") {
        auto b = A::boolean(value);
        if (!b)
            return badValue(name, value);
        t.setAllowsSelection(*b);
        return Status {};
    }
    return std::nullopt;
}

std::optional<Status> applyTextField(TextField& f, std::string_view name, std::string_view value)
{
    using A = LayoutAttributes;
    // Works like the label's font, on the text field's own: with a size of 17 set, "font" changes
    // the face and keeps 17.
    if (auto r = fontAttribute(f.font(), name, value, [&](Font font) { f.setFont(std::move(font)); }))
        return r;
    // Both strings are kept as written, and an empty one is valid, which leaves the field without
    // text or placeholder.
    if (name == "text" || name == "placeholder") {
        name == "text" ? f.setText(std::string(value)) : f.setPlaceholder(std::string(value));
        return Status {};
    }
    if (name == "textColor") {
        auto c = A::color(value);
        if (!c)
            return badValue(name, value);
        f.setTextColor(*c);
        return Status {};
    }
    if (name == "textAlignment") {
        auto a = alignment(value);
        if (!a)
            return badValue(name, value);
        f.setTextAlignment(*a);
        return Status {};
    }
    if (name == "borderStyle") {
        auto s = pick<TextBorderStyle>(value,
            { { "none", TextBorderStyle::None }, { "line", TextBorderStyle::Line }, { "bezel", TextBorderStyle::Bezel },
                { "roundedRect", TextBorderStyle::RoundedRect } });
        if (!s)
            return badValue(name, value);
        f.setBorderStyle(*s);
        return Status {};
    }
    // The last else stands for "autocorrection", so a new flag in the condition needs a branch
    // before it.
    if (name == "secureTextEntry" || name == "clearsOnBeginEditing" || name == "autocorrection") {
        auto b = A::boolean(value);
        if (!b)
            return badValue(name, value);
        if (name == "secureTextEntry")
            f.setSecureTextEntry(*b);
        else if (name == "clearsOnBeginEditing")
            f.setClearsOnBeginEditing(*b);
        else
            f.setAutocorrection(*b);
        return Status {};
    }
    return std::nullopt;
}

// Gathers the classes that have too few attributes for a function of their own. The casts are made
// on each call, and a view of another class falls through to the empty answer at the end.
std::optional<Status> applyOthers(View& v, std::string_view name, std::string_view value)
{
    using A = LayoutAttributes;
    // The name is tested along with the cast, so other attributes of a switch fall through and can
    // still reach applyView.
    if (auto* sw = dynamic_cast<Switch*>(&v); sw && name == "on") {
        auto b = A::boolean(value);
        if (!b)
            return badValue(name, value);
        sw->setOn(*b);
        return Status {};
    }
    if (auto* cell = dynamic_cast<TableViewCell*>(&v); cell && name == "reuseIdentifier") {
        cell->setReuseIdentifier(std::string(value));
        return Status {};
    }
    if (auto* web = dynamic_cast<WebView*>(&v); web && name == "scalesPageToFit") {
        auto b = A::boolean(value);
        if (!b)
            return badValue(name, value);
        web->setScalesPageToFit(*b);
        return Status {};
    }
    // The cast alone guards this block, since several names belong to the class; a name not found
    // inside it leaves the block and counts as unknown here.
    if (auto* spin = dynamic_cast<ActivityIndicatorView*>(&v)) {
        if (name == "style") {
            auto s = pick<ActivityIndicatorStyle>(value,
                { { "whiteLarge", ActivityIndicatorStyle::WhiteLarge }, { "white", ActivityIndicatorStyle::White },
                    { "gray", ActivityIndicatorStyle::Gray } });
            if (!s)
                return badValue(name, value);
            spin->setStyle(*s);
            return Status {};
        }
        if (name == "color") {
            auto c = A::color(value);
            if (!c)
                return badValue(name, value);
            spin->setColor(*c);
            return Status {};
        }
        // As for image views, "animating" set to false is accepted without effect.
        if (name == "hidesWhenStopped" || name == "animating") {
            auto b = A::boolean(value);
            if (!b)
                return badValue(name, value);
            if (name == "hidesWhenStopped")
                spin->setHidesWhenStopped(*b);
            else if (*b)
                spin->startAnimating();
            return Status {};
        }
    }
    return std::nullopt;
}

} // namespace

// The whole text has to be one finite decimal number. Blanks around it and a leading plus are
// allowed, so " +12.5 " gives 12.5, while "12px", "" and "1,5" give nothing. Reading does not
// depend on the locale, because from_chars uses the point in any locale.
std::optional<double> LayoutAttributes::number(std::string_view text)
{
    text = trim(text);
    // from_chars does not accept a plus sign, so it is taken off first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Each test catches something else: ec covers text that is no number or is out of range, end
    // catches leftovers such as the "px" of "12px", and isfinite is needed because from_chars also
    // reads "inf" and "nan".
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Matches the listed spellings exactly, after trimming. Others, such as "True" or "on", give
// nothing and end up as a bad value.
std::optional<bool> LayoutAttributes::boolean(std::string_view text)
{
    text = trim(text);
    if (text == "true" || text == "yes" || text == "YES" || text == "1")
        return true;
    if (text == "false" || text == "no" || text == "NO" || text == "0")
        return false;
    return std::nullopt;
}

// All or nothing: the number of parts must equal count and each part must be a number by itself.
// Callers can therefore index the result up to count - 1 without a check. Blanks after commas are
// fine, as number trims each part.
std::optional<std::vector<double>> LayoutAttributes::numbers(std::string_view text, std::size_t count)
{
    auto parts = split(text, ",");
    if (parts.size() != count)
        return std::nullopt;
    std::vector<double> out;
    for (const auto& p : parts) {
        auto n = number(p);
        if (!n)
            return std::nullopt;
        out.push_back(*n);
    }
    return out;
}

// The origin may be negative, the size may not: "-5,0,10,20" is a rectangle, "0,0,-5,20" is not.
std::optional<Rect> LayoutAttributes::rect(std::string_view text)
{
    auto n = numbers(text, 4);
    if (!n || (*n)[2] < 0 || (*n)[3] < 0)
        return std::nullopt;
    return Rect { (*n)[0], (*n)[1], (*n)[2], (*n)[3] };
}

std::optional<Color> LayoutAttributes::color(std::string_view text)
{
    return Color::parse(trim(text));
}

std::shared_ptr<Image> LayoutAttributes::image(std::string_view text)
{
    std::string_view name = trim(text);
    std::optional<std::vector<double>> caps;
    // Reads "button.png|12,0" as the name "button.png" and the caps 12 and 0. The caps are taken
    // from the part after the bar first, because the next line cuts the name down to the part
    // before it.
    if (auto bar = name.find('|'); bar != std::string_view::npos) {
        caps = numbers(name.substr(bar + 1), 2);
        name = trim(name.substr(0, bar));
    }
    // An empty name gives null without a warning, which lets a layout ask for no image on purpose.
    if (name.empty())
        return nullptr;
    auto img = Image::named(name);
    if (!img) {
        ConsoleLog::warning("layout image not found: " + std::string(name));
        return nullptr;
    }
    // Caps that are not two numbers were left empty above, and the image is then returned
    // unstretched.
    if (caps)
        return img->stretchable(static_cast<int>((*caps)[0]), static_cast<int>((*caps)[1]));
    return img;
}

// The order is from specific to general, and it decides who owns a name that several classes know.
// A failed Status also ends the search, so a bad value is not offered to a more general class. For
// "alpha" on a label, applyLabel and applyOthers both pass, and applyView sets it.
std::optional<Status> LayoutAttributes::apply(View& v, std::string_view name, std::string_view value)
{
    if (auto* b = dynamic_cast<Button*>(&v))
        if (auto r = applyButton(*b, name, value))
            return r;
    if (auto* f = dynamic_cast<TextField*>(&v))
        if (auto r = applyTextField(*f, name, value))
            return r;
    if (auto* c = dynamic_cast<Control*>(&v))
        if (auto r = applyControl(*c, name, value))
            return r;
    if (auto* l = dynamic_cast<Label*>(&v))
        if (auto r = applyLabel(*l, name, value))
            return r;
    if (auto* iv = dynamic_cast<ImageView*>(&v))
        if (auto r = applyImageView(*iv, name, value))
            return r;
    // Tables are asked before scroll views, so for a view that is both, the table's names come
    // first and the scroll view's names still work.
    if (auto* t = dynamic_cast<TableView*>(&v))
        if (auto r = applyTableView(*t, name, value))
            return r;
    if (auto* s = dynamic_cast<ScrollView*>(&v))
        if (auto r = applyScrollView(*s, name, value))
            return r;
    if (auto r = applyOthers(v, name, value))
        return r;
    return applyView(v, name, value);
}

} // namespace tessaly
