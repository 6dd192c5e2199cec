#pragma once

#include "audio/SoundNames.h"
#include "foundation/RunLoop.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/vo/GameRulesVO.h"
#include "shell/SharedNames.h"
#include "shell/popups/GenericPopUpDelegate.h"
#include "shell/popups/SentToInventory.h"
#include "store/IDailyBonusPostHost.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class GenericPopUp;
class ImageView;
class Label;
class View;
class ViewManager;

// One day of the daily-bonus strip: its amount, title and icons, the collect button with its
// blinking highlight, the collect call, the collected popup and its wall post. The strip's
// controller dresses the tile; the tile's view is tagged with its day (1 to 5).
class DailyBonusTile : public LayoutOwner,
                       public ActionManagerDelegate,
                       public GenericPopUpDelegate,
                       public std::enable_shared_from_this<DailyBonusTile> {
public:
    static constexpr const char* kLayoutName = "DailyBonusTile";
    static constexpr const char* kPanelName = "DailyBonusTile";
    static constexpr const char* kTextClass = "NewspaperPopup";
    static constexpr int kActionId = 2002;
    static constexpr int kOverlayTag = 2002;
    static constexpr int kMysteryDay = 5;
    static constexpr double kBlinkInterval = 0.3;
    static constexpr const char* kCollectSound = "Collect";
    static constexpr const char* kCoinsImage = "coins.png";
    static constexpr const char* kAnalyticsContext = "DailyBonus";
    static constexpr int kInviteTab = 4;

    // A tile over its layout (the data is not read); none, traced, without the layout. Its overlay,
    // popups and sounds go through the view manager of the newspaper it stands in.
    static std::shared_ptr<DailyBonusTile> initWithData(const Value& data, std::weak_ptr<ViewManager> views);
    ~DailyBonusTile() override;

    // The day this tile shows (its view's tag), 0 before it is placed.
    int day() const;

    // ---- Collecting
    void collectionButtonPress();
    void loadDailyBonus(int day);
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    // Claimed: the overlay goes and the button comes back for another try.
    bool executionFailedWithActionId(int actionId, const Value& object) override;
    // Completed look: "completed", the amount, the check and the day's icon, no button.
    void setStatusTOColleted();

    // ---- The collected popup and sharing
    void showDailyBonusCollectedPopUp();
    void onButtonClick(Control* sender, int buttonId, GenericPopUp& popup) override;
    IDailyBonusPostHost::Post getPostInfo() const;
    void sendViralPost(IDailyBonusPostHost::Post post);
    void loginToFacebook();

    // ---- The blinking highlight over the button
    void startButtonAni();
    void stopButtonAni();
    void changeFrame2Visibility();
    bool isBlinking() const { return m_blinkTimer != nullptr; }

    std::shared_ptr<View> view;
    std::shared_ptr<Button> getBonusButton;
    std::shared_ptr<ImageView> checkIcon, silverIcon, giftIcon, frame2Btn;
    std::shared_ptr<Label> dayText, bonusText, bonusTitleText;
    int dailyBonusDayType = 0;
    // The amount as the tile shows it (digits grouped).
    std::string amountText;

private:
    DailyBonusTile();
    void removeOverlay();
    void closeCollectedPopup(GenericPopUp& popup);
    void applyDecorationDay(const Value& data);
    void playSound(const char* sound) const;

    std::weak_ptr<ViewManager> m_views;
    TimerRef m_blinkTimer;
};

} // namespace tessaly
