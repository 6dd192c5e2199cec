// The rows of the social popup: what each kind of row shows in each answer state, the gift
// titles, the answers they send, visits, gifts and the smaller rows of the neighbours list.

#include "SocialPopUpFixture.h"
#include "server/modelInterface/GameModel.h"
#include "server/vo/DecorationVO.h"
#include "shell/popups/GenericPopUp.h"
#include "social/AllNeighborsView.h"
#include "social/CommunityUserVO.h"
#include "social/GiftViewController.h"
#include "social/MessageViewController.h"
#include "social/NeighborVO.h"
#include "social/NeighborViewController.h"
#include "social/PendingUserVO.h"
#include "social/SocialCellRows.h"
#include "social/SocialCellView.h"
#include "social/UserPool.h"
#include "social/network/KIV.h"
#include "social/network/KIVUser.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <gtest/gtest.h>

namespace tessaly::test {

namespace {

// The visible answer controls of a row: A/D accept/deny buttons, a/d their labels, V/v the visit
// button and label, R the return-favour button.
std::string shownControls(const SocialCellView& c)
{
    // The letters come out in the order of this list, whatever the layout, so accept and deny with
    // their labels read "AaDd". All seven controls have to exist in each kind of row; the kinds
    // differ in which of them are hidden.
    const std::pair<char, View*> controls[] = { { 'A', c.acceptButton.get() }, { 'a', c.labelAccept.get() },
        { 'D', c.denyButton.get() }, { 'd', c.labelDeny.get() }, { 'V', c.visitButton.get() },
        { 'v', c.visitLabel.get() }, { 'R', c.returnFavorButton.get() } };
    std::string out;
    for (const auto& [letter, view] : controls)
        if (!view->isHidden())
            out += letter;
    return out;
}

// The reload and layout make the table take up lists that were changed while the popup was open; a
// cell fetched earlier may be reused and should be fetched again.
std::shared_ptr<TableViewCell> tableRow(TableView& table, int row)
{
    table.reloadData();
    table.layoutSubviews();
    return table.cellForRowAtIndexPath(IndexPath::forRow(row));
}

} // namespace

// Rows are taken from the real popup instead of being built by hand. messageRow serves the four
// tables of the messages tab, whose cells are SocialCellView; controllerRow serves the neighbours
// tab's smaller rows, whose cell wraps a controller. Both give null when the cell or controller is
// of another type, and both leave the popup open.
class SocialCellTests : public SocialPopUpFixture {
protected:
    SocialCellTests() { game->setDecorationDictionary({}); }

    // The first row of a messages panel holding one request.
    std::shared_ptr<SocialCellView> messageRow(int cellType, Value request)
    {
        // All four lists are written on each call, with at most one filled, so a request of an
        // earlier case can't linger. cellType runs from 1 to 4: invites, gifts, challenges,
        // material requests.
        auto friends = FriendModel::sharedInstance();
        friends->setPendingUserRequestInboxVOList(
            cellType == 1 ? std::vector<Value> { request } : std::vector<Value> {});
        friends->setGiftsList(cellType == 2 ? std::vector<Value> { request } : std::vector<Value> {});
        friends->setChallengeList(cellType == 3 ? std::vector<Value> { request } : std::vector<Value> {});
        friends->setMaterialRequestList(cellType == 4 ? std::vector<Value> { request } : std::vector<Value> {});
        auto popup = openPopUp();
        // A popup that already has its messages panel is kept, so in a loop of cases the same
        // table is filled again. A fresh opening reloads the inbox, and that request is cleared so
        // that tests see just what a row sends.
        if (!popup || !popup->messageViewController) {
            popup = open(tab(1));
            started.clear(); // the tab's inbox reload
        }
        auto& screen = *popup->messageViewController;
        TableView* tables[] = { nullptr, screen.incomingInvitesTable.get(), screen.giftsTable.get(),
            screen.challengesTable.get(), screen.materialRequestsTable.get() };
        return std::dynamic_pointer_cast<SocialCellView>(tableRow(*tables[cellType], 0));
    }
    std::shared_ptr<NeighborViewController> neighbours()
    {
        auto popup = open(tab(2));
        return popup->neighborViewController;
    }
    // Position i in rows() is also the table's row number, so the first row of the wanted kind
    // leads to its cell. The tab is opened again for each call, which takes in lists set since and
    // brings back a popup that a visit has closed.
    template <class Controller> std::shared_ptr<Controller> controllerRow(NeighborViewController::RowKind kind)
    {
        auto screen = neighbours();
        const auto& rows = screen->rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind == kind) {
                auto cell = std::dynamic_pointer_cast<SocialControllerCell>(tableRow(*screen->neighborTable, int(i)));
                return cell ? std::dynamic_pointer_cast<Controller>(cell->controller) : nullptr;
            }
        return nullptr;
    }
    // One record carries the fields of all four kinds, so the same request can be put in any list.
    // The key is spelled inProgess here and where the row's state is read back.
    static Value withProgress(int id, int progress, bool canReturn = false)
    {
        return inboxRequest(id,
            Value::dictionary({ { "inProgess", progress }, { "canReturnFavor", canReturn }, { "gift_type", 3 },
                { "mission_title", "Tea House" }, { "mission_score", 1500 } }));
    }
};

