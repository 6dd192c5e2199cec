/*
 * Checks the live invite tile in a world the test controls: the fixture sets up the rules, the
 * player and the people, and the tile's manager reads time, draws and garden state through hooks
 * bound to fixture members. A test changes those members and calls frame() to let the manager
 * choose content, or goes past that choice with getUpdatedTileData(), which builds a record, or
 * updateTile(), which draws one. The effects of taps are read from logs of popups, tracked actions
 * and started actions. The manager keeps its state between frames, so tests that need a new start
 * for a case call freshTiles() first.
 */
#include "InvitePagesFixture.h"

#include "foundation/DeviceInfo.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/IncentiveVO.h"
#include "shell/BasePanel.h"
#include "social/LiveInviteTileController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <tuple>

namespace tessaly {
namespace {

// The live invite tile over its real layout: the rules switch every kind on, refresh it every
// 10 s and show it above level 3; the player is at level 4 in the own garden's normal mode. Time
// is the test's clock and draws come from a seeded engine unless a test scripts the indexes.
class LiveTileTests : public test::InvitePagesFixture {
protected:
    LiveTileTests()
    {
        // Opened under its usual class name, the panel is a logging one that writes to popups, so
        // a test can see that the tile opened it.
        ViewManager::sharedInstance()->registerPopupClass("MoreGamesViewController",
            [this] { return std::make_shared<test::LoggedPanel>(popups, "MoreGamesViewController"); });
        rules->isLiveTileEnable = true;
        rules->allowFacebookTile = rules->allowSocialUserTile = rules->allowContactsTile = rules->allowGamePromoTile
            = true;
        rules->isFacebookEnable = rules->isOpenFientEnable = rules->isGamecenterEnable = true;
        rules->refreshTimeForTile = 10;
        rules->minLevelReqLiveTile = 3;
        // 300 points put the player on level 4, one above the minimum of 3 set here; the first
        // test uses 200 points for level 3, where the tile must not appear.
        UserModel::shared()->setXp(300);
        // The observer is shared by the whole process, so the one replaced here is kept and put
        // back by the destructor. The lambda holds this and must not outlive the fixture.
        m_previousTrack = invite::setTrackObserver([this](const invite::TrackedAction& a) {
            tracked.push_back(a.context + " " + a.action);
            trackedNames.push_back(a.name.value_or("-"));
        });
        freshTiles();
    }
    // Undoes what would leak into later tests: the track observer, the garden ownership a case may
    // have changed and the device a test may have installed.
    ~LiveTileTests() override
    {
        invite::setTrackObserver(m_previousTrack);
        FriendModel::sharedInstance()->setGardenOwnershipState(FriendModel::kOwnGarden);
        DeviceInfo::install(nullptr);
    }

    // Drops the session's tile manager, so the next tiles() call answers a new one with no tile,
    // no key lists and a counter of -1. The hooks belong to the manager and have to be set again
    // each time. People, offers and rules live elsewhere and survive this call.
    void freshTiles()
    {
        SocialSession::release(m_social->inviteTiles());
        InviteTileManager::Hooks hooks;
        hooks.now = [this] { return clock; };
        // Scripted indexes are used up from the front before the engine is asked, and they are
        // handed out without a check against count. The engine's branch needs a count of at least
        // 1, because count - 1 would wrap around for 0.
        hooks.drawIndex = [this](std::size_t count) {
            if (!scriptedDraws.empty()) {
                const std::size_t index = scriptedDraws.front();
                scriptedDraws.erase(scriptedDraws.begin());
                return index;
            }
            return std::uniform_int_distribution<std::size_t>(0, count - 1)(engine);
        };
        hooks.isTutorialMode = [this] { return tutorial; };
        hooks.currentMode = [this] { return mode; };
        hooks.isBuildingDrawerVisible = [this] { return drawer; };
        tiles()->setHooks(std::move(hooks));
    }
    static std::shared_ptr<InviteTileManager> tiles() { return InviteTileManager::sharedInstance(); }
    std::shared_ptr<LiveInviteTileController> tile() { return tiles()->liveTile(); }
    void frame(bool forced = false) { tiles()->updateLiveTileUIForced(forced); }
    Value shown() { return tiles()->state()["tile"]; }

