/*
 * Joins a panel to the action callbacks: BasePanel supplies the layout, and ActionManagerDelegate
 * the two execution overrides through which a purchase reports back. The mission field links the
 * two halves, since buying and completing both read it.
 */
#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <memory>

namespace tessaly {

class Button;
class ImageView;
class Label;
class MissionVO;

// A premium scene sold for gold: its description and the purchase.
class LockPremiumScenePopUp : public BasePanel, public ActionManagerDelegate {
public:
    static constexpr const char* kClassName = names::kLockPremiumScenePopUp;
    static constexpr const char* kLayoutName = "SceneLockPremiumPopup";
    static constexpr const char* kTexts = "LockedScenePopup";
    static constexpr const char* kSource = names::kPremiumSceneSource;
    // Passed to ScenePurchase::start and again to removeOverlay, so both calls must use the same
    // value.
    static constexpr int kOverlayTag = 100102;

    LockPremiumScenePopUp();

    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override;
    void setDataForMission(std::shared_ptr<MissionVO> mission);
    void buyButtonClicked();
    void closeButtonClicked() { close(); }
    void hidePopUp();
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    // Null until setDataForMission receives a record; a null argument there keeps the previous
    // one.
    std::shared_ptr<MissionVO> mission;
    std::shared_ptr<ImageView> sceneThumbnail;
    std::shared_ptr<Label> tileText, sceneText;
    std::shared_ptr<Button> buttonBuy, buttonCancle, buttonClose;
};

} // namespace tessaly