// The state is the request's inProgess: 0 is unanswered, 1 is what a press leaves behind, and 2
// depends on the kind. An invite at 2 offers a visit and a gift a return favour if canReturnFavor
// is set, while challenges and material requests show the same as at 0.
TEST_F(SocialCellTests, EachRowShowsTheControlsOfItsAnswerState)
{
    struct Case {
        int cellType, progress;
        bool canReturn;
        const char* shown;
    };
    // Only invites and challenges offer a deny button. At 1 no control is left in any kind, so a
    // second press is not offered; { 2, 2, true } differs from the case above it just by canReturn
    // and gains the R.
    const Case cases[] = {
        { 1, 0, false, "AaDd" },
        { 1, 1, false, "" },
        { 1, 2, false, "Vv" },
        { 2, 0, false, "Aa" },
        { 2, 1, false, "" },
        { 2, 2, false, "" },
        { 2, 2, true, "R" },
        { 3, 0, false, "AaDd" },
        { 3, 1, false, "" },
        { 3, 2, false, "AaDd" },
        { 4, 0, false, "Aa" },
        { 4, 1, false, "" },
        { 4, 2, false, "Aa" },
    };
    for (const Case& c : cases) {
        auto row = messageRow(c.cellType, withProgress(1, c.progress, c.canReturn));
        ASSERT_TRUE(row);
        EXPECT_EQ(shownControls(*row), c.shown) << c.cellType << " " << c.progress << " " << c.canReturn;
        EXPECT_EQ(row->cellType, c.cellType);
    }
    // A reused row forgets what it showed, and a row past the end of its list keeps its picture.
    auto row = messageRow(1, withProgress(1, 0));
    EXPECT_EQ(row->userNameLabel->text(), "Garden1");
    EXPECT_EQ(row->levelLabel->text(), "SocialCellView.a1 1");
    // Index 5 is past the single request. The row then has null data, and the refill leaves the
    // labels alone instead of reading beyond the list.
    row->rowIndex = 5;
    EXPECT_TRUE(row->requestData().isNullish());
    row->setValueForIncomingInvitesAtRow(5);
    EXPECT_EQ(row->userNameLabel->text(), "Garden1");
}

// The gift type picks the list in which the gift ID is looked up: 1 the gift decorations, 3 the
// normal gifts, 5 the game's own decorations.
TEST_F(SocialCellTests, GiftTitlesComeFromTheListOfTheGiftTypeTheLastMatchWinning)
{
    auto friends = FriendModel::sharedInstance();
    // The same ID once as text and once as a number. Both match 7, and the search goes on after
    // Rose, so Tulip is the title shown.
    friends->setGiftDecorationsList({ Value::dictionary({ { "did", "7" }, { "title", "Rose" } }),
        Value::dictionary({ { "did", 7 }, { "title", "Tulip" } }) });
    // The null entry in front has to be passed over. In "Energy +5" the word gives way to the text
    // key GiftTile.a4, whereas "Bonus Energy", which does not begin with it, stays as sent.
    friends->setGiftNormalGiftsList({ Value(), Value::dictionary({ { "gift_id", 7 }, { "title", "Energy +5" } }),
        Value::dictionary({ { "gift_id", 8 }, { "title", "Bonus Energy" } }) });
    auto lamp = std::make_shared<DecorationVO>();
    lamp->did = "7";
    lamp->title = "Lamp";
    game->setDecorationDictionary({ lamp });
    struct Case {
        int giftType, giftId;
        const char* title;
    };
    const Case cases[] = {
        { 1, 7, "Tulip" },
        { 5, 7, "Lamp" },
        { 3, 7, "GiftTile.a4 +5" },
        { 3, 8, "Bonus Energy" },
    };
    for (const Case& c : cases) {
        auto row = messageRow(
            2, inboxRequest(1, Value::dictionary({ { "gift_type", c.giftType }, { "gift_id", c.giftId } })));
        EXPECT_EQ(row->hintEnergyLabel->text(), c.title) << c.giftType << " " << c.giftId;
    }
}