    // People under the key "k:ID" of the friends or the contacts dictionary.
    static void addPeople(Value& dictionary, const std::vector<std::shared_ptr<KIVUser>>& people)
    {
        // A value that is not yet a dictionary becomes one here; an existing dictionary is
        // extended, so repeated calls add people and change its size, which the manager's key
        // lists react to.
        if (!dictionary.isKeyed())
            dictionary = Value::dictionary();
        for (const auto& p : people)
            dictionary.set("k:" + p->userID, KIVUser::toValue(p));
    }
    static Value offer(const char* title, int rewardType, int reward)
    {
        // The image name is derived from the title: "Puzzle" gives "Puzzle_tile", which the
        // drawing test expects back as "img/xpromo/Puzzle_tile.jpg".
        return Value::dictionary({ { "game_title", title }, { "image_url", std::string(title) + "_tile" },
            { "game_id", 17 }, { "reward_type", rewardType }, { "reward_value", reward } });
    }
    // Each row is the event's name, the reward type, the amount and the number of rewarded
    // invitations left.
    void useIncentives(std::initializer_list<std::tuple<const char*, int, int, int>> rows)
    {
        std::vector<std::shared_ptr<IncentiveVO>> list;
        for (const auto& [event, type, amount, left] : rows) {
            auto entry = std::make_shared<IncentiveVO>();
            entry->event_name = event;
            entry->reward_type = type;
            entry->reward_amount = amount;
            entry->remaining_invites = left;
            list.push_back(entry);
        }
        rules->updateGameRulesWithIncentive(list);
    }
    // The facade's answer to the tile's invitation, for the person's network.
    void inviteAnswered(const std::optional<std::string>& key, int provider, int code)
    {
        // Code 0 stands for success and carries an empty value; other codes carry "refused". The
        // answer is posted as a notification instead of being handed to the tile, so the tile's
        // own comparison of operation keys is part of what is tested.
        auto entry = KIVResult::errorResultWithProvider(provider, key, code, code ? Value("refused") : Value());
        auto result = std::make_shared<KIVResult>(
            std::vector<Value> { KIVResult::toValue(entry) }, std::vector<Value> { Value(provider) });
        result->operationKey = key;
        NotificationCenter::defaultCenter().post(KIV::kSendInviteComplete, nullptr, KIVResult::toValue(result));
    }
    // Expected texts come from the same table the tile uses, so the tests do not depend on the
    // wording.
    static std::string text(int key) { return BasePanel::panelText(key, InviteTileManager::kTexts); }

