#pragma once

#include "audio/SoundNames.h"
#include "foundation/Value.h"
#include "shell/popups/GenericPopUpDelegate.h"
#include "ui/LayoutOwner.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class Button;
class ChallengeVO;
class ImageView;
class Label;
class NeighborVO;
class SocialPopUp;
class SocialUser;
class TableView;
class ServerSession;
class View;
class ViewManager;

// The one row of the social popup's lists: a neighbour, or a request of the inbox (neighbour
// request, gift, challenge, material request) with the buttons that answer it, visit the
// person's garden, send a gift or return a favour. The owning screen fills a row in three steps:
// hideAllUIComponents, a configure operation, then a fill operation. The request shown is not
// kept: it is read from the friend model's list of the row's kind at `rowIndex` each time, so a
// list that shrank leaves the row without one.
class SocialCellView : public TableViewCell, public LayoutOwner, public GenericPopUpDelegate {
public:
    static constexpr const char* kLayoutName = "SocialPopUpCell";
    static constexpr const char* kReuseIdentifier = "Cell";
    static constexpr const char* kTextPanel = "SocialPopUpCell";
    static constexpr const char* kLevelPanel = "SocialCellView";
    static constexpr const char* kGiftTilePanel = "GiftTile";
    static constexpr const char* kNoMatch = "No match found";
    static constexpr const char* kTrackContext = "neighbourlist";
    static constexpr double kPadAcceptX = 320;
    static constexpr double kPhoneAcceptX = 350;
    // Visit sources: from the messages tab, from anywhere else.
    static constexpr int kFromMessages = 1;
    static constexpr int kFromElsewhere = 2;

    enum CellType { kNeighbour = 0, kNeighbourRequest = 1, kGift = 2, kChallenge = 3, kMaterialRequest = 4 };
    enum MessageState { kNeighbourMessage = 1, kChallengeMessage = 2, kGiftMessage = 4, kMaterialMessage = 5 };

    // A row made from its layout, drawing on the list's view manager and reading its game; none
    // when the layout cannot be loaded.
    static std::shared_ptr<SocialCellView> create(std::weak_ptr<ViewManager> views);
    explicit SocialCellView(std::weak_ptr<ViewManager> views);
    ~SocialCellView() override;

    // ---- Filling
    void hideAllUIComponents();
    void configureIncomingInvitesUI();
    void configureChallengesUI();
    void configureGiftsUI();
    void configureMateriaGiftsUI();
    void configureNeighborUI(bool hideGift);
    void setValueForIncomingInvitesAtRow(int row);
    void setValueForGiftsAtRow(int row);
    void setValueForChallengesAtRow(int row);
    void setValueForMaterialGiftsAtRow(int row);
    void setNeighborData(const std::shared_ptr<NeighborVO>& neighbour);
    void setProfilePicAndUserName(const Value& user);
    void updateData(std::shared_ptr<ChallengeVO> challenge) { challengeVO = std::move(challenge); }
    // The request at rowIndex in the list of the row's kind; null when there is none.
    Value requestData() const;

    // ---- Actions
    void acceptButtonPressed();
    void denyButtonPressed();
    void visitNeighborButtonPressed();
    void giftButtonPressed();
    void returnFavorButtonPressed();
    void playNowButtonPressed();
    void declineButtonPressed();
    void onButtonClick(Control* sender, int buttonId, GenericPopUp& popup) override;

    std::shared_ptr<Label> userNameLabel, levelLabel, buildingNameLabel, scoreLabel, hintEnergyLabel, giftButtonLabel,
        visitButtonLabel, visitLabel, labelAccept, labelDeny;
    std::shared_ptr<Button> acceptButton, denyButton, visitButton, returnFavorButton, giftButton, visitNeighborButton,
        smallVisitButton;
    std::shared_ptr<ImageView> avatarImage, acceptImage, cancelImage;
    std::shared_ptr<View> userPhoto;

    int cellType = kNeighbour;
    int messageState = 0;
    int rowIndex = 0;
    std::weak_ptr<TableView> parent;
    std::shared_ptr<NeighborVO> nbrData;
    std::shared_ptr<ChallengeVO> challengeVO;
    std::shared_ptr<SocialUser> socialUser;

    // A panel text of the rows ("SocialPopUpCell").
    static std::string cellText(int key);
    // "%@" markers of the format filled in order.
    static std::string fill(const std::string& format, const std::vector<std::string>& values);
    // What the challenge confirmation is opened with.
    Value challengeParams() const;
    // The title of a received gift as its row shows it, in the words of the session's game; empty
    // when no list names it.
    static std::string giftTitle(ServerSession& server, const Value& request);

private:
    bool load();
    void hideAcceptDeny();
    // Writes the request's answer state into its list.
    void setInProgress(int state);
    void setLevelFromXp(const std::string& xp);
    ServerSession& server() const;
    // The social popup, when it is open on the row's view manager.
    std::shared_ptr<SocialPopUp> socialPopUp() const;
    void playSound(const char* sound) const;

    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
