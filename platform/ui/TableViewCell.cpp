/*
 * Builds a table row out of layered views and paints its selection colour. Label and image are
 * created inside the content view when first asked for, and the background goes behind the content
 * view. Changes to the parts request a layout, which places image and label from left to right;
 * changes of selected or highlighted state request a redraw instead.
 */
#include "ui/TableViewCell.h"

#include "ui/GraphicsContext.h"

namespace tessaly {

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect { 0, 0, 320, 44 })
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(std::make_shared<View>(Rect { 0, 0, 320, 44 }))
{
    m_contentView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_contentView);
}

Label& TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = std::make_shared<Label>();
        m_textLabel->setFont(Font::boldSystem(20));
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return *m_textLabel;
}

ImageView& TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        // Index 0 puts the image behind the label, whichever of the two was made first.
        m_contentView->insertSubview(m_imageView, 0);
        setNeedsLayout();
    }
    return *m_imageView;
}

void TableViewCell::setSelected(bool selected, bool)
{
    // An unchanged state returns early and costs no redraw.
    if (m_selected == selected)
        return;
    m_selected = selected;
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    // Index 0 keeps the background behind the content view, which would otherwise be covered.
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

void TableViewCell::prepareForReuse()
{
    // Both setters are virtual, so a subclass that overrides them also sees the reset.
    setSelected(false);
    setHighlighted(false);
}

void TableViewCell::layoutSubviews()
{
    Rect b = bounds();
    m_contentView->setFrame(b);
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    double indent = m_indentationWidth * m_indentationLevel;
    // Runs from the left edge. At indentation level 1 and width 10, x starts at 20; a 30 wide
    // image moves it to 60, and in a 320 wide cell the label gets 320 - 60 - 10 = 250.
    double x = 10 + indent;
    if (m_imageView && m_imageView->image()) {
        Size s = m_imageView->image()->size();
        m_imageView->setFrame({ x, (b.height() - s.height) / 2, s.width, s.height });
        x += s.width + 10;
    }
    if (m_textLabel)
        m_textLabel->setFrame({ x, 0, std::max(0.0, b.width() - x - 10), b.height() });
}

void TableViewCell::draw(GraphicsContext& ctx, const Rect& rect)
{
    if ((m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None) {
        ctx.setFillColor(m_selectionStyle == SelectionStyle::Blue ? Color::rgba(0.02, 0.55, 0.96) : Color::lightGray());
        ctx.fillRect(rect);
    }
}

} // namespace tessaly