    // Starts far above a new manager's lastTime of 0: 1000 - 0 is more than the period of 10, so
    // the first frame may pick content without being forced.
    double clock = 1000;
    bool tutorial = false;
    // 8 is the mode in which the tile may show; the first test uses 3 as a mode that hides it.
    int mode = 8;
    bool drawer = false;
    std::vector<std::size_t> scriptedDraws;
    // The fixed seed makes a run repeatable, but the standard leaves the distribution's algorithm
    // to the library, so tests that use the engine should compare sets of results and not their
    // order.
    std::mt19937 engine { 20240 };
    std::vector<std::string> trackedNames;

private:
    invite::TrackObserver m_previousTrack;
};

// The tile shows above the rules' level in the own garden's normal mode with the drawer closed;
// elsewhere it is hidden, and with the tile switched off nothing is touched.
TEST_F(LiveTileTests, TheTileShowsAboveItsLevelInTheIdleOwnGarden)
{
    // With shownBefore a first frame creates the tile before change runs, so the case tests hiding
    // or showing it again instead of creating it. The counter is -1 before the first update and
    // goes up by one with each; frames that merely hide the tile leave it alone.
    struct Case {
        const char* name;
        bool shownBefore;
        std::function<void()> change;
        bool exists, visible;
        int counter;
    };
    const Case cases[] = {
        { "level at the minimum", false, [] { UserModel::shared()->setXp(200); }, false, false, -1 },
        { "one level above", false, [] {}, true, true, 0 },
        { "tutorial", true, [this] { tutorial = true; }, true, false, 0 },
        { "neighbour's garden", true,
            [] { FriendModel::sharedInstance()->setGardenOwnershipState(FriendModel::kNeighbourGarden); }, true, false,
            0 },
        { "edit mode", true, [this] { mode = 3; }, true, false, 0 },
        { "drawer open", true, [this] { drawer = true; }, true, false, 0 },
        { "tile switched off", true,
            [this] {
                // Tutorial mode alone would hide the tile. That it stays visible here shows that
                // the switch is looked at first and ends the frame before any hiding.
                tutorial = true;
                rules->isLiveTileEnable = false;
            },
            true, true, 0 },
        { "back in the idle garden", true,
            [this] {
                // The open drawer hides the tile and leaves the counter at 0; the frame after it
                // closes shows the tile again and updates it, which gives 1.
                drawer = true;
                frame();
                drawer = false;
            },
            true, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases change models and rules that outlive the manager, so everything a case can touch
        // is reset before the new manager sees its first frame.
        UserModel::shared()->setXp(300);
        tutorial = drawer = false;
        mode = 8;
        rules->isLiveTileEnable = true;
        FriendModel::sharedInstance()->setGardenOwnershipState(FriendModel::kOwnGarden);
        freshTiles();
        if (c.shownBefore)
            frame();
        c.change();
        frame();
        ASSERT_EQ(bool(tile()), c.exists);
        EXPECT_EQ(tiles()->counter, c.counter);
        if (!tile())
            continue;
        EXPECT_EQ(!tile()->view->isHidden(), c.visible);
        EXPECT_EQ(tile()->view->superview(), ViewManager::sharedInstance()->isoLayer().get());
    }
}

// The rules run the tile only on the iPad of the traditional edition.
TEST_F(LiveTileTests, OnlyTheTraditionalEditionOnTheIPadHasTheTile)
{
    struct Case {
        const char* folder;
        bool pad;
        bool tile;
    };
    for (const Case& c : { Case { "zh_tw/", true, true }, Case { "zh_cn/", true, false },
             Case { "zh_tw/", false, false }, Case { "zh_cn/", false, false } }) {
        SCOPED_TRACE(std::string(c.folder) + (c.pad ? " iPad" : " phone"));
        rules->applyClientNetworkRule(c.folder, c.pad, false);
        // Without a new manager, the tile created by the first case would still exist and the
        // later cases, which expect none, would fail.
        freshTiles();
        frame();
        EXPECT_EQ(bool(tile()), c.tile);
    }
}

// Created at the device's place and size; a record resizes it for its incentive strip.
TEST_F(LiveTileTests, TheTileIsPlacedAndSizedByDeviceAndIncentive)
{
    struct Case {
        ScreenKind screen;
        Rect created, withIncentive, without;
    };
    // The first frame and the one after a record differ slightly on the iPad, 86 against 85 wide.
    // The incentive strip accounts for the height: 130 - 108 = 22 there and 180 - 148 = 32 on the
    // retina phone.
    const Case cases[] = {
        { ScreenKind::Pad, { 935, 515, 86, 130 }, { 935, 515, 85, 130 }, { 935, 515, 85, 108 } },
        { ScreenKind::RetinaPhone, { 1010, 430, 116, 180 }, { 1010, 430, 116, 180 }, { 1010, 430, 116, 148 } },
    };
    // Nothing to show: the tile keeps its first frame.
    rules->allowFacebookTile = rules->allowSocialUserTile = rules->allowContactsTile = rules->allowGamePromoTile
        = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.screen));
        DeviceInfo::Options options;
        options.screen = c.screen;
        // Has to be installed before the tile is created, since the tile takes its place and size
        // from the device at that moment.
        DeviceInfo::install(std::make_shared<DeviceInfo>(options));
        freshTiles();
        frame();
        ASSERT_TRUE(tile());
        EXPECT_EQ(tile()->view->frame(), c.created);
        // Drawing a record directly does not ask the rules, so this works although all four kinds
        // are switched off above.
        tiles()->updateTile(
            Value::dictionary({ { "type", "0" }, { "data", "1" }, { "incentive", "5" }, { "incentivetype", "2" } }));
        EXPECT_EQ(tile()->view->frame(), c.withIncentive);
        EXPECT_FALSE(tile()->incentvieView->isHidden());
        tiles()->updateTile(Value::dictionary({ { "type", "0" }, { "data", "1" } }));
        EXPECT_EQ(tile()->view->frame(), c.without);
        EXPECT_TRUE(tile()->incentvieView->isHidden());
    }
}

