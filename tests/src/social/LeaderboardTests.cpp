// The leaderboards and the visit banner over their real layouts: the boards' order, medals, rows
// and visits; the banner's fills, like, hop and Blitz mark.

#include "SocialManagerFixture.h"
#include "foundation/DeviceInfo.h"
#include "foundation/UserDefaults.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/UserVO.h"
#include "shell/ViewManager.h"
#include "social/FriendLeaderBoardViewController.h"
#include "social/GlobalLeaderBoardViewController.h"
#include "social/InviteSupport.h"
#include "social/LeaderBoardTileController.h"
#include "social/LeaderBoardViewController.h"
#include "social/NeighborVO.h"
#include "social/UserLikedGardensVO.h"
#include "social/VisitFriendsGardenController.h"
#include "social/VisitPopups.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/ResourcePaths.h"
#include "ui/TableView.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// A popup that logs its opening and keeps the data it was opened with.
class KeptPanel : public BasePanel {
public:
    KeptPanel(std::vector<std::string>& log, Value& kept)
        : m_log(log)
        , m_kept(kept)
    {
    }
    bool initWithDict(const Value& data) override
    {
        m_log.push_back("BlitzGameHelpPopUp");
        // The data goes to a Value outside the panel, so a test can read it without reaching for
        // the popup. Each opening overwrites what the one before left.
        m_kept = data;
        return true;
    }

private:
    // Both members are references to storage owned by whoever registers the panel, which must
    // therefore outlive it.
    std::vector<std::string>& m_log;
    Value& m_kept;
};

// The player "u1" with 7 likes and 350 experience, neighbours with 5, 12 and 0 likes, a level
// table of 10 levels 100 experience apart, garden likes on, and every analytics game action and
// popup recorded.
class LeaderboardTests : public SocialManagerFixture {
protected:
    LeaderboardTests()
    {
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        // The like is replaced by a recorded action, so a test can check its parameters in
        // `started` and complete it with a reply of its own choice.
        for (const char* name : { "UserLikeGardenAction" })
            ActionManager::sharedInstance()->registerAction(
                name, [this, name] { return std::make_shared<RecordedAction>(started, name); });
        ViewManager::sharedInstance()->registerPopupClass(
            "BlitzGameHelpPopUp", [this] { return std::make_shared<KeptPanel>(popups, blitzHelpData); });
        // Each event is flattened to "context action". The observer that was installed before is
        // kept so that the destructor can put it back.
        m_previousTrack = invite::setTrackObserver(
            [this](const invite::TrackedAction& a) { tracked.push_back(a.context + " " + a.action); });
        // Level n needs (n - 1) * 100 experience. The player's 350 is therefore level 4, past 300
        // but short of 400, and a neighbour's 950 is level 10, the last row.
        for (int level = 1; level <= 10; ++level) {
            auto row = std::make_shared<LevelDefinitionVO>();
            row->level = Value(level);
            row->required_xp = std::to_string((level - 1) * 100);
            game->levelDefinitionArray.push_back(row);
        }
        rules->isGardenLikeEnable = true;
        auto own = std::make_shared<UserVO>();
        own->userId = "u1";
        own->playId = "TS1";
        own->garden_name = "晨曦花园";
        own->garden_liking_score = 7;
        UserModel::shared()->setUserVO(own);
        UserModel::shared()->setXp(350);
        // The likes stand here as 5, 12 and 0, out of order, so a board that merely copied the
        // list would fail the ranking checks.
        FriendModel::sharedInstance()->setNeighborList(
            { neighbour("n1", 5, 800), neighbour("n2", 12, 950), neighbour("n3", 0, 100) });
    }
    // The installed observer captures this fixture; left in place, it would write into a destroyed
    // object at the next tracked action.
    ~LeaderboardTests() override { invite::setTrackObserver(m_previousTrack); }