// Accept and ignore go out under an action ID of their kind, with the request's own ID as a
// parameter. A challenge's accept is absent from the cases because it needs the confirmation
// tested below.
TEST_F(SocialCellTests, AcceptingAndDenyingSendTheRowsKind)
{
    struct Case {
        int cellType;
        bool accept;
        const char* sent;
    };
    const Case cases[] = {
        { 1, true, "SocialRequestAccept 10010" },
        { 2, true, "SocialRequestAccept 10012" },
        { 4, true, "SocialRequestAccept 10015" },
        { 1, false, "SocialRequestIgnore 10013" },
        { 3, false, "SocialRequestIgnore 10014" },
        { 2, false, "" },
    };
    for (const Case& c : cases) {
        started.clear();
        auto row = messageRow(c.cellType, withProgress(41, 0));
        if (c.accept)
            row->acceptButtonPressed();
        else
            row->denyButtonPressed();
        // An empty sent stands for no request: denying a gift starts nothing, but the row is still
        // marked as answered below.
        EXPECT_EQ(startedNames(), c.sent[0] ? std::vector<std::string> { c.sent } : std::vector<std::string> {})
            << c.cellType;
        if (c.sent[0]) {
            EXPECT_EQ(stringValueOf(started[0].parameters["requestId"]), "41");
        }
        // The mark is written to the request as soon as the button is pressed, before an answer
        // has come, and a row in that state shows no controls.
        EXPECT_EQ(intValueOf(row->requestData()["inProgess"]), 1);
        EXPECT_EQ(shownControls(*row), "");
    }
}

// Pressing accept on a challenge only opens a popup; the request goes out from onButtonClick, and
// until then the row keeps its state.
TEST_F(SocialCellTests, AChallengeIsAcceptedOnlyThroughItsConfirmation)
{
    EXPECT_EQ(
        SocialCellView::fill("%@ 在「%@」中得了 %@ 分", { "Ann", "Tea", "1,500" }), "Ann 在「Tea」中得了 1,500 分");
    auto row = messageRow(3, withProgress(9, 0));
    EXPECT_EQ(row->scoreLabel->text(), "SocialPopUpCell.a7 1,500");
    const Value params = row->challengeParams();
    EXPECT_EQ(params,
        Value::dictionary({ { "message", "SocialPopUpCell.a9" }, { "title", "SocialPopUpCell.a8" },
            { "profile_index", 0 }, { "additional_text", "SocialPopUpCell.a10" } }));
    row->acceptButtonPressed();
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NE(popups[0].find("SocialPopUpCell.a9"), std::string::npos);
    auto confirmation = std::make_shared<GenericPopUp>();
    // These three leave the row unanswered with its controls showing, so the player can still
    // choose; 10002 below is the one that sends the accept.
    for (int button : { 10001, 10004, 10003 }) {
        row->onButtonClick(nullptr, button, *confirmation);
        EXPECT_TRUE(started.empty()) << button;
        EXPECT_EQ(shownControls(*row), "AaDd") << button;
    }
    row->onButtonClick(nullptr, 10002, *confirmation);
    EXPECT_EQ(startedNames(), (std::vector<std::string> { "SocialRequestAccept 10011" }));
    EXPECT_EQ(shownControls(*row), "");
}