// With everything to show, the content changes only when more than the period has passed (or at
// once when forced), in the order friend, contact, game, login.
TEST_F(LiveTileTests, TheContentChangesAfterMoreThanThePeriodInItsOrder)
{
    addPeople(game->socialUserWithKIVData, { person(1, "f1", "Mei") });
    addPeople(game->contactsUserData, { person(2, "c1", "Lan") });
    game->x_promo_offers = Value::array({ offer("Puzzle", 2, 50) });
    struct Step {
        double at;
        bool forced;
        int kind;
        int shownType;
    };
    // With a period of 10, the frame at 1010 is exactly 10 after the change at 1000 and keeps the
    // friend, while 1010.001 is past it. 1022.5 lies 10.5 after the forced change at 1012, and
    // 1033 another 10.5 later, where the order starts over with the friend.
    const Step steps[] = {
        { 1000, false, 1, 1 }, // the first content is a friend
        { 1010.0, false, 1, 1 }, // exactly a period: no change
        { 1010.001, false, 2, 2 }, // more than a period
        { 1012, true, 3, 3 }, // forced: at once
        { 1022.5, false, 0, 0 },
        { 1033, false, 1, 1 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        clock = s.at;
        frame(s.forced);
        EXPECT_EQ(tiles()->currentTileType, s.kind);
        EXPECT_EQ(shown()["type"].asInt(), s.shownType);
    }
    EXPECT_DOUBLE_EQ(tiles()->lastTime, 1033);
}

// A kind with nothing to show gives way to the next one on the very next frame.
TEST_F(LiveTileTests, AKindWithNothingToShowPassesOnTheNextFrame)
{
    game->x_promo_offers = Value::array({ offer("Puzzle", 2, 50) });
    frame(); // friends: none
    EXPECT_EQ(tiles()->currentTileType, 1);
    // An empty kind moves currentTileType on but leaves lastTime alone. As 1000 - 0 still exceeds
    // the period, the next frame tries the next kind without the clock moving.
    EXPECT_EQ(tiles()->lastTime, 0);
    frame(); // contacts: none
    EXPECT_EQ(tiles()->currentTileType, 2);
    EXPECT_EQ(tiles()->lastTime, 0);
    frame();
    EXPECT_EQ(tiles()->currentTileType, 3);
    EXPECT_EQ(tiles()->lastTime, clock);
    EXPECT_EQ(shown()["name"].asString(), "Puzzle");
}

// Logins offer Facebook, OpenFeint and Game Center in turn; a network already logged in or switched
// off is skipped and the content stays for a full period.
TEST_F(LiveTileTests, LoginsRotateAndSkipLoggedInOrSwitchedOffNetworks)
{
    std::vector<std::string> offered;
    for (int i = 0; i < 4; ++i) {
        // The kind is set by hand so that getUpdatedTileData() builds a login record at once,
        // without frames or clock. The fourth call wraps around to the first network.
        tiles()->currentTileType = 0;
        offered.push_back(tiles()->getUpdatedTileData()["data"].asString());
    }
    EXPECT_EQ(offered, (std::vector<std::string> { "1", "4", "8", "1" }));

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "logged in to Facebook", [this] { game->loginMask = 1; } },
        { "Facebook switched off", [this] { rules->isFacebookEnable = false; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->loginMask = 0;
        rules->isFacebookEnable = true;
        game->x_promo_offers = Value::array({ offer("Puzzle", 2, 50) });
        freshTiles();
        c.change();
        // One before the game in the order, so the next due frame shows the offer and the one
        // after it reaches the login.
        tiles()->currentTileType = 2;
        clock = 2000;
        frame(); // the game
        ASSERT_EQ(tiles()->currentTileType, 3);
        clock = 2010.5;
        frame(); // the login of Facebook: skipped
        EXPECT_EQ(tiles()->currentTileType, 0);
        // The skipped network still uses up its turn: the index goes from 0 to 1, and lastTime is
        // set although nothing new is drawn. An empty friend or contact kind differs here, as it
        // leaves lastTime alone. The frame at 2015 is just 4.5 later and therefore changes
        // nothing.
        EXPECT_EQ(tiles()->currentSocialLoginIndex, 1);
        EXPECT_DOUBLE_EQ(tiles()->lastTime, 2010.5) << "the content stays a full period";
        EXPECT_EQ(shown()["type"].asInt(), 3);
        clock = 2015;
        frame();
        EXPECT_EQ(tiles()->currentTileType, 0);
    }
}

// Each attempt of a draw that meets an invited key drops that key; a draw may answer nobody while
// uninvited keys remain.
TEST_F(LiveTileTests, DrawsDropInvitedKeysOneAttemptEach)
{
    auto a = person(1, "a", "A"), b = person(1, "b", "B"), c = person(1, "c", "C"), d = person(1, "d", "D");
    addPeople(game->socialUserWithKIVData, { a, b, c, d });
    // The first draw also fills the key list from the dictionary; no key is dropped because nobody
    // is invited yet.
    scriptedDraws = { 0 };
    EXPECT_EQ(tiles()->getNonInvitedKIVUser(), a);
    EXPECT_EQ(tiles()->toDisplaySocialKeys, (std::vector<std::string> { "k:a", "k:b", "k:c", "k:d" }));
    // The dictionary shares these objects, as the pointer comparison above shows, so the next draw
    // sees the marks without the dictionary being written again.
    a->invited = b->invited = c->invited = true;

    struct Step {
        std::shared_ptr<KIVUser> drawn;
        std::vector<std::string> left;
    };
    // Index 0 is drawn throughout. Four keys allow two attempts, which drop a and b; the two keys
    // left allow one, which drops c; the last key then answers d. So a null answer does not mean
    // that everyone is invited: d was free all along.
    const Step steps[] = {
        { nullptr, { "k:c", "k:d" } }, // a and b dropped, the attempts run out
        { nullptr, { "k:d" } }, // c dropped
        { d, { "k:d" } },
    };
    for (const Step& s : steps) {
        scriptedDraws = { 0, 0, 0, 0 };
        EXPECT_EQ(tiles()->getNonInvitedKIVUser(), s.drawn);
        EXPECT_EQ(tiles()->toDisplaySocialKeys, s.left);
    }
}

// Drawn from the seeded engine, every uninvited friend comes up and only they do; the invited
// ones are dropped on the way.
TEST_F(LiveTileTests, SeededDrawsOfferEveryUninvitedFriendAndNoInvitedOne)
{
    std::vector<std::shared_ptr<KIVUser>> people;
    for (const char* id : { "p1", "p2", "p3", "p4", "p5", "p6" })
        people.push_back(person(1, id, id));
    addPeople(game->socialUserWithKIVData, people);
    // This draw puts all six keys on the list before anyone is invited; the marks below then have
    // to be found and dropped by later draws.
    ASSERT_TRUE(tiles()->getNonInvitedKIVUser());
    for (std::size_t i = 0; i < 6; i += 2)
        people[i]->invited = true;
    std::set<std::string> drawn;
    // Draws that run out of attempts answer null and are passed over; 200 rounds leave ample room
    // for the three invited keys to go and the three others to come up.
    for (int i = 0; i < 200; ++i)
        if (auto person = tiles()->getNonInvitedKIVUser()) {
            EXPECT_FALSE(person->invited);
            drawn.insert(person->userID);
        }
    EXPECT_EQ(drawn, (std::set<std::string> { "p2", "p4", "p6" }));
    auto left = tiles()->toDisplaySocialKeys;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string> { "k:p2", "k:p4", "k:p6" }));
}

