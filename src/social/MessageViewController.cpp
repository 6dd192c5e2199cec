/*
 * Runs a screen of four inbox tables: neighbour requests, challenges, material requests and gifts.
 * The controller is the data source of all four and tells them apart by address; the rows are
 * counted in the shared FriendModel and drawn by SocialCellView. viewDidLoad checks the outlets
 * first, and m_loaded makes the row count and refreshTables do nothing when one it needs is
 * absent. The two buttons reopen the social popup on another tab.
 */
#include "social/MessageViewController.h"

#include "audio/SoundNames.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/vo/GameRulesVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/SocialCellView.h"
#include "social/SocialManager.h"
#include "social/SocialPopUp.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace tessaly {

namespace {

std::string messageText(int key)
{
    return BasePanel::panelText(key, MessageViewController::kTextPanel);
}

// Also false when there is no game model or it has no rules, and the materials panel is then
// hidden.
bool messageUpgradesEnabled(ServerSession& server)
{
    auto game = server.model<GameModel>();
    return game && game->gameRules && game->gameRules->isUpgradeBuildingEnabled;
}

void setMessagePanelHeight(View& view, double height)
{
    Rect frame = view.frame();
    frame.size.height = height;
    view.setFrame(frame);
}

void moveMessagePanelPart(View& view, Point origin)
{
    Rect frame = view.frame();
    frame.origin = origin;
    view.setFrame(frame);
}

// Does nothing once the view manager is gone. The sound depends on its hook being set, but the
// popup opens either way.
void reopenSocialPopUpOnTab(const std::weak_ptr<ViewManager>& manager, int tab)
{
    auto views = manager.lock();
    if (!views)
        return;
    if (views->hooks().playSound)
        views->hooks().playSound(sounds::kWindowOpen);
    views->showSocialPopup(Value::dictionary({ { SocialPopUp::kIndexKey, Value::integer(tab) } }));
}

} // namespace

MessageViewController::MessageViewController(std::weak_ptr<ViewManager> views)
    : ViewController(kLayoutName)
    , m_views(std::move(views))
{
    outlet("incomingInvitesTable", incomingInvitesTable);
    outlet("challengesTable", challengesTable);
    outlet("materialRequestsTable", materialRequestsTable);
    outlet("giftsTable", giftsTable);
    outlet("m_incoming", m_incoming);
    outlet("m_challage", m_challage);
    outlet("m_material", m_material);
    outlet("m_gift", m_gift);
    outlet("haveNoInvites", haveNoInvites);
    outlet("haveNoChallenges", haveNoChallenges);
    outlet("haveNoMaterialRequests", haveNoMaterialRequests);
    outlet("haveNoGifts", haveNoGifts);
    outlet("inviteButton", inviteButton);
    outlet("giftButton", giftButton);
    outlet("incomingInvitesView", incomingInvitesView);
    outlet("challengesView", challengesView);
    outlet("materialView", materialView);
    outlet("incomingInviteFooterLeft", incomingInviteFooterLeft);
    outlet("incomingInviteFooterRight", incomingInviteFooterRight);
    outlet("tableBackGroundLeft", tableBackGroundLeft);
    outlet("tableBackGroundRightTop", tableBackGroundRightTop);
    outlet("tableBackGroundRightBottom", tableBackGroundRightBottom);
    outlet("scrollView", scrollView);
    action("inviteButtonPressed:", [this](Control&) { inviteButtonPressed(); });
    action("giftButtonPressed:", [this](Control&) { giftButtonPressed(); });
}

MessageViewController::~MessageViewController() = default;