    // The garden name and play id are derived from the uid, so a test can foretell them: "n2"
    // gives "garden n2" and "TSn2". Experience is stored as text, like the levels' thresholds.
    static std::shared_ptr<NeighborVO> neighbour(const char* uid, int likes, int xp)
    {
        auto n = std::make_shared<NeighborVO>();
        n->userId = uid;
        n->garden_name = std::string("garden ") + uid;
        n->playId = std::string("TS") + uid;
        n->garden_liking_score = likes;
        n->xp = std::to_string(xp);
        return n;
    }
    // Builds a list in the form the game holds it, an array of object Values that each wrap a
    // record. Every record gets 150 experience, which is level 2, even the player's own. A row
    // that showed this old figure instead of the player's present 350 would give itself away.
    static Value likedGardens(std::initializer_list<std::pair<const char*, int>> gardens)
    {
        Value list = Value::array();
        for (const auto& [uid, likes] : gardens) {
            auto record = std::make_shared<UserLikedGardensVO>();
            record->userId = uid;
            record->garden_name = std::string("g") + uid;
            record->garden_liking_score = likes;
            record->xp = "150";
            list.append(Value::object(UserLikedGardensVO::kClassName, Dictionary {}, record));
        }
        return list;
    }
    // The row a board shows for index `row`.
    template <class Board> std::shared_ptr<LeaderBoardTileController> row(Board& board, int index)
    {
        // Asks the board for the cell as its table would, so the row is filled anew with the
        // entries and rules of the moment. A cell of another class gives null.
        return std::dynamic_pointer_cast<LeaderBoardTileController>(
            board.cellForRowAtIndexPath(*board.tableView, IndexPath::forRow(index)));
    }
    // Returns the tab with its view already loaded, so by then the first-opening message has been
    // raised if it was due.
    std::shared_ptr<LeaderBoardViewController> openTab()
    {
        auto tab = std::make_shared<LeaderBoardViewController>(ViewManager::sharedInstance());
        EXPECT_TRUE(tab->view());
        return tab;
    }

    std::vector<std::string> tracked;
    // The data of the latest opening of the Blitz help, written by KeptPanel.
    Value blitzHelpData;

private:
    invite::TrackObserver m_previousTrack;
};