// The key list is refreshed only when the dictionary's size changed; a drawn key whose person is
// gone answers nobody and stays.
TEST_F(LiveTileTests, TheKeyListFollowsTheDictionarysSizeOnly)
{
    addPeople(game->contactsUserData, { person(2, "a", "A"), person(2, "b", "B") });
    scriptedDraws = { 0 };
    ASSERT_TRUE(tiles()->getNonInvitedContacts());
    EXPECT_EQ(tiles()->lastContactUsersMarker(), 2u);

    // One person leaves and one joins, so the size stays 2 and equals the marker. The list still
    // holds k:b, and index 1 draws that key, whose person no longer exists.
    game->contactsUserData.remove("k:b");
    addPeople(game->contactsUserData, { person(2, "c", "C") }); // same size: not noticed
    scriptedDraws = { 1 };
    EXPECT_EQ(tiles()->getNonInvitedContacts(), nullptr);
    EXPECT_EQ(tiles()->toDisplayContactKeys, (std::vector<std::string> { "k:a", "k:b" }));

    // The size is now 3 against a marker of 2, so the missing keys are appended. The list grows to
    // four because the stale k:b is kept, which puts k:d at index 3.
    addPeople(game->contactsUserData, { person(2, "d", "D") }); // one more: c and d join
    scriptedDraws = { 3 };
    EXPECT_EQ(tiles()->getNonInvitedContacts()->userID, "d");
    EXPECT_EQ(tiles()->toDisplayContactKeys, (std::vector<std::string> { "k:a", "k:b", "k:c", "k:d" }));
}

// Offers come in turn and start again at the first when the list ran out or shrank.
TEST_F(LiveTileTests, OffersComeInTurn)
{
    game->x_promo_offers = Value::array({ offer("A", 1, 0), offer("B", 1, 0), offer("C", 1, 0) });
    std::vector<std::string> titles;
    for (int i = 0; i < 4; ++i) {
        tiles()->currentTileType = 3;
        titles.push_back(tiles()->getUpdatedTileData()["data"]["game_title"].asString());
    }
    EXPECT_EQ(titles, (std::vector<std::string> { "A", "B", "C", "A" }));
    // The index names the next offer to show. With one offer left, 2 is out of range, so the turn
    // starts again at 0, answers D and moves on to 1.
    game->x_promo_offers = Value::array({ offer("D", 1, 0) });
    tiles()->currentCorssPromoIndex = 2;
    EXPECT_EQ(tiles()->getUpdatedTileData()["data"]["game_title"].asString(), "D");
    EXPECT_EQ(tiles()->currentCorssPromoIndex, 1);
}

