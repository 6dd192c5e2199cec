/*
 * Builds the smaller rows of the neighbours list and carries out their button presses. Each
 * controller's constructor registers its outlets and actions by name, SocialControllerCell::make
 * loads the layout against those names and calls didLoad for the fixed texts, and the set...VO
 * methods then fill in one person's data. That order matters, because the setters write straight
 * to labels and buttons that exist only once the layout is loaded. Presses end in SocialManager or
 * in a popup found through a weakly held view manager, so a row copes when the popup or the
 * manager is gone.
 */
#include "social/SocialCellRows.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "social/CommunityUserVO.h"
#include "social/FriendModel.h"
#include "social/NeighborVO.h"
#include "social/PendingUserVO.h"
#include "social/SocialCellView.h"
#include "social/SocialManager.h"
#include "social/SocialPopUp.h"
#include "social/SocialUser.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

namespace tessaly {

namespace {

// Panel whose numbered texts the rows share; rowText is called with keys 2 to 5 below.
constexpr const char* kRowTextPanel = "NeighborView";

std::string rowText(int key)
{
    return BasePanel::panelText(key, kRowTextPanel);
}

// Missing experience counts as "0", and without a game model the level is 1. The result is a label
// text, a space and the number, so level 7 ends in " 7".
std::string rowLevel(ServerSession& server, const std::optional<std::string>& xp)
{
    auto game = server.model<GameModel>();
    const int level = game ? game->calculateLevelWithXp(intValue(xp.value_or("0"))) : 1;
    return BasePanel::panelText(1, "SocialCellView") + " " + std::to_string(level);
}

// The name label is optional: both callers pass null and write the garden name into their own
// label. Without a user or a container nothing is loaded and the row keeps the picture it had.
void showRowPicture(const std::shared_ptr<BaseUserVO>& user, const std::shared_ptr<View>& container,
    const std::shared_ptr<Label>& nameLabel)
{
    if (!user || !container)
        return;
    auto person = SocialUser::initWithBaseUser(user);
    person->getProfilePicture(container);
    if (nameLabel)
        person->getProfileName(nameLabel);
}

} // namespace

std::shared_ptr<SocialPopUp> SocialRowController::socialPopUp() const
{
    // Null comes back in three cases: the view manager is gone, the popup is not open, or the open
    // one is of another type. Callers therefore test the result before each use.
    auto views = m_views.lock();
    return views ? std::dynamic_pointer_cast<SocialPopUp>(views->getPopupIfOpen(SocialPopUp::kClassName)) : nullptr;
}

void SocialRowController::visitGarden(const std::string& uid, const std::string& gardenName, int source)
{
    // Closing the popup may release the list and this row with it, so after this point only the
    // parameters are used, no members. Callers pass strings of their own rather than references
    // into the record.
    if (auto popup = socialPopUp())
        popup->close();
    SocialManager::sharedInstance()->visitFriendGardenwithId(uid, gardenName, source);
}

std::shared_ptr<SocialControllerCell> SocialControllerCell::make(
    const std::string& layoutName, std::shared_ptr<SocialRowController> controller)
{
    // The controller is the layout's owner, so its outlets are filled during this call.
    auto views = LayoutLoader::load(layoutName, *controller);
    // Two failures end here: the load itself failed, which logs its error, or it succeeded with no
    // views, which logs "empty".
    if (!views || views->empty()) {
        TRACE_LINE(kTraceErr, "the row layout {} did not load: {}", layoutName, views ? "empty" : views.error());
        return nullptr;
    }
    // The layout name doubles as the reuse identifier, so rows of one kind share an identifier.
    auto cell = std::make_shared<SocialControllerCell>(layoutName);
    // Only the first top-level view is used, and its size becomes the size of the cell.
    const auto& content = views->front();
    cell->setFrame({ 0, 0, content->frame().size.width, content->frame().size.height });
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(SelectionStyle::None);
    cell->contentView().addSubview(content);
    controller->cell = content;
    controller->didLoad();
    // The move comes last because the lines above still use the pointer. From here the cell keeps
    // the controller alive, which the button handlers need since they capture a bare this.
    cell->controller = std::move(controller);
    return cell;
}

// ---- The player's own garden

SocialCellVisitGardenController::SocialCellVisitGardenController(std::weak_ptr<ViewManager> views)
    : SocialRowController(std::move(views))
{
    // These names must match the layout's, as didLoad and the setter use the pointers without a
    // null check.
    outlet("imageView", imageView);
    outlet("name", name);
    outlet("levelName", levelName);
    outlet("thisIsYou", thisIsYou);
    outlet("visitButton", visitButton);
    action("onVisitButtonPressed:", [this](Control&) { onVisitButtonPressed(); });
}

void SocialCellVisitGardenController::didLoad()
{
    thisIsYou->setText(rowText(2));
    visitButton->setTitle(SocialCellView::cellText(1));
}

void SocialCellVisitGardenController::setNeighborVO(std::shared_ptr<NeighborVO> neighbour)
{
    // A null record is stored too, but the row's earlier texts stay; the button handler then does
    // nothing.
    neighborVO = std::move(neighbour);
    if (!neighborVO)
        return;
    // A garden without a name shows the player's first name instead.
    name->setText(neighborVO->garden_name.value_or(neighborVO->firstName));
    levelName->setText(rowLevel(ViewManager::serverOf(m_views), neighborVO->xp));
    showRowPicture(neighborVO, imageView, nullptr);
    // The player's own garden is no visit from home; from a neighbour's garden the button goes home.
    auto friends = FriendModel::sharedInstance();
    // Without a friend model the button is hidden as well, the same as at home.
    visitButton->setHidden(!friends || friends->gardenOwnershipState() == FriendModel::kOwnGarden);
}

void SocialCellVisitGardenController::onVisitButtonPressed()
{
    // Holds the controller until the handler returns, since closing the popup can drop the cell
    // that owns it. The other handlers do the same.
    auto keep = shared_from_this();
    if (!neighborVO)
        return;
    auto user = ViewManager::serverOf(m_views).user();
    // A record without a user id is not taken for the player's own and falls through to the
    // ordinary visit.
    if (user && neighborVO->userId && neighborVO->userId == user->userId()) {
        // The server keeps no neighbour's garden under the player's own id: the way home is the
        // bottom bar's.
        auto friends = FriendModel::sharedInstance();
        // The press repeats the test made when the row was filled, because the player may have
        // changed gardens since.
        if (!friends || friends->gardenOwnershipState() == FriendModel::kOwnGarden)
            return;
        if (auto popup = socialPopUp())
            popup->close();
        SocialManager::sharedInstance()->handleEvents(nullptr);
        return;
    }
    visitGarden(neighborVO->userId.value_or(""), neighborVO->garden_name.value_or(""), kVisitSource);
}

// ---- The invite row

SocialInviteCellController::SocialInviteCellController(std::weak_ptr<ViewManager> views)
    : SocialRowController(std::move(views))
{
    outlet("inviteButton", inviteButton);
    outlet("inviteMoreFriends", inviteMoreFriends);
    action("onInviteButtonPressed:", [this](Control&) { onInviteButtonPressed(); });
}

void SocialInviteCellController::didLoad()
{
    inviteMoreFriends->setText(rowText(3));
    inviteButton->setTitle(BasePanel::panelText(4, SocialPopUp::kTextPanel));
}

void SocialInviteCellController::onInviteButtonPressed()
{
    auto keep = shared_from_this();
    // The popup does the work, so a press without an open popup has no effect.
    if (auto popup = socialPopUp())
        popup->inviteButtonPressed();
}

// ---- A community player

SocialCommunityCellController::SocialCommunityCellController(std::weak_ptr<ViewManager> views)
    : SocialRowController(std::move(views))
{
    outlet("imageView", imageView);
    outlet("gardenName", gardenName);
    outlet("levelNumber", levelNumber);
    outlet("requestButton", requestButton);
    outlet("visitButton", visitButton);
    action("onRequestButtonPressed:", [this](Control&) { onRequestButtonPressed(); });
    action("onVisitButtonPressed:", [this](Control&) { onVisitButtonPressed(); });
}

void SocialCommunityCellController::didLoad()
{
    requestButton->setTitle(rowText(5));
    visitButton->setTitle(SocialCellView::cellText(1));
}

void SocialCommunityCellController::setCommunityUserVO(std::shared_ptr<CommunityUserVO> user)
{
    communityUserVO = std::move(user);
    requestButton->setHidden(false); // a reused row shows its button again
    if (!communityUserVO)
        return;
    // The garden name comes first, then the play ID, then an empty text.
    gardenName->setText(communityUserVO->garden_name.value_or(communityUserVO->playId.value_or("")));
    levelNumber->setText(rowLevel(ViewManager::serverOf(m_views), communityUserVO->xp));
    showRowPicture(communityUserVO, imageView, nullptr);
}

Value SocialCommunityCellController::confirmationData() const
{
    // Each text falls back on its own, so one missing key puts only that one into English.
    auto text = [](const char* key, const char* wording) {
        return UITextManager::getPanelTextByKey(key, kTextPanel).value_or(wording);
    };
    // With play ID K7, "invite [Play Id]?" becomes "invite K7?"; without a record or play ID the
    // marker is replaced by nothing.
    const std::string playId = communityUserVO ? communityUserVO->playId.value_or("") : std::string();
    return Value::dictionary({ { GenericPopUp::kStyleKey, Value::integer(GenericPopUp::kPopUpYesNo) },
        { GenericPopUp::kTitleKey, text("1", "Send Request?") },
        { GenericPopUp::kMessageKey,
            replaceAll(text("2", "Do you really to invite [Play Id]?"), kPlayIdMarker, playId) },
        { "LeftButtonText", text("3", "No") }, { "RightButtonText", text("4", "Yes, send") } });
}

void SocialCommunityCellController::onRequestButtonPressed()
{
    auto keep = shared_from_this();
    if (SocialManager::sharedInstance()->isFacebookConnected) {
        requestButton->setHidden(true);
        return;
    }
    requestButton->setHidden(false);
    auto views = m_views.lock();
    if (!views)
        return;
    auto popup = std::dynamic_pointer_cast<GenericPopUp>(
        views->showPopup(GenericPopUp::kClassName, views->popupLayer().get(), confirmationData()));
    // shared_from_this gives the row base type, which is no popup delegate, so the pointer is cast
    // down to this class first. The answer then arrives in onButtonClick.
    if (popup)
        popup->setDelegate(std::dynamic_pointer_cast<SocialCommunityCellController>(keep));
}

void SocialCommunityCellController::onButtonClick(Control*, int buttonId, GenericPopUp& popup)
{
    auto keep = shared_from_this();
    // The right button is the "Yes" of confirmationData and the only one that sends a request. The
    // left one just closes, and another id leaves the popup open.
    if (buttonId == kRightButtonId) {
        popup.close();
        if (communityUserVO)
            SocialManager::sharedInstance()->sendFriendRequest(
                Value(communityUserVO->userId.value_or("")), SocialManager::kCommunityRequestKind);
    } else if (buttonId == kLeftButtonId) {
        popup.close();
    }
}

void SocialCommunityCellController::onVisitButtonPressed()
{
    auto keep = shared_from_this();
    if (!communityUserVO)
        return;
    visitGarden(communityUserVO->userId.value_or(""), communityUserVO->garden_name.value_or(""), kVisitSource);
}

// ---- A neighbour request received

SocialNeighbourRequestCellController::SocialNeighbourRequestCellController(std::weak_ptr<ViewManager> views)
    : SocialRowController(std::move(views))
{
    outlet("gardenName", gardenName);
    outlet("neighbourRequest", neighbourRequest);
    outlet("acceptButton", acceptButton);
    outlet("visitButton", visitButton);
    outlet("declineButton", declineButton);
    action("onAcceptButtonPressed:", [this](Control&) { onAcceptButtonPressed(); });
    action("onDeclineButtonPressed:", [this](Control&) { onDeclineButtonPressed(); });
    action("onVisitButtonPressed:", [this](Control&) { onVisitButtonPressed(); });
}

void SocialNeighbourRequestCellController::didLoad()
{
    neighbourRequest->setText(rowText(4));
    acceptButton->setTitle(SocialCellView::cellText(4));
    declineButton->setTitle(SocialCellView::cellText(5));
    visitButton->setTitle(SocialCellView::cellText(1));
}

void SocialNeighbourRequestCellController::setPendingUserVO(std::shared_ptr<PendingUserVO> user)
{
    pendingUserVO = std::move(user);
    // As in the community row, the play ID stands in for a missing garden name.
    if (pendingUserVO)
        gardenName->setText(pendingUserVO->garden_name.value_or(pendingUserVO->playId.value_or("")));
}

void SocialNeighbourRequestCellController::onAcceptButtonPressed()
{
    auto keep = shared_from_this();
    // The answer names the request, not the person: request 57 goes out as the text "57". The row
    // itself stays unchanged, here and on declining.
    if (pendingUserVO)
        SocialManager::sharedInstance()->acceptFriendRequest(std::to_string(pendingUserVO->requestId));
}

void SocialNeighbourRequestCellController::onDeclineButtonPressed()
{
    auto keep = shared_from_this();
    if (pendingUserVO)
        SocialManager::sharedInstance()->ignoreFriendRequest(std::to_string(pendingUserVO->requestId));
}

void SocialNeighbourRequestCellController::onVisitButtonPressed()
{
    auto keep = shared_from_this();
    if (!pendingUserVO)
        return;
    // Visiting sends no answer, so the request can still be accepted or declined afterwards.
    visitGarden(pendingUserVO->userId.value_or(""), pendingUserVO->garden_name.value_or(""), kVisitSource);
}

} // namespace tessaly