// The neighbours' board: likes first, ties in list order with the player last, the medals, the
// rank from the fourth row, the player's own mark, the level and the likes texts.
TEST_F(LeaderboardTests, TheNeighboursBoardRanksByLikes)
{
    // In the second case n1, n2 and the player all have 7 likes: n3 leads with 9, n1 and n2 keep
    // their list order and the player comes after them. The third has no neighbours and still
    // gives one row, the player's.
    struct Case {
        std::vector<std::pair<const char*, int>> neighbours;
        std::vector<std::string> order;
    } cases[] = {
        { { { "n1", 5 }, { "n2", 12 }, { "n3", 0 } }, { "n2", "u1", "n1", "n3" } },
        { { { "n1", 7 }, { "n2", 7 }, { "n3", 9 } }, { "n3", "n1", "n2", "u1" } },
        { {}, { "u1" } },
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<NeighborVO>> list;
        for (const auto& [uid, likes] : c.neighbours)
            list.push_back(neighbour(uid, likes, 100));
        // The neighbours have to be in the model before the board's view is loaded, since the rows
        // are built then and do not follow later changes of the list.
        FriendModel::sharedInstance()->setNeighborList(list);
        auto board = std::make_shared<FriendLeaderBoardViewController>(ViewManager::sharedInstance());
        ASSERT_TRUE(board->view());
        std::vector<std::string> order;
        for (const auto& entry : board->tilesData)
            order.push_back(entry->userId.value_or(""));
        EXPECT_EQ(order, c.order);
        // The player's own row counts as content, so the notice and the invite button stay hidden
        // in the case without neighbours too.
        EXPECT_TRUE(board->textNoFriends->isHidden());
        EXPECT_TRUE(board->inviteFriendButton->isHidden());
    }

    // The last case left the list empty, so the neighbours are put back. Together with the
    // player's 7 likes the rows become n2, u1, n1, n3.
    FriendModel::sharedInstance()->setNeighborList(
        { neighbour("n1", 5, 800), neighbour("n2", 12, 950), neighbour("n3", 0, 100) });
    auto board = std::make_shared<FriendLeaderBoardViewController>(ViewManager::sharedInstance());
    ASSERT_TRUE(board->view());
    ASSERT_EQ(board->numberOfRowsInSection(*board->tableView, 0), 4);
    // The empty name of the fourth row means no medal: from there on the badge is hidden and the
    // rank number takes its place.
    const char* medals[] = { "ldbd_medal_gold.png", "ldbd_medal_silver.png", "ldbd_medal_bronze.png", "" };
    for (int i = 0; i < 4; ++i) {
        auto tile = row(*board, i);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->medalName(), medals[i]);
        EXPECT_EQ(tile->badgeView->isHidden(), i == 3);
        EXPECT_EQ(tile->rankText->isHidden(), i != 3);
        if (i < 3) {
            EXPECT_TRUE(tile->badgeView->image()) << "the medal picture is on show";
        }
    }
    // Rows count from 0 and ranks from 1, so row 3 shows a 4.
    EXPECT_EQ(row(*board, 3)->rankText->text(), "4");
    auto own = row(*board, 1);
    EXPECT_FALSE(own->itsYou->isHidden());
    EXPECT_TRUE(own->visitButton->isHidden());
    EXPECT_EQ(own->likeText->text(), "Likes 7");
    EXPECT_EQ(own->levelText->text(), "LeaderBoardTile.a3 4") << "350 experience";
    auto first = row(*board, 0);
    EXPECT_TRUE(first->itsYou->isHidden());
    EXPECT_FALSE(first->visitButton->isHidden());
    EXPECT_EQ(first->likeText->text(), "Likes 12");
    // 950 experience is past the 900 that level 10 needs, and the table has no higher row.
    EXPECT_EQ(first->levelText->text(), "LeaderBoardTile.a3 10");
    EXPECT_EQ(first->visitButton->currentTitle(), "LeaderBoardTile.a1");
    EXPECT_EQ(board->heightForRowAtIndexPath(*board->tableView, IndexPath::forRow(0)), 86);

    // No new board is made: the switch is read whenever a row is filled, so the change shows as
    // soon as the rows are asked for again.
    rules->isGardenLikeEnable = false;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(row(*board, i)->likeText->isHidden()) << i;
}

// The boards read the player and the lists of the game their view manager is joined to, whatever
// session is innermost: an inner session with models of its own changes nothing on them.
TEST_F(LeaderboardTests, TheBoardsReadTheGameOfTheirViewManager)
{
    game->globalLeaderBoard = likedGardens({ { "g1", 96 }, { "u1", 7 } });
    auto views = ViewManager::sharedInstance();
    // Joins the view manager to the fixture's own session, so that what is built on it below has a
    // game to read that does not depend on the innermost session.
    views->setServer(m_serverSession->handle());
    {
        // Stays alive to the end of the block, which makes it the innermost session for every
        // check in there.
        ServerSession inner(ServerSession::Parts { .models = std::shared_ptr<ModelManager>() });
        auto friends = std::make_shared<FriendLeaderBoardViewController>(views);
        ASSERT_TRUE(friends->view());
        ASSERT_FALSE(friends->tilesData.empty());
        const auto& own = friends->tilesData.back();
        EXPECT_EQ(own->userId, "u1");
        EXPECT_EQ(own->xp, "350");
        auto global = std::make_shared<GlobalLeaderBoardViewController>(views);
        ASSERT_TRUE(global->view());
        ASSERT_EQ(global->tileData.size(), 2u);
        // The list gives this row the garden name "gu1"; the board has to replace it with the name
        // in the player's own record.
        EXPECT_EQ(global->tileData[1]->garden_name, "晨曦花园") << "the player's row as the player is now";
        // A tile made without a board works out the player's mark and the level by itself, so it
        // needs the view manager passed to it as well.
        auto tile = LeaderBoardTileController::initWithStyle(TableViewCell::Style::Default, "leaderTile", views);
        ASSERT_TRUE(tile);
        // The entry and the kind have to be set before updateData(), which fills the labels from
        // them.
        tile->data = own;
        tile->kind = LeaderBoardTileController::kNeighbours;
        tile->updateData(0);
        EXPECT_FALSE(tile->itsYou->isHidden());
        EXPECT_EQ(tile->levelText->text(), "LeaderBoardTile.a3 4") << "350 experience";
    }
    // The manager comes from sharedInstance(), so the join is taken back here instead of being
    // left for the next user of it.
    views->setServer({});
}