void MessageViewController::viewDidLoad()
{
    // A layout that failed to load leaves an empty screen (its error is on the console).
    m_loaded = loadStatus() && incomingInvitesTable && challengesTable && materialRequestsTable && giftsTable
        && m_incoming && m_challage && m_material && m_gift && haveNoInvites && haveNoChallenges
        && haveNoMaterialRequests && haveNoGifts && inviteButton && giftButton && incomingInvitesView && challengesView
        && materialView && incomingInviteFooterLeft && incomingInviteFooterRight && tableBackGroundLeft && scrollView;
    if (!m_loaded)
        return;
    auto self = std::dynamic_pointer_cast<MessageViewController>(shared_from_this());
    for (const auto& table : { incomingInvitesTable, challengesTable, materialRequestsTable, giftsTable }) {
        table->setAllowsSelection(false);
        table->setDataSource(self);
    }
    Rect frame = view()->frame();
    frame.origin = { 0, kTop };
    view()->setFrame(frame);
    const bool pad = ProgramSettings::isPadDevice();
    if (!pad)
        scrollView->setContentSize({ 2070, 570 });
    // With upgrades off the materials panel is hidden and the others are laid out anew. On a pad
    // the requests panel becomes 567 high, and its footers, empty message and button are moved to
    // suit. Elsewhere the challenges panel takes over the materials panel's frame, and the scroll
    // content shrinks from 2070 to 1582 wide, 488 less.
    if (!messageUpgradesEnabled(ViewManager::serverOf(m_views))) {
        materialView->setHidden(true);
        if (pad) {
            setMessagePanelHeight(*incomingInvitesView, 567);
            setMessagePanelHeight(*tableBackGroundLeft, 567);
            setMessagePanelHeight(*incomingInvitesTable, 524);
            moveMessagePanelPart(*incomingInviteFooterLeft, { 3, 528 });
            moveMessagePanelPart(*incomingInviteFooterRight, { 388, 528 });
            moveMessagePanelPart(*haveNoInvites, { 76, 236 });
            moveMessagePanelPart(*inviteButton, { 150, 294 });
            tableBackGroundLeft->setImage(Image::named(kUpgradesOffFrame));
        } else {
            challengesView->setFrame(materialView->frame());
            scrollView->setContentSize({ 1582, 570 });
        }
    }
    ViewManager::setCustomFontAndShadow(*view());
    setTexts();
}

void MessageViewController::viewDidUnload()
{
    m_incoming.reset();
    m_challage.reset();
    m_material.reset();
    m_gift.reset();
}

// Texts 1 to 9 run panel by panel: the heading, the empty message and, for requests, the button.
// Text 8 serves twice, as the gifts heading and as the title of the gift button.
void MessageViewController::setTexts()
{
    m_incoming->setText(messageText(1));
    haveNoInvites->setText(messageText(2));
    inviteButton->setTitle(messageText(3));
    m_challage->setText(messageText(4));
    haveNoChallenges->setText(messageText(5));
    m_material->setText(messageText(6));
    haveNoMaterialRequests->setText(messageText(7));
    m_gift->setText(messageText(8));
    haveNoGifts->setText(messageText(9));
    giftButton->setTitle(messageText(8));
}

// Compares addresses, so only the outlet objects themselves match. A table that is none of the
// four gives nullopt, which numberOfRowsInSection turns into 0 rows.
std::optional<MessageViewController::Panel> MessageViewController::panelOf(const TableView& table) const
{
    if (&table == incomingInvitesTable.get())
        return kRequests;
    if (&table == challengesTable.get())
        return kChallenges;
    if (&table == materialRequestsTable.get())
        return kMaterials;
    if (&table == giftsTable.get())
        return kGifts;
    return std::nullopt;
}

// The counts are taken from the model on each call and not kept, so a reload sees the lists as
// they are at that moment. The return after the switch covers a value outside the enum.
int MessageViewController::rowCount(Panel panel)
{
    auto friends = FriendModel::sharedInstance();
    switch (panel) {
    case kRequests: return int(friends->pendingUserRequestInboxVOList().size());
    case kChallenges: return int(friends->challengeList().size());
    case kMaterials: return int(friends->materialRequestList().size());
    case kGifts: return int(friends->giftsList().size());
    }
    return 0;
}

