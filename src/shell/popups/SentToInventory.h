#pragma once

#include "audio/SoundNames.h"
#include "server/modelInterface/GameModel.h"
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