// Each kind's record carries the incentive of its event while rewards are left and the amount is
// above 0; a login names its reward type always.
TEST_F(LiveTileTests, RecordsCarryTheirEventsIncentive)
{
    // Two rows are there to be refused: join_openfeint has an amount of 0 and
    // send_invite_gamecenter has no rewards left. A Game Center login has no row at all and gets
    // type "0".
    useIncentives({ { "join_fb", 2, 5, 1 }, { "join_openfeint", 1, 0, 1 }, { "send_invite_fb", 1, 100, 5 },
        { "send_invite_gamecenter", 1, 100, 0 }, { "send_invite_openfeint", 4, 25, 5 },
        { "invite_email", 3, 10, 10 } });
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int kind;
        Value incentive, type;
    };
    // Replaces all friends by a single one, so the draw can only meet that person, whose network
    // bit decides which invitation event is looked up.
    auto friendOn = [this](int bit) {
        return [this, bit] {
            game->socialUserWithKIVData = Value();
            addPeople(game->socialUserWithKIVData, { person(bit, "f", "F") });
        };
    };
    const Case cases[] = {
        { "Facebook login", [] { tiles()->currentSocialLoginIndex = 0; }, 0, "5", "2" },
        { "OpenFeint login, no amount", [] { tiles()->currentSocialLoginIndex = 1; }, 0, Value(), "1" },
        { "Game Center login, no incentive", [] { tiles()->currentSocialLoginIndex = 2; }, 0, Value(), "0" },
        { "Facebook friend", friendOn(1), 1, "100", "1" },
        { "OpenFeint friend", friendOn(4), 1, "25", "4" },
        { "Game Center friend, none left", friendOn(8), 1, Value(), Value() },
        { "contact", [this] { addPeople(game->contactsUserData, { person(2, "c", "C") }); }, 2, "10", "3" },
        { "offer with a reward", [this] { game->x_promo_offers = Value::array({ offer("A", 2, 50) }); }, 3, "50", "2" },
        { "offer without a reward", [this] { game->x_promo_offers = Value::array({ offer("A", 2, 0) }); }, 3, Value(),
            Value() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before prepare(), which sets the login index on the manager in use; a later
        // release would lose it.
        freshTiles();
        c.prepare();
        tiles()->currentTileType = c.kind;
        Value record = tiles()->getUpdatedTileData();
        ASSERT_TRUE(record.isKeyed());
        EXPECT_EQ(record["type"].asString(), std::to_string(c.kind));
        EXPECT_EQ(record["incentive"], c.incentive);
        EXPECT_EQ(record["incentivetype"], c.type);
    }
    useIncentives({ { "invite_email", 3, 10, 0 } });
    freshTiles();
    // The contact from the table above is still in the dictionary, so either may be drawn; the
    // check looks at the missing reward and not at the person.
    addPeople(game->contactsUserData, { person(2, "c2", "C") });
    tiles()->currentTileType = 2;
    EXPECT_FALSE(tiles()->getUpdatedTileData().contains("incentive")) << "no contact reward left";
}

