#pragma once

#include "audio/SoundNames.h"
#include "foundation/NotificationCenter.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class Button;
class GiftViewController;
class ImageView;
class InviteViewController;
class Label;
class LeaderBoardViewController;
class MessageViewController;
class NeighborViewController;
class View;

// The social hub of the garden: a full-screen popup with five tabs (messages, neighbours,
// invite, gifts, leaderboard), each named by one bit of a mask. The open tab's screen is made on
// every change of tab and let go on the next one, so a screen never outlives its tab. The
// messages tab reloads the inbox from the server each time it opens; closing asks for the inbox
// again when answers went out while the popup was open, keeps the bottom bar's count current and,
// the first time in a run, offers energy to a player short of it.
class SocialPopUp : public BasePanel, public ActionManagerDelegate {
public:
    static constexpr const char* kClassName = names::kSocialPopUp;
    static constexpr const char* kTextPanel = kClassName;
    static constexpr const char* kBackgroundImage = "template_bg.png";
    static constexpr const char* kMessageLayout = "MessageView";
    static constexpr const char* kNeighborLayout = "NeighborView";
    static constexpr const char* kIndexKey = "index";
    static constexpr const char* kClosePopupKey = "closePopup";
    static constexpr const char* kActionIdKey = "actionId";
    static constexpr int kNoTab = 0;
    static constexpr int kMessagesTab = 1;
    static constexpr int kNeighboursTab = 2;
    static constexpr int kInviteTab = 4;
    static constexpr int kGiftsTab = 8;
    static constexpr int kLeaderboardTab = 16;
    static constexpr int kInboxReloadId = 2133;
    static constexpr int kIsoArrowTag = 90001;
    static constexpr int kQuestArrowTag = 90002;
    static constexpr int kQuestArrowDirection = 2;
    static constexpr int kQuestArrowRepeats = 4;
    static constexpr const char* kQuestArrowImage = "quest_arrow.png";
    static constexpr double kCurlDuration = 1.0;
    // The width the popup and most of its tab screens are laid out in.
    static constexpr double kLayoutWidth = 1024;
    // Below this energy the first closing of a run offers energy.
    static constexpr int kEnoughEnergy = 10;

    // One tab of the mask.
    struct Tab {
        int bit;
        const char* titleKey;
        const char* page;
    };
    static const std::vector<Tab>& tabs();

    SocialPopUp();
    ~SocialPopUp() override;

    bool init() override;
    bool initWithDict(const Value& data) override;

    // Shows the tabs named by the mask (the last named one's title), making their screens anew.
    void setHighlight(int mask);
    void messageButtonPressed() { setHighlight(kMessagesTab); }
    void neighboursButtonPressed();
    void inviteButtonPressed() { setHighlight(kInviteTab); }
    void giftButtonPressed() { setHighlight(kGiftsTab); }
    void leaderBoardButtonPressed() { setHighlight(kLeaderboardTab); }
    void doneButtonPressed();
    void closeSocialPopup();
    void releaseViewControllers();
    // "UPDATE_SOCIAL_DATA": `userInfo` is null when the notification carried none.
    void refreashSocialPopupWithData(const Value& userInfo);
    void facebookLoginComplete();
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    void touchesBegan(const TouchList& touches) override;

    // The tabs highlighted now, as a mask.
    int highlightedMask() const;
    const std::string& tabTitle() const;

    // The quest that points the player at the neighbours tab asks for the arrow here; the next
    // opening shows it and clears the request.
    static void setShowNeighborTabArrow(bool show);
    static bool showNeighborTabArrow();

    std::shared_ptr<Button> doneButton, messageTabButton, neighbourTabButton, inviteTabButton, giftTabButton,
        leaderBoardTabButton;
    std::shared_ptr<View> topBar, bottomBar, MessageBase, NieghbourBase, InviteBase, GiftBase, LeaderBoardBase;
    std::shared_ptr<ImageView> imageView, btnMessageBase, btnNeighbourBase, btnInvitesBase, btnGiftBase,
        btnLeaderBoardBase;
    std::shared_ptr<Label> socialTabName;

    std::shared_ptr<MessageViewController> messageViewController;
    std::shared_ptr<NeighborViewController> neighborViewController;
    std::shared_ptr<InviteViewController> inviteViewController;
    std::shared_ptr<GiftViewController> giftViewController;
    std::shared_ptr<LeaderBoardViewController> leaderBoardController;
    bool closePopup = false;

private:
    void viewDidLoad() override;
    void viewDidUnload() override;
    ImageView* backgroundOf(int bit) const;
    // How far the tabs move right on a screen wider than the layout: half of what it has beyond it.
    double tabsOffset();
    void openTab(int bit);
    void showQuestArrow();
    void stopObserving();

    std::vector<ObserverToken> m_observers;
};

} // namespace tessaly
