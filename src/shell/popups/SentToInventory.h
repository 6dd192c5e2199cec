#pragma once

#include "shell/BasePanel.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class DecorationVO;
class ImageView;
class Label;

// Confirms that a bought or won decoration went to the inventory.
class SentToInventory : public BasePanel {
public:
    static constexpr const char* kClassName = "SentToInventory";
    static constexpr const char* kItemStorageSound = "ItemStorage";
    static constexpr const char* kButtonClickYesSound = "ButtonClickYes";
    // A building's picture: "Buildings/<name>/thumb.png".
    static constexpr const char* kBuildingsFolder = "Buildings/";
    static constexpr const char* kThumbFile = "/thumb.png";

    SentToInventory();
    bool initWithDict(const Value& data) override;
    void viewDidLoad() override;

    // Title and message for a decoration's name: the daily-bonus wording or the featured-item one.
    static std::pair<std::string, std::string> wordingFor(bool isDailyBonus, const std::string& itemName);
    // The decoration's display name from the decoration texts.
    static std::string itemName(const DecorationVO& decoration);

    void okButtonClicked();
    void closeButtonClicked();
    void loadImages();

    std::shared_ptr<ImageView> decorationThumbnail;
    std::shared_ptr<Label> messageText, tileText;
    std::shared_ptr<Button> buttonClose, buttonOk;
    std::shared_ptr<DecorationVO> decoration;
};

} // namespace tessaly