// A visit closes the popup and leaves the destination in the manager: the user ID, the garden name
// and a number for where the visit began. Gifts and returned favours keep the popup, moving it to
// the gifts tab with one person picked.
TEST_F(SocialCellTests, VisitsGiftsAndReturnedFavoursLeaveThePopupForTheirPlace)
{
    // From the messages tab the way home comes back to it; from elsewhere to the neighbours tab.
    auto row = messageRow(1, withProgress(3, 2));
    row->visitNeighborButtonPressed();
    EXPECT_FALSE(openPopUp());
    EXPECT_EQ(manager()->visiting_neighbor, "20003");
    EXPECT_EQ(manager()->visiting_neighbor_gardenName, "Garden3");
    EXPECT_EQ(manager()->visiting_source, 1);

    auto neighbour = std::make_shared<NeighborVO>();
    neighbour->userId = "555";
    neighbour->garden_name = "Pond";
    neighbour->firstName = "Ann";
    FriendModel::sharedInstance()->setNeighborList({ neighbour });
    auto screen = neighbours();
    // Table row 1 holds the neighbour, though it is at 0 in the model's list, as the table has a
    // row before it.
    auto cell = std::dynamic_pointer_cast<SocialCellView>(tableRow(*screen->neighborTable, 1));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->giftButton->isHidden());
    cell->visitNeighborButtonPressed();
    EXPECT_EQ(manager()->visiting_neighbor, "555");
    EXPECT_EQ(manager()->visiting_source, 2);

    // A gift switches to the gifts tab with the neighbour picked.
    screen = neighbours();
    cell = std::dynamic_pointer_cast<SocialCellView>(tableRow(*screen->neighborTable, 1));
    notes.clear();
    cell->giftButtonPressed();
    auto popup = openPopUp();
    EXPECT_EQ(popup->highlightedMask(), SocialPopUp::kGiftsTab);
    EXPECT_EQ(count(AllNeighborsView::kSetSpecificUserSelected), 1);
    EXPECT_EQ(popup->giftViewController->allNeighborsView->getSelectedArray(), (std::vector<std::string> { "555" }));

    // Returning a favour takes the gift out of the inbox before anything is sent.
    started.clear();
    auto gift = messageRow(2,
        inboxRequest(8,
            Value::dictionary({ { "inProgess", 2 }, { "canReturnFavor", true },
                { "sender", Value::dictionary({ { "uid", "555" } }) } })));
    gift->returnFavorButtonPressed();
    // The gift leaves the local list at once, with no request started, so its entry is gone before
    // the return gift is sent.
    EXPECT_TRUE(FriendModel::sharedInstance()->giftsList().empty());
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(openPopUp()->highlightedMask(), SocialPopUp::kGiftsTab);
    EXPECT_EQ(
        openPopUp()->giftViewController->allNeighborsView->getSelectedArray(), (std::vector<std::string> { "555" }));
}