// Besides counting, this switches a panel between its table and its empty message. With 0 gifts
// the table is hidden and the message and gift button are shown; with 3 gifts it is the other way
// round. Visibility changes only when a table asks for its count, so a changed list needs a
// reload.
int MessageViewController::numberOfRowsInSection(TableView& table, int)
{
    auto panel = panelOf(table);
    if (!panel || !m_loaded)
        return 0;
    const int count = rowCount(*panel);
    const bool rows = count > 0;
    table.setHidden(!rows);
    switch (*panel) {
    case kRequests:
        inviteButton->setHidden(rows);
        haveNoInvites->setHidden(rows);
        break;
    case kGifts:
        haveNoGifts->setHidden(rows);
        giftButton->setHidden(rows);
        break;
    case kChallenges: haveNoChallenges->setHidden(rows); break;
    case kMaterials: haveNoMaterialRequests->setHidden(rows); break;
    }
    return count;
}

// One cell class serves all four panels. A new cell gets its table and fonts once, while hiding,
// configuring and filling are repeated for each row it is used for.
std::shared_ptr<TableViewCell> MessageViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<SocialCellView>(
        table.dequeueReusableCellWithIdentifier(SocialCellView::kReuseIdentifier));
    if (!cell) {
        cell = SocialCellView::create(m_views);
        // A plain cell stands in when no SocialCellView can be made, so the table still gets a
        // cell for the row. It carries the same reuse identifier, but if it is dequeued later the
        // cast above yields null and creation is tried again.
        if (!cell)
            return std::make_shared<TableViewCell>(TableViewCell::Style::Default, SocialCellView::kReuseIdentifier);
        cell->parent = std::dynamic_pointer_cast<TableView>(table.shared_from_this());
        ViewManager::setCustomFontAndShadow(*cell);
    }
    // A reused cell may still show the parts of its last row, so everything is hidden before the
    // panel's own configure call.
    cell->hideAllUIComponents();
    // An unknown table would be drawn as requests, though numberOfRowsInSection reports 0 rows for
    // it.
    switch (panelOf(table).value_or(kRequests)) {
    case kRequests:
        cell->cellType = SocialCellView::kNeighbourRequest;
        cell->configureIncomingInvitesUI();
        cell->setValueForIncomingInvitesAtRow(path.row);
        cell->messageState = SocialCellView::kNeighbourMessage;
        break;
    case kChallenges:
        cell->cellType = SocialCellView::kChallenge;
        cell->configureChallengesUI();
        cell->setValueForChallengesAtRow(path.row);
        cell->messageState = SocialCellView::kChallengeMessage;
        break;
    case kMaterials:
        cell->cellType = SocialCellView::kMaterialRequest;
        cell->configureMateriaGiftsUI();
        cell->setValueForMaterialGiftsAtRow(path.row);
        cell->messageState = SocialCellView::kMaterialMessage;
        break;
    case kGifts:
        cell->cellType = SocialCellView::kGift;
        cell->configureGiftsUI();
        cell->setValueForGiftsAtRow(path.row);
        cell->messageState = SocialCellView::kGiftMessage;
        break;
    }
    return cell;
}

// Reloads just the table whose list the action changed: kGiftAccepted, for one, touches the gifts
// table alone. An id not listed reloads all four, and without a complete layout the call does
// nothing.
void MessageViewController::refreshTables(int actionId)
{
    if (!m_loaded)
        return;
    switch (actionId) {
    case SocialManager::kNeighbourAccepted:
    case SocialManager::kNeighbourIgnored: incomingInvitesTable->reloadData(); break;
    // An accepted challenge leaves the challenges list.
    case SocialManager::kChallengeAccepted:
    case SocialManager::kChallengeIgnored: challengesTable->reloadData(); break;
    case SocialManager::kMaterialAnswered: materialRequestsTable->reloadData(); break;
    case SocialManager::kGiftAccepted: giftsTable->reloadData(); break;
    default:
        giftsTable->reloadData();
        challengesTable->reloadData();
        incomingInvitesTable->reloadData();
        materialRequestsTable->reloadData();
        break;
    }
}

// numberOfRowsInSection hides this button while there are requests to list, so it is offered with
// the empty message.
void MessageViewController::inviteButtonPressed()
{
    reopenSocialPopUpOnTab(m_views, SocialPopUp::kInviteTab);
}

void MessageViewController::giftButtonPressed()
{
    reopenSocialPopUpOnTab(m_views, SocialPopUp::kGiftsTab);
}

} // namespace tessaly