// The global board: the global list at first, the two buttons switch, a missing list keeps the
// rows; the player's row has no visit button there either.
TEST_F(LeaderboardTests, TheGlobalBoardSwitchesItsLists)
{
    game->globalLeaderBoard = likedGardens({ { "g1", 96 }, { "u1", 7 }, { "g2", 3 } });
    // An empty Value stands for a recommended list that is missing, which the first press of its
    // button below relies on.
    game->reLeaderBoard = Value();
    auto board = std::make_shared<GlobalLeaderBoardViewController>(ViewManager::sharedInstance());
    ASSERT_TRUE(board->view());
    // Reads the rows anew on each call, so the same helper serves before and after every switch.
    auto uids = [&] {
        std::vector<std::string> out;
        for (const auto& entry : board->tileData)
            out.push_back(entry->userId.value_or(""));
        return out;
    };
    EXPECT_EQ(uids(), (std::vector<std::string> { "g1", "u1", "g2" }));
    EXPECT_EQ(board->leader_recommand->frame(), board->btnView1->frame());
    EXPECT_EQ(board->leader_global->currentTitle(), "GlobalLeaderBoardView.a2");
    // Sent as a control event, which covers the button's wiring too; the later switches call the
    // handlers directly.
    board->leader_recommand->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(uids(), (std::vector<std::string> { "g1", "u1", "g2" })) << "no recommended list: the rows stay";
    game->reLeaderBoard = likedGardens({ { "r1", 33 }, { "r2", 21 } });
    // The list is looked up at the click, so one that arrived after the board was opened is picked
    // up without a new board.
    board->recommand_click();
    EXPECT_EQ(uids(), (std::vector<std::string> { "r1", "r2" }));
    EXPECT_EQ(board->numberOfRowsInSection(*board->tableView, 0), 2);
    board->global_click();
    auto own = row(*board, 1);
    EXPECT_FALSE(own->itsYou->isHidden());
    // The player's row shows the player's level now (350 experience), not the list's 150 of the
    // launch; the others' rows show the list's.
    EXPECT_EQ(own->levelText->text(), "LeaderBoardTile.a3 4");
    // g1 keeps the 150 experience of its record, past the 100 of level 2 and short of the 200 of
    // level 3.
    EXPECT_EQ(row(*board, 0)->levelText->text(), "LeaderBoardTile.a3 2");
    EXPECT_TRUE(own->visitButton->isHidden());
    // The kind travels with the row because it decides the context under which a visit from it is
    // reported.
    EXPECT_EQ(own->kind, LeaderBoardTileController::kGlobal);

    // The height is worked out when it is asked for, so installing a phone takes effect on a board
    // that is already loaded.
    DeviceInfo::Options phone;
    phone.screen = ScreenKind::RetinaPhone;
    DeviceInfo::install(std::make_shared<DeviceInfo>(phone));
    EXPECT_EQ(board->heightForRowAtIndexPath(*board->tableView, IndexPath::forRow(0)), 106);
    // The installed device is shared state; null takes the phone away again, so that later code
    // does not run as if on it.
    DeviceInfo::install(nullptr);
}

