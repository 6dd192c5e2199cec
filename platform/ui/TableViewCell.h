#pragma once

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace tessaly {

// One row of a table: a content view (where rows put their own views), an optional text label
// and image, a background, and a reuse identifier under which the table keeps it for reuse once
// it scrolls out of sight.
class TableViewCell : public View {
public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class SelectionStyle { None, Blue, Gray };

    explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    // For cells made by a layout.
    void setReuseIdentifier(std::string id) { m_reuseIdentifier = std::move(id); }
    View& contentView() { return *m_contentView; }
    const std::shared_ptr<View>& contentViewShared() const { return m_contentView; }
    // Made on first use, inside the content view.
    Label& textLabel();
    ImageView& imageView();
    bool hasTextLabel() const { return m_textLabel != nullptr; }

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    double indentationWidth() const { return m_indentationWidth; }
    void setIndentationWidth(double width) { m_indentationWidth = width; }
    int indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int level) { m_indentationLevel = level; }

    // Called when the table hands the cell out again; rows reset their contents here.
    virtual void prepareForReuse();
    void layoutSubviews() override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;

private:
    Style m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<View> m_backgroundView;
    SelectionStyle m_selectionStyle = SelectionStyle::Blue;
    bool m_selected = false;
    bool m_highlighted = false;
    double m_indentationWidth = 10;
    int m_indentationLevel = 0;
};

} // namespace tessaly
