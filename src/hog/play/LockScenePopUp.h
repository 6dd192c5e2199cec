#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/BasePanel.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class ImageView;
class Label;
class MissionVO;

// A scene the player's reputation does not reach yet: how much is missing and, with a gold
// price, the purchase.
class LockScenePopUp : public BasePanel, public ActionManagerDelegate {
public:
    static constexpr const char* kClassName = "LockScenePopUp";
    static constexpr const char* kLayoutName = "SceneLockPopup";
    static constexpr const char* kTexts = "LockedScenePopup";
    static constexpr int kOverlayTag = 100101;

    LockScenePopUp();

    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override;
    void setDataWithRep(int reputation, int gold, int mid);
    void loadImages();
    // Fills the body's placeholders: the reputation still missing (as it comes, zero or negative
    // when already reached) and the price.
    static std::string fillBody(std::string body, int reputation, int playerReputation, int gold);
    void buyButtonClicked();
    void closeButtonClicked() { close(); }
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    std::shared_ptr<MissionVO> mission;
    std::shared_ptr<ImageView> sceneThumbnail;
    std::shared_ptr<Label> tileText, sceneText, unlcokForLabel, cancelLabel;
    std::shared_ptr<Button> buttonBuy, buttonCancle, buttonOk, buttonClose;
};

} // namespace tessaly