TEST_F(SocialCellTests, TheNeighboursTabListsThePlayerNeighboursRequestsCommunityAndInvite)
{
    auto neighbour = std::make_shared<NeighborVO>();
    neighbour->userId = "555";
    neighbour->sn_id = "fb555";
    neighbour->sn_type = "fbm";
    // Names come from the network user the pool knows.
    auto networkAnn = std::make_shared<KIVUser>();
    networkAnn->userID = "fb555";
    networkAnn->associatedProvider = KIV::kFacebook;
    networkAnn->firstName = "Ann";
    UserPool::sharedInstance()->addKIVUser(networkAnn);
    // The player's own entry. It is not listed as a neighbour, so the two entries of the list give
    // a single kNeighbourRow.
    auto self = std::make_shared<NeighborVO>();
    self->userId = "u1";
    auto pending = std::make_shared<PendingUserVO>();
    pending->userId = "601";
    pending->requestId = 77;
    pending->garden_name = "Moss";
    auto member = std::make_shared<CommunityUserVO>();
    member->userId = "30001";
    member->playId = "TS30001";
    member->garden_name = "Reed";
    auto friends = FriendModel::sharedInstance();
    friends->setNeighborList({ self, neighbour });
    friends->setInPendingUserList({ pending });
    friends->setCommunityList({ member });
    auto screen = neighbours();
    std::vector<int> kinds;
    for (const auto& row : screen->rows())
        kinds.push_back(row.kind);
    using N = NeighborViewController;
    EXPECT_EQ(kinds,
        (std::vector<int> { N::kOwnGardenRow, N::kNeighbourRow, N::kRequestRow, N::kCommunityRow, N::kInviteRow }));
    // "AN" finds the pool's Ann regardless of case, although the row has no first name of its own.
    // The empty text at the end lifts the filter.
    screen->updateSearchArray("AN");
    EXPECT_EQ(screen->shownNeighbours().size(), 1u);
    screen->updateSearchArray("bob");
    EXPECT_TRUE(screen->shownNeighbours().empty());
    screen->updateSearchArray("");

    // The own garden is no visit from home: its row hides the button and a press visits nothing.
    {
        auto own = controllerRow<SocialCellVisitGardenController>(N::kOwnGardenRow);
        ASSERT_TRUE(own);
        EXPECT_TRUE(own->visitButton->isHidden());
        own->onVisitButtonPressed();
        EXPECT_TRUE(manager()->visiting_neighbor.empty());
    }
    // Visits from the other smaller rows: requests with -1, the community with 4.
    struct Visit {
        N::RowKind kind;
        std::string uid;
        int source;
    };
    for (const Visit& v : { Visit { N::kRequestRow, "601", -1 }, Visit { N::kCommunityRow, "30001", 4 } }) {
        std::shared_ptr<SocialRowController> controller;
        if (v.kind == N::kRequestRow) {
            auto request = controllerRow<SocialNeighbourRequestCellController>(v.kind);
            controller = request;
            request->onVisitButtonPressed();
        } else {
            auto community = controllerRow<SocialCommunityCellController>(v.kind);
            controller = community;
            community->onVisitButtonPressed();
        }
        ASSERT_TRUE(controller) << v.uid;
        EXPECT_FALSE(openPopUp());
        EXPECT_EQ(manager()->visiting_neighbor, v.uid);
        EXPECT_EQ(manager()->visiting_source, v.source);
    }

    started.clear();
    // Both presses on the one controller send, and they carry the request's ID 77, not the user's
    // 601.
    auto request = controllerRow<SocialNeighbourRequestCellController>(N::kRequestRow);
    request->onAcceptButtonPressed();
    request->onDeclineButtonPressed();
    EXPECT_EQ(startedNames(), (std::vector<std::string> { "SocialRequestAccept 10004", "SocialRequestIgnore 10005" }));
    EXPECT_EQ(stringValueOf(started[0].parameters["requestId"]), "77");

    auto invite = controllerRow<SocialInviteCellController>(N::kInviteRow);
    invite->onInviteButtonPressed();
    EXPECT_EQ(openPopUp()->highlightedMask(), SocialPopUp::kInviteTab);
}

// The player confirms by play ID, but the request names the user ID: TS30001 is shown and 30001 is
// sent.
TEST_F(SocialCellTests, TheCommunityRowConfirmsWithThePlayIdBeforeAsking)
{
    auto member = std::make_shared<CommunityUserVO>();
    member->userId = "30001";
    member->playId = "TS30001";
    FriendModel::sharedInstance()->setCommunityList({ member });
    auto row = controllerRow<SocialCommunityCellController>(NeighborViewController::kCommunityRow);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->confirmationData(),
        Value::dictionary(
            { { "style", 3 }, { "title", "Send Request?" }, { "message", "Do you really to invite TS30001?" },
                { "LeftButtonText", "No" }, { "RightButtonText", "Yes, send" } }));
    started.clear();
    popups.clear();
    row->onRequestButtonPressed();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NE(popups[0].find("TS30001"), std::string::npos);
    auto confirmation = std::make_shared<GenericPopUp>();
    // Neither 10001 nor 10005 sends anything; as in the challenge row, it takes 10002 to start the
    // request.
    row->onButtonClick(nullptr, 10001, *confirmation);
    row->onButtonClick(nullptr, 10005, *confirmation);
    EXPECT_TRUE(started.empty());
    row->onButtonClick(nullptr, 10002, *confirmation);
    ASSERT_EQ(startedNames(), (std::vector<std::string> { "SocialRequestSend 10003" }));
    EXPECT_EQ(started[0].parameters, Value::dictionary({ { "ids", "30001" }, { "sn_type", "community" } }));

    // With Facebook connected the button only hides itself.
    popups.clear();
    manager()->isFacebookConnected = true;
    row->onRequestButtonPressed();
    EXPECT_TRUE(row->requestButton->isHidden());
    EXPECT_TRUE(popups.empty());
}

} // namespace tessaly::test