// A visit from either board: the click, the social manager's visit with source 16, the analytics
// action under the board's context and the social popup closed; the invite button opens the
// invitations tab; the first opening explains the boards once.
TEST_F(LeaderboardTests, VisitsInvitesAndTheFirstMessage)
{
    struct Case {
        int kind;
        const char* context;
    } cases[] = { { LeaderBoardTileController::kNeighbours, "friend_leaderboard visit_friend" },
        { LeaderBoardTileController::kGlobal, "global_leaderboard visit_friend" } };
    std::vector<std::string> sounds;
    // The hooks are fetched, changed in one place and set back as a whole, so the other hooks stay
    // as they were.
    auto hooks = ViewManager::sharedInstance()->hooks();
    hooks.playSound = [&](const std::string& s) { sounds.push_back(s); };
    ViewManager::sharedInstance()->setHooks(hooks);
    for (const auto& c : cases) {
        tracked.clear();
        sounds.clear();
        // Opened so that the visit has a popup to close. The sounds are cleared again afterwards,
        // which leaves only those of the tap to compare.
        ViewManager::sharedInstance()->showPopup("SocialPopUp", nullptr, Value::dictionary());
        sounds.clear();
        auto tile = LeaderBoardTileController::initWithStyle(
            TableViewCell::Style::Default, "leaderTile", ViewManager::sharedInstance());
        ASSERT_TRUE(tile);
        // Both rounds use the same neighbour, so the kind is the only input that can change the
        // reported context.
        tile->data = neighbour("n2", 12, 950);
        tile->kind = c.kind;
        tile->updateData(0);
        tile->visitButton->sendActionsForControlEvents(ControlEventTouchUpInside);
        EXPECT_EQ(sounds, (std::vector<std::string> { "ButtonClickYes" }));
        EXPECT_EQ(manager()->visiting_neighbor, "n2");
        EXPECT_EQ(manager()->visiting_neighbor_gardenName, "garden n2");
        EXPECT_EQ(manager()->visiting_source, 16);
        // The target is the same for both boards: a visit from the global one is handled as a
        // visit to a neighbour too.
        EXPECT_EQ(manager()->visiting_target, SocialManager::kVisitNeighbour);
        EXPECT_EQ(tracked, (std::vector<std::string> { c.context }));
        EXPECT_FALSE(ViewManager::sharedInstance()->isPopupVisible("SocialPopUp"));
    }

    popups.clear();
    auto board = std::make_shared<FriendLeaderBoardViewController>(ViewManager::sharedInstance());
    ASSERT_TRUE(board->view());
    // The handler is called directly, as the button itself stays hidden on a board that has rows.
    board->inviteButtonPresses();
    ASSERT_FALSE(popups.empty());
    // A log entry is the popup's name followed by the description of its data, so this also checks
    // the tab index that is passed along.
    EXPECT_EQ(popups.back(), "SocialPopUp " + Value::dictionary({ { "index", 4 } }).describe());

    popups.clear();
    // This key records that the message has been shown. Removing it makes the next opening count
    // as the first, and the tab sets it again.
    UserDefaults::standardUserDefaults()->removeObjectForKey("FIRST_LOGIN");
    auto tab = openTab();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0],
        "GenericPopUp "
            + Value::dictionary({ { "style", 0 }, { "title", "LeaderBoardView.a1" },
                                    { "message", "LeaderBoardView.a2" }, { "button1Text", "LeaderBoardView.a3" } })
                  .describe());
    EXPECT_EQ(tab->view()->frame(), (Rect { 0, 100, 1024, 570 }));
    EXPECT_TRUE(tab->friendLeaderBoard && tab->globalLeaderBoard);
    openTab();
    EXPECT_EQ(popups.size(), 1u) << "once per installation";
    EXPECT_TRUE(UserDefaults::standardUserDefaults()->objectForKey("FIRST_LOGIN"));
}

