/*
 * Keeps titles, title colours, images and backgrounds in maps keyed by control state and shows the
 * ones for the current state through three subviews. The setters for these values store the new
 * one and call refresh(), as does stateDidChange(); refresh() resolves each map through lookup(),
 * pushes the results into the subviews and asks for layout. layoutSubviews() then places the parts
 * from what the subviews hold, and sizeThatFits() measures the same contents. The rounded shape is
 * the button's own drawing, so it lies beneath all three parts.
 */
#include "ui/Button.h"

#include "ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

Button::Button(ButtonType type)
    : Button(Rect {}, type)
{
}

// The order at the end matters: the background goes in first so that the image and title are drawn
// over it, and refresh() runs last because it writes to all three parts.
Button::Button(const Rect& frame, ButtonType type)
    : Control(frame)
    , m_type(type)
    , m_backgroundView(std::make_shared<ImageView>())
    , m_imageView(std::make_shared<ImageView>())
    , m_titleLabel(std::make_shared<Label>())
{
    for (View* part : { static_cast<View*>(m_backgroundView.get()), static_cast<View*>(m_imageView.get()),
             static_cast<View*>(m_titleLabel.get()) })
        part->setInternal(true);
    m_titleLabel->setFont(Font::boldSystem(15));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setLineBreakMode(LineBreakMode::MiddleTruncation);
    // The rounded type fills itself white, where a white title would not show, so its normal title
    // is blue. It turns white when highlighted, against the blue fill draw() uses then.
    if (type == ButtonType::RoundedRect) {
        m_titleColors[ControlStateNormal] = Color::rgba(0.2, 0.31, 0.52);
        m_titleColors[ControlStateHighlighted] = Color::whiteColor();
    } else {
        m_titleColors[ControlStateNormal] = Color::whiteColor();
    }
    addSubview(m_backgroundView);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    refresh();
}

// White is taken to mean that no title colour was chosen, so a title colour other than white
// survives the switch to the rounded type. The redraw is asked for as well as the refresh because
// draw() depends on the type.
void Button::setButtonType(ButtonType type)
{
    if (type == m_type)
        return;
    m_type = type;
    if (type == ButtonType::RoundedRect && m_titleColors[ControlStateNormal] == Color::whiteColor()) {
        m_titleColors[ControlStateNormal] = Color::rgba(0.2, 0.31, 0.52);
        m_titleColors[ControlStateHighlighted] = Color::whiteColor();
    }
    refresh();
    setNeedsDisplay();
}

// Finds the value to show for a combination of state bits. With only a highlighted entry stored,
// selected plus highlighted misses as a whole, misses as selected and then matches as highlighted.
// An entry counts as found even if it holds an empty title or a null image, so storing one hides
// the normal value for that state; the fallback is for a map without a normal entry.
template <class T> T Button::lookup(const std::map<unsigned, T>& values, unsigned state, T fallback)
{
    // The exact state, then its selected, highlighted and disabled parts alone, then normal.
    const unsigned candidates[]
        = { state, state & ControlStateSelected, state & ControlStateHighlighted, state & ControlStateDisabled };
    for (unsigned s : candidates)
        if (s != ControlStateNormal)
            if (auto it = values.find(s); it != values.end())
                return it->second;
    if (auto it = values.find(ControlStateNormal); it != values.end())
        return it->second;
    return fallback;
}

void Button::setTitle(std::string title, unsigned state)
{
    m_titles[state] = std::move(title);
    refresh();
}

std::string Button::titleForState(unsigned state) const
{
    return lookup<std::string>(m_titles, state, {});
}

void Button::setTitleColor(const Color& color, unsigned state)
{
    m_titleColors[state] = color;
    refresh();
}

Color Button::titleColorForState(unsigned state) const
{
    return lookup<Color>(m_titleColors, state, Color::whiteColor());
}

