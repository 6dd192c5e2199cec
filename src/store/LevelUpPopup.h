#pragma once

#include "audio/SoundNames.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "store/ILevelUpHost.h"

#include <array>
#include <memory>
#include <string>

namespace tessaly {

class Button;
class ImageView;
class Label;
class View;

// The congratulation on a new level: the level, the silver and gold it grants, up to four shop
// items of this level and three of the next, and a post for friends (the microblog in "zh_cn/",
// the first social network elsewhere). Queued by the player model on a level rise outside the
// tutorial and by the tutorial's step 15, with {"levelDef": the level's row}; in the tutorial it
// offers only the close button, and closing it tells the tutorial that step 15 is done.
class LevelUpPopup : public BasePanel {
public:
    static constexpr const char* kClassName = UserModel::kLevelUpPopup;
    static constexpr const char* kLayoutName = "LevelUpPopUp";
    static constexpr const char* kPanel = "LevelUpPopUp";
    static constexpr const char* kLevelMark = "%level%";
    static constexpr const char* kOpenSound = "LevelComplete";
    static constexpr const char* kAnalyticsContext = "LevelUP";
    static constexpr int kTutorialStep = 15;
    static constexpr int kStepMode = 1;
    static constexpr int kInviteTab = 4;
    static constexpr int kThisLevelSlots = 4;
    static constexpr int kNextLevelSlots = 3;

    LevelUpPopup();

    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }
    void viewDidLoad() override;

    void loadLevelUpPopupImages();
    void shareButtonClicked();
    void closeButtonClicked();
    void sendTutorialStepNotification();
    void viralTellFriendsButtonPressed();
    void viralPreviewButtonPressed();
    ILevelUpHost::Post getPostInfo() const;
    void sendViralPost(ILevelUpHost::Post post);
    void loginToFacebook();

    // What the last picture fill found: items of this level and of the next, pictured or not.
    int unlockedCount() const { return m_unlockedCount; }
    int nextLevelCount() const { return m_nextLevelCount; }

    Value dataDict;
    std::string level;
    std::shared_ptr<Label> title, silver, gold, labelTellFriends, m_reward, m_purchase, m_next;
    std::shared_ptr<Button> shareButton, viralTellFriendsButton, viralPreviewButton, closeButton;
    std::shared_ptr<ImageView> unlockedItemFirst, unlockedItemSecond, unlockedItemThird, unlockedItemFourth;
    std::shared_ptr<View> unlockedItemFirstTile, unlockedItemSecondTile, unlockedItemThirdTile, unlockedItemFourthTile;
    std::shared_ptr<ImageView> nextLevelItemOne, nextLevelItemTwo, nextLevelItemThree;
    std::shared_ptr<View> nextLevelItemOneTile, nextLevelItemTwoTile, nextLevelItemThreeTile;

private:
    int m_unlockedCount = 0;
    int m_nextLevelCount = 0;
    // The level the popup announces (its row's); 0 without a row: the player's level then.
    int m_reachedLevel = 0;
};

} // namespace tessaly
