/*
 * Declares a popup that needs no data of its own: init() goes through initWithDict with an empty
 * Value, so both ways in build the same panel.
 */
#pragma once

#include "shell/BasePanel.h"

#include <memory>

namespace tessaly {

class ImageView;
class Label;

// A fixed notice that a time-crystal chapter has ended.
class TimeCrystalExpiredPopup : public BasePanel {
public:
    static constexpr const char* kClassName = "TimeCrystalExpiredPopup";
    static constexpr const char* kLayoutName = kClassName;
    // The group both texts are looked up in, under "title" and "description".
    static constexpr const char* kTexts = "tcchapterexpiredpopup";

    TimeCrystalExpiredPopup();

    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override;
    void closeButtonPressed();

    std::shared_ptr<Label> lblHeaderText, lblDescription1Text;
    std::shared_ptr<ImageView> imgViewBanner;
};

} // namespace tessaly
