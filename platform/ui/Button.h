#pragma once

#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <map>
#include <memory>
#include <string>

namespace tessaly {

enum class ButtonType { Custom = 0, RoundedRect = 1 };

// A control with a title, an image and a background image for each state (normal, highlighted,
// selected, disabled). A state without its own value shows the normal one. The parts are
// subviews: a background image view filling the button, then the image and the title side by
// side, centred.
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom);
    explicit Button(const Rect& frame, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> withType(ButtonType type) { return std::make_shared<Button>(type); }

    ButtonType buttonType() const { return m_type; }
    void setButtonType(ButtonType type);

    void setTitle(std::string title, unsigned state = ControlStateNormal);
    std::string titleForState(unsigned state) const;
    std::string currentTitle() const { return titleForState(state()); }
    void setTitleColor(const Color& color, unsigned state = ControlStateNormal);
    Color titleColorForState(unsigned state) const;
    void setImage(std::shared_ptr<Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<Image> imageForState(unsigned state) const;
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    void setBackgroundImage(std::shared_ptr<Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<Image> backgroundImageForState(unsigned state) const;
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }
    // The titles set for each state, for dumps.
    std::map<unsigned, std::string> titles() const { return m_titles; }

    Label& titleLabel() { return *m_titleLabel; }
    ImageView& imageView() { return *m_imageView; }

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(EdgeInsets insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(EdgeInsets insets);
    bool adjustsImageWhenHighlighted() const { return m_adjustsWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool on) { m_adjustsWhenHighlighted = on; }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;

protected:
    void stateDidChange() override;

private:
    template <class T> static T lookup(const std::map<unsigned, T>& values, unsigned state, T fallback);
    void refresh();

    ButtonType m_type;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, std::shared_ptr<Image>> m_images;
    std::map<unsigned, std::shared_ptr<Image>> m_backgrounds;
    std::shared_ptr<ImageView> m_backgroundView;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<Label> m_titleLabel;
    EdgeInsets m_contentInsets;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    bool m_adjustsWhenHighlighted = true;
};

} // namespace tessaly