// An empty search rebuilds the rows from the neighbour list; any other text leaves them as they
// are: the board is never filtered.
TEST_F(LeaderboardTests, TheSearchNeverFilters)
{
    auto board = std::make_shared<FriendLeaderBoardViewController>(ViewManager::sharedInstance());
    ASSERT_TRUE(board->view());
    // Changed after the view was loaded, so the number of rows tells which list is on show: 4 for
    // the three old neighbours and the player, 2 for n9 and the player.
    FriendModel::sharedInstance()->setNeighborList({ neighbour("n9", 1, 100) });
    board->searchField->setText("n2");
    board->applySearch(*board->searchField);
    EXPECT_EQ(board->tilesData.size(), 4u);
    board->searchField->setText("");
    board->applySearch(*board->searchField);
    EXPECT_EQ(board->tilesData.size(), 2u);
}

// Adds the garden being visited, n2 with 41 likes, as the active friend before any banner is made.
// The program settings are saved first and restored at the end, because a test here changes the
// language folder.
class VisitBannerTests : public LeaderboardTests {
protected:
    VisitBannerTests()
    {
        m_settings = ProgramSettings::snapshot();
        visited = neighbour("n2", 41, 950);
        FriendModel::sharedInstance()->setActiveFriend(visited);
    }
    ~VisitBannerTests() override { ProgramSettings::restore(m_settings); }

    // Makes a new banner on each call, so it starts from the rules and settings in force at that
    // moment. The view manager is set before init(), which builds the view.
    std::shared_ptr<VisitFriendsGardenController> banner()
    {
        auto b = std::make_shared<VisitFriendsGardenController>();
        b->setViewManager(ViewManager::sharedInstance());
        EXPECT_TRUE(b->init());
        return b;
    }

    // The very object that was set as the active friend: a test that changes its userId changes
    // whom the next banner is for.
    std::shared_ptr<NeighborVO> visited;

private:
    ProgramSettings::Snapshot m_settings;
};

// The fills: liked already, not liked, the user id "0", likes off at creation; the place, title
// and the traditional edition's like picture.
TEST_F(VisitBannerTests, FillsShowTheLikesOrTheButton)
{
    // A fill shows the button if a like is allowed and the figure if not, and for the id "0" it
    // shows neither. The last row has likes switched off: both are hidden at creation, yet the
    // fill after it brings the button up, because it goes by its own `allowed` argument.
    struct Case {
        const char* uid;
        bool likesOn;
        bool allowed;
        bool button, likes;
    } cases[] = {
        { "n2", true, false, false, true },
        { "n2", true, true, true, false },
        { "0", true, true, false, false },
        { "0", true, false, false, false },
        { "n2", false, true, true, false },
    };
    for (const auto& c : cases) {
        visited->userId = c.uid;
        rules->isGardenLikeEnable = c.likesOn;
        auto b = banner();
        if (!c.likesOn) {
            EXPECT_TRUE(b->likeButton->isHidden() && b->likes->isHidden()) << "likes off: neither at creation";
        }
        b->updateName("竹林小筑", 4, 41, c.allowed);
        EXPECT_EQ(!b->likeButton->isHidden(), c.button) << c.uid << c.allowed;
        EXPECT_EQ(!b->likes->isHidden(), c.likes) << c.uid << c.allowed;
        // The texts are written even where the fill leaves the label hidden, so these checks hold
        // for all cases alike.
        EXPECT_EQ(b->likes->text(), "VisitFriendsGardenController.a4 41");
        EXPECT_EQ(b->level->text(), "VisitFriendsGardenController.a3 4");
        EXPECT_EQ(b->displayNameLabel->text(), "竹林小筑");
        EXPECT_EQ(b->likeCount, 41);
    }
    auto b = banner();
    EXPECT_EQ(b->view()->frame().origin, (Point { 390, 60 }));
    EXPECT_EQ(b->m_title->text(), "VisitFriendsGardenController.a1");
    for (const char* folder : { "zh_cn/", "zh_tw/" }) {
        // The picture depends on the folder set when the banner is made, hence a new banner for
        // each folder: zh_tw/ has one, zh_cn/ has none.
        ProgramSettings::setLanguageFolder(folder);
        EXPECT_EQ(
            bool(banner()->likeButton->backgroundImageForState(ControlStateNormal)), std::string(folder) == "zh_tw/")
            << folder;
    }
}

