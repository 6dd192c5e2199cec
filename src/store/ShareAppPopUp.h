#pragma once

#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <array>
#include <memory>
#include <string>

namespace tessaly {

class Button;
class ImageView;
class Label;

// The share-app popup: up to six recommended applications of the bootstrap's list, each with its
// picture, title, description and a button that opens its store address. Slots without an
// application keep the layout's look.
class ShareAppPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = names::kShareAppPopUp;
    static constexpr const char* kLayoutName = kClassName;
    static constexpr int kSlots = 6;
    static constexpr double kLowerY = 90;
    static constexpr double kHeight = 600;

    ShareAppPopUp();

    // Loads the layout and fills the slots (the data is not read).
    bool initWithDict(const Value& data) override;
    // Loads the layout and places it under the top bar; the slots stay as laid out.
    bool init() override;
    void set_temp_obj(int index);
    void set_app_store_url(int index, const std::string& url);
    void ButtonClicked(Control& sender);
    void closeButtonClicked();
    // The address of a slot (0 to 5).
    const std::string& appUrl(int index) const { return m_appUrls[static_cast<std::size_t>(index)]; }
    int filledSlots() const { return m_filled; }

    std::array<std::shared_ptr<ImageView>, kSlots> m_imageview;
    std::array<std::shared_ptr<Label>, kSlots> m_title;
    std::array<std::shared_ptr<Label>, kSlots> m_des;
    std::array<std::shared_ptr<Button>, kSlots> m_btn;
    std::shared_ptr<ImageView> temp_iv;
    std::shared_ptr<Label> temp_title, temp_des;
    std::shared_ptr<Button> temp_btn;

private:
    bool loadPopup();
    void fillSlots();
    std::array<std::string, kSlots> m_appUrls;
    int m_filled = 0;
};

} // namespace tessaly