// A record draws its name, picture, button text and incentive strip.
TEST_F(LiveTileTests, ARecordDrawsItsKind)
{
    frame();
    ASSERT_TRUE(tile());
    const Value friendValue = KIVUser::toValue(person(1, "f1", "Mei"));
    const Value contactValue = KIVUser::toValue(person(2, "c1", "Lan"));
    struct Case {
        Value record;
        const char* name;
        const char* thumbnail; // "" for a person's avatar
        std::string button;
        Value incentive, icon;
    };
    // Without an amount or kind the key is left out of the record altogether, the same form the
    // manager gives a record without a reward.
    auto rec = [](const char* type, Value data, const char* amount = nullptr, const char* kind = nullptr) {
        Value r = Value::dictionary({ { "type", type }, { "data", std::move(data) } });
        if (amount)
            r.set("incentive", amount);
        if (kind)
            r.set("incentivetype", kind);
        return r;
    };
    // Reward types 1 to 4 pick the silver, gold, energy and XP icons. A type without an icon, like
    // 7, still draws the amount; a record without an incentive draws neither.
    const Case cases[] = {
        { rec("0", "1", "5", "1"), "Facebook", "fb_logo.png", text(2), text(1) + " 5", "icon_silver.png" },
        { rec("0", "4", "5", "2"), "Openfeint", "of_logo.png", text(2), text(1) + " 5", "icon_gold.png" },
        { rec("0", "8"), "GameCenter", "gc_logo.png", text(2), Value(), Value() },
        { rec("1", friendValue, "20", "3"), "Mei", "", text(3), text(1) + " 20", "icon_energy.png" },
        { rec("1", friendValue, "20", "4"), "Mei", "", text(3), text(1) + " 20", "icon_liveTile_XP.png" },
        { rec("2", contactValue, "20", "7"), "Lan", "", text(4), text(1) + " 20", Value() },
        { rec("3", offer("Puzzle", 2, 50), "50", "2"), "Puzzle", "img/xpromo/Puzzle_tile.jpg", text(5), text(1) + " 50",
            "icon_gold.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.describe());
        tiles()->updateTile(c.record);
        Value drawn = shown();
        EXPECT_EQ(drawn["name"].asString(), c.name);
        EXPECT_EQ(drawn["thumbnail"].asString(), c.thumbnail);
        // Avatar and thumbnail exclude each other: a person is drawn with the avatar and the
        // thumbnail image is hidden, while logins and games do the reverse.
        EXPECT_EQ(drawn["avatar"].asBool(), std::string(c.thumbnail).empty());
        EXPECT_EQ(tile()->thumbnailImage->isHidden(), std::string(c.thumbnail).empty());
        EXPECT_EQ(drawn["button"].asString(), c.button);
        EXPECT_EQ(drawn["incentive"], c.incentive);
        EXPECT_EQ(drawn["incentiveIcon"], c.icon);
        EXPECT_TRUE(drawn["buttonEnabled"].asBool());
        EXPECT_FALSE(drawn["checkMark"].asBool());
    }
}

// A tap does what the tile proposes, reports it, and updates the tile.
TEST_F(LiveTileTests, ATapDoesWhatTheTileProposes)
{
    manager();
    frame();
    struct Case {
        const char* name;
        Value record;
        std::string popup, tracked, trackedName;
        bool tick, buttonEnabled;
    };
    // Logins and games open a popup and leave the button on. Invitations open none and switch the
    // button off until an answer comes; a friend gets the check mark at once, a contact does not.
    const Case cases[] = {
        { "login", Value::dictionary({ { "type", "0" }, { "data", "1" } }), "SocialPopUp", "livetile social_login",
            "Facebook", false, true },
        { "Facebook friend",
            Value::dictionary({ { "type", "1" }, { "data", KIVUser::toValue(person(1, "f1", "Mei")) } }), "",
            "livetile social_invite", "fbm", true, false },
        { "OpenFeint friend",
            Value::dictionary({ { "type", "1" }, { "data", KIVUser::toValue(person(4, "o1", "Ou")) } }), "",
            "livetile social_invite", "openfeint", true, false },
        { "Game Center friend",
            Value::dictionary({ { "type", "1" }, { "data", KIVUser::toValue(person(8, "g1", "Gu")) } }), "",
            "livetile social_invite", "gamecenter", true, false },
        { "contact", Value::dictionary({ { "type", "2" }, { "data", KIVUser::toValue(person(2, "c1", "Lan")) } }), "",
            "livetile social_invite", "iphone", false, false },
        { "game", Value::dictionary({ { "type", "3" }, { "data", offer("Puzzle", 2, 50) } }), "MoreGamesViewController",
            "livetile tap_xpromo", "-", false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popups.clear();
        tracked.clear();
        trackedNames.clear();
        tiles()->updateTile(c.record);
        // Read after updateTile(), so the comparison below counts just what the tap adds.
        const int counter = tiles()->counter;
        tile()->inviteTileButtonPressed();
        EXPECT_EQ(tiles()->counter, counter + 1) << "every tap updates the tile";
        EXPECT_EQ(tracked, std::vector<std::string> { c.tracked });
        EXPECT_EQ(trackedNames, std::vector<std::string> { c.trackedName });
        if (c.popup.empty()) {
            EXPECT_TRUE(popups.empty());
        } else {
            ASSERT_EQ(popups.size(), 1u);
            // The log entry holds more than the class name, so this checks that it starts with the
            // expected one.
            EXPECT_EQ(popups[0].rfind(c.popup, 0), 0u) << popups[0];
        }
        EXPECT_EQ(!tile()->checkMark->isHidden(), c.tick);
        EXPECT_EQ(tile()->invite->isEnabled(), c.buttonEnabled);
    }
}

// The social popup opens on its invite tab; an invitation sets the next change half a period on.
TEST_F(LiveTileTests, TapsOpenTheInviteTabAndTimeOutInvitations)
{
    manager();
    frame();
    tiles()->updateTile(Value::dictionary({ { "type", "0" }, { "data", "1" } }));
    tile()->inviteTileButtonPressed();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NE(popups[0].find("index"), std::string::npos);
    EXPECT_NE(popups[0].find('4'), std::string::npos);

    // Half the period is taken in whole numbers: 10 / 2 and 11 / 2 are both 5, so lastTime is the
    // clock minus 5 either way. With a period of 10 the next change is then due once more than 5
    // have passed.
    for (int period : { 10, 11 }) {
        rules->refreshTimeForTile = period;
        // Moving the clock keeps the value left by the first round from satisfying the second.
        clock += 1;
        tiles()->updateTile(
            Value::dictionary({ { "type", "1" }, { "data", KIVUser::toValue(person(1, "f1", "Mei")) } }));
        tile()->inviteTileButtonPressed();
        EXPECT_DOUBLE_EQ(tiles()->lastTime, clock - 5) << period;
    }
}

// The invitation's result: success records it (a contact also claims its reward), a failure
// re-enables the tile and forgets the invitation, another screen's answer is ignored.
TEST_F(LiveTileTests, TheInvitationsResultIsFollowed)
{
    auto social = manager();
    frame();
    struct Case {
        const char* name;
        int bit, code;
        bool rewarded, failPopup, invited, buttonEnabled;
    };
    // Just one combination opens the failure popup: code 5 from Facebook. The same code from
    // OpenFeint, or another code from Facebook, re-enables the tile silently.
    const Case cases[] = {
        { "contact sent", 2, 0, true, false, true, false },
        { "friend sent", 1, 0, false, false, true, false },
        { "Facebook refused (5)", 1, 5, false, true, false, true },
        { "OpenFeint refused (5)", 4, 5, false, false, false, true },
        { "Facebook failed otherwise", 1, 3, false, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        popups.clear();
        // A new object starts uninvited, but the id repeats between cases. "friend sent" leaves p1
        // remembered as invited on Facebook, so the refusal that follows has to clear that stored
        // entry and not merely the object's mark.
        auto someone = person(c.bit, "p1", "Pat");
        tiles()->updateTile(
            Value::dictionary({ { "type", c.bit == 2 ? "2" : "1" }, { "data", KIVUser::toValue(someone) } }));
        tile()->inviteTileButtonPressed();
        ASSERT_TRUE(tile()->operationKey);
        // Sent as a failure on purpose: if the tile took it for its own answer, the button would
        // come back on.
        inviteAnswered(std::string("another screen's"), c.bit, 3);
        EXPECT_FALSE(tile()->invite->isEnabled()) << "another key is ignored";

        inviteAnswered(tile()->operationKey, c.bit, c.code);
        EXPECT_EQ(someone->invited, c.invited);
        // A second object with the same id and network, so the answer must come from the stored
        // data and not from the mark on the one just invited.
        auto stored = person(c.bit, "p1", "Pat");
        EXPECT_EQ(social->getAndUpdateUserInviteData(*stored), c.invited) << "what the defaults remember";
        EXPECT_EQ(tile()->invite->isEnabled(), c.buttonEnabled);
        if (c.buttonEnabled) {
            EXPECT_TRUE(tile()->checkMark->isHidden());
        }
        if (c.rewarded) {
            ASSERT_EQ(startedNames(), std::vector<std::string> { "CollectRewardAction 12313" });
            EXPECT_EQ(started[0].parameters, Value::dictionary({ { "SET_EVENT_ID", 1 }, { "SET_PARAM_TYPE", 1 } }));
        } else {
            // Other actions may well have been started; what is ruled out is a reward claim for a
            // friend or a failed invitation.
            for (const auto& s : started)
                EXPECT_NE(s.name, "CollectRewardAction");
        }
        EXPECT_EQ(std::count_if(popups.begin(), popups.end(),
                      [](const std::string& p) { return p.rfind("GenericPopUp", 0) == 0; }),
            c.failPopup ? 1 : 0);
    }
}

// The social manager updates the tile when a garden switch ends; the tile knows the start-up
// loaded its data.
TEST_F(LiveTileTests, AGardenSwitchAndTheStartUpReachTheTile)
{
    frame();
    const int counter = tiles()->counter;
    manager()->gardenSwitchCompleted();
    EXPECT_EQ(tiles()->counter, counter + 1);
    // Updates and garden switches do not count as loading; the flag changes with loadData().
    EXPECT_FALSE(tiles()->isDataLoaded);
    tiles()->loadData();
    EXPECT_TRUE(tiles()->isDataLoaded);
}

} // namespace
} // namespace tessaly