// A like: the figure from before at once and the button gone; the reply's figure when it comes;
// an error reply or another action keeps the figure.
TEST_F(VisitBannerTests, ALikeShowsTheFigureAndThenTheServers)
{
    auto b = banner();
    b->updateName("竹林小筑", 4, 41, true);
    b->likeButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_EQ(startedNames().back(), "UserLikeGardenAction 76638");
    EXPECT_EQ(started.back().parameters.describe(), Value::dictionary({ { "uid_garden_visitor", "n2" } }).describe());
    // After a tap the label reads "Likes" and the figure, where a fill uses the text key a4. The
    // figure is still 41, since the player's like is not added locally.
    EXPECT_EQ(b->likes->text(), "Likes 41");
    EXPECT_TRUE(b->likeButton->isHidden());
    EXPECT_FALSE(b->likes->isHidden());
    // A reply carries its error code under errorVO, where 0 means success, and the new figure
    // under payload and communityUserVO.
    auto reply = [](int code, int likes) {
        return Value::dictionary({ { "errorVO", Value::dictionary({ { "errCode", code } }) },
            { "payload",
                Value::dictionary(
                    { { "communityUserVO", Value::dictionary({ { "garden_liking_score", likes } }) } }) } });
    };
    // The 99 in this reply and the next is a figure that must never appear: the first is refused
    // for its error code, the second for its action id, although its code is 0.
    b->executionCompletedWithActionId(76638, reply(5, 99));
    EXPECT_EQ(b->likes->text(), "Likes 41") << "an error keeps the figure";
    b->executionCompletedWithActionId(1, reply(0, 99));
    EXPECT_EQ(b->likes->text(), "Likes 41") << "another action is not the like";
    // Completes the last started action, which is the like, so this reply reaches the banner
    // through the action and not by a direct call.
    complete(started.size() - 1, reply(0, 42));
    EXPECT_EQ(b->likes->text(), "Likes 42");
    EXPECT_TRUE(b->likeButton->isHidden()) << "until the next fill";
}

// The hop on the run loop's clock: every 3 s, 8 points up in 0.2 s and back in 0.2 s; it goes on
// while the mark is hidden and stops with hideBlitzExclamation and with cleanup.
TEST_F(VisitBannerTests, TheMarkHopsEveryThreeSeconds)
{
    // Round 0 hops with the mark visible and is stopped by hideBlitzExclamation(). Round 1 hops
    // with it hidden and is stopped by cleanup(), so the same offsets must come out either way.
    for (int stopper = 0; stopper < 2; ++stopper) {
        auto b = banner();
        b->setBlitzMarkVisible(stopper == 0);
        auto restFrame = b->exclamation->frame();
        // Just short of the first hop. The next 0.01 s reaches 3 s and starts it; from there the
        // mark is half way up at 3.1 s, at the top at 3.2 s and down again at 3.4 s.
        advance(2.99);
        EXPECT_DOUBLE_EQ(b->exclamationOffset(), 0);
        advance(0.01);
        advance(0.1);
        // The margin is wide because only the rough middle of the movement matters here; the two
        // ends are held to 0.5.
        EXPECT_NEAR(b->exclamationOffset(), 4, 1.5) << "half way up";
        advance(0.1);
        EXPECT_NEAR(b->exclamationOffset(), 8, 0.5);
        advance(0.2);
        EXPECT_NEAR(b->exclamationOffset(), 0, 0.5);
        // The hop is only an offset, so the frame must be the one noted before it.
        EXPECT_EQ(b->exclamation->frame(), restFrame);
        // It is 3.4 s now, so this reaches 6 s and the next step the top at 6.2 s. The 3 s run
        // from the start of one hop to the start of the next, not from its end.
        advance(2.6);
        advance(0.2);
        EXPECT_NEAR(b->exclamationOffset(), 8, 0.5) << "again at 6 s";
        // Lets the mark come down before it is stopped, so that the stop does not fall in the
        // middle of a hop.
        advance(0.2);
        if (stopper == 0)
            b->hideBlitzExclamation();
        else
            b->cleanup();
        EXPECT_FALSE(b->isHopping());
        advance(3.0);
        advance(0.2);
        EXPECT_NEAR(b->exclamationOffset(), 0, 0.5) << "stopped";
        // The two ways of stopping leave different things behind: the first puts the mark away,
        // while after cleanup the whole view has no superview.
        if (stopper == 0) {
            EXPECT_TRUE(b->exclamation->isHidden());
        } else {
            EXPECT_FALSE(b->view()->superview());
        }
    }
}