void Button::setImage(std::shared_ptr<Image> image, unsigned state)
{
    m_images[state] = std::move(image);
    refresh();
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const
{
    return lookup<std::shared_ptr<Image>>(m_images, state, nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state)
{
    m_backgrounds[state] = std::move(image);
    refresh();
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const
{
    return lookup<std::shared_ptr<Image>>(m_backgrounds, state, nullptr);
}

void Button::setContentEdgeInsets(EdgeInsets insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets)
{
    m_titleInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets)
{
    m_imageInsets = insets;
    setNeedsLayout();
}

void Button::stateDidChange()
{
    refresh();
    Control::stateDidChange();
}

// Copies the values of the current state into the parts. A text, text colour or image set directly
// on the label or image view therefore lasts until the next refresh, which overwrites it from the
// maps.
void Button::refresh()
{
    unsigned s = state();
    bool highlighted = (s & ControlStateHighlighted) != 0;
    auto background = backgroundImageForState(s);
    auto image = imageForState(s);
    m_backgroundView->setImage(background);
    m_imageView->setImage(image);
    // Without a picture of its own for the pressed state the normal one darkens.
    bool ownHighlightArt = m_images.count(ControlStateHighlighted) || m_backgrounds.count(ControlStateHighlighted);
    bool dim = highlighted && m_adjustsWhenHighlighted && !ownHighlightArt;
    m_backgroundView->setDimmed(dim);
    m_imageView->setDimmed(dim);
    m_titleLabel->setText(titleForState(s));
    m_titleLabel->setTextColor(titleColorForState(s));
    m_titleLabel->setEnabled(isEnabled());
    m_imageView->setAlpha(isEnabled() ? 1 : 0.5);
    setNeedsLayout();
}

// Centres the image and title as one group in the content area. With content from 0 to 200, an
// image 20 wide and a title 60 wide, the total is 80, so the image starts at 60 and the title at
// 80. The title gives way when space is short: its width is cut to what the image leaves, never
// below zero.
void Button::layoutSubviews()
{
    Rect b = bounds();
    m_backgroundView->setFrame(b);
    Rect content { b.x() + m_contentInsets.left, b.y() + m_contentInsets.top,
        b.width() - m_contentInsets.left - m_contentInsets.right,
        b.height() - m_contentInsets.top - m_contentInsets.bottom };
    Size imageSize = m_imageView->image() ? m_imageView->image()->size() : Size {};
    Size titleSize {};
    if (!m_titleLabel->text().empty()) {
        titleSize = m_titleLabel->font().sizeOfText(m_titleLabel->text());
        titleSize.width = std::min(titleSize.width, std::max(0.0, content.width() - imageSize.width));
    }
    double total = imageSize.width + titleSize.width;
    double x = std::round(content.midX() - total / 2);
    // Image and title insets move their part by the difference of opposite sides and leave its
    // size alone: left 10 and right 4 shift it 6 to the right.
    m_imageView->setFrame({ x + m_imageInsets.left - m_imageInsets.right,
        std::round(content.midY() - imageSize.height / 2) + m_imageInsets.top - m_imageInsets.bottom, imageSize.width,
        imageSize.height });
    // A title alone spans the content, centred in it: the same text where it fits, and room for
    // a text the screen draws larger than its font (the small phone's readable floor).
    if (imageSize.width <= 0 && m_titleLabel->textAlignment() == TextAlignment::Center) {
        m_titleLabel->setFrame({ content.x() + m_titleInsets.left - m_titleInsets.right,
            content.y() + m_titleInsets.top - m_titleInsets.bottom, content.width(), content.height() });
        return;
    }
    m_titleLabel->setFrame({ x + imageSize.width + m_titleInsets.left - m_titleInsets.right,
        content.y() + m_titleInsets.top - m_titleInsets.bottom, titleSize.width, content.height() });
}

// The given size is ignored. A background raises the image's share of the width just enough for
// the sum to reach its own width: background 100, title 60 and image 20 give max(20, 40) + 60 =
// 100. The content insets are added on top.
Size Button::sizeThatFits(Size) const
{
    Size imageSize = m_imageView->image() ? m_imageView->image()->size() : Size {};
    Size titleSize = m_titleLabel->text().empty() ? Size {} : m_titleLabel->font().sizeOfText(m_titleLabel->text());
    if (auto bg = m_backgroundView->image())
        imageSize = { std::max(imageSize.width, bg->size().width - titleSize.width),
            std::max(imageSize.height, bg->size().height) };
    return { imageSize.width + titleSize.width + m_contentInsets.left + m_contentInsets.right,
        std::max(imageSize.height, titleSize.height) + m_contentInsets.top + m_contentInsets.bottom };
}

void Button::draw(GraphicsContext& ctx, const Rect& rect)
{
    // A background image replaces the drawn shape. The half point inset keeps the one point wide
    // outline, which is centred on its path, inside the rectangle.
    if (m_type != ButtonType::RoundedRect || m_backgroundView->image())
        return;
    Path shape;
    shape.addRoundedRect(rect.insetBy(0.5, 0.5), 9);
    ctx.setFillColor(isHighlighted() ? Color::rgba(0.2, 0.4, 0.9) : Color::whiteColor());
    ctx.fillPath(shape);
    ctx.setStrokeColor(Color::rgba(0.45, 0.5, 0.6));
    ctx.setLineWidth(1);
    ctx.strokePath(shape);
}

} // namespace tessaly