// The mark offers Blitz on a mission the player's reputation allows, or the help without one.
TEST_F(VisitBannerTests, TheMarkOpensTheBlitzHelp)
{
    auto mission = std::make_shared<MissionVO>();
    mission->mid = "77";
    mission->reputation = 20;
    auto hog = HOGModel::shared();
    hog->set_blitzMissions({ mission });
    auto b = banner();
    // The mission asks for 20, so 30 brings it along and 10 does not. One banner serves both
    // rounds, which shows that the reputation is read at the tap.
    for (int reputation : { 30, 10 }) {
        popups.clear();
        UserModel::shared()->setReputation(reputation);
        b->exclamation->sendActionsForControlEvents(ControlEventTouchUpInside);
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_TRUE(ViewManager::sharedInstance()->getPopupIfOpen("BlitzGameHelpPopUp"));
        const Value& data = blitzHelpData;
        if (reputation >= 20) {
            ASSERT_TRUE(data["mission"].isObject());
            // Compares the pointers: the help has to receive the very mission from the model, not
            // one that merely looks like it.
            EXPECT_EQ(data["mission"].recordAs<MissionVO>(), mission);
        } else {
            // Without a mission the data is still a dictionary; it only lacks the key.
            EXPECT_TRUE(data.isKeyed() && !data.find("mission")) << "no mission: the help alone";
        }
        // The player closes the help before tapping the mark again: the mark that opened it is
        // held while it is up.
        EXPECT_TRUE(b->exclamation->isHeldByWork());
        ViewManager::sharedInstance()->closePopup("BlitzGameHelpPopUp");
        EXPECT_FALSE(b->exclamation->isHeldByWork());
    }
}

// The loading popup of a garden switch: its text from "desc", centred on the screen.
TEST_F(VisitBannerTests, TheVisitPopupShowsItsText)
{
    auto popup = std::make_shared<VisitGardenPopup>();
    ASSERT_TRUE(popup->initWithDict(Value::dictionary({ { "desc", "正在前往 竹林小筑" } })));
    EXPECT_EQ(popup->descText->text(), "正在前往 竹林小筑");
    const Rect frame = popup->view()->frame();
    // The width is cut to a whole number and halved as an integer, so 1025 points would give 512
    // and not 512.5. Half the popup's width is then taken off, which puts its middle there and not
    // its left edge.
    EXPECT_EQ(frame.origin.x, double(int(ViewManager::screenWidthPoints()) / 2) - frame.size.width / 2);
    EXPECT_EQ(frame.origin.y, ViewManager::screenHeightPoints() / 2 - frame.size.height / 2);
}

} // namespace
} // namespace tessaly::test
