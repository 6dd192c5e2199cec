// Neighbour visits: the garden switch both ways, the visit reward, likes and Blitz.

#include "SocialGameHostFixture.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/vo/MissionVO.h"
#include "social/NeighborVO.h"
#include "social/VisitFriendsGardenController.h"
#include "social/VisitPopups.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ResourcePaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tessaly::test {

// Each load, popup and host call ends in a recorder instead of the real thing: the three named
// actions land in `started`, the two panels in `popups` and the host's calls in `gameHost->log`.
// An action stays open until the test answers it by its index in `started`, so a test can look at
// the state between two steps.
class VisitsTests : public SocialManagerFixture {
protected:
    VisitsTests()
    {
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        // The member initializer has already made the host when this body runs, so the manager
        // gets the same recorder that the tests read.
        m_social->parts().gameHost = gameHost;
        auto actions = ActionManager::sharedInstance();
        // The factories copy the pointer to a string literal, which outlives the loop, but they
        // also hold `this`: they are good for the life of this fixture, and each new fixture
        // registers its own.
        for (const char* name : { "MuseumLoadAction", "BuildUserGarden", "UserLikeGardenAction" })
            actions->registerAction(name, [this, name] { return std::make_shared<RecordedAction>(started, name); });
        for (const char* name : { "VisitGardenPopup", "RewardVisitNeighbourPopUp" })
            ViewManager::sharedInstance()->registerPopupClass(
                name, [this, name] { return std::make_shared<LoggedPanel>(popups, name); });
        // The balances from which the reward tests count: with 5 experience, 20 silver and 3
        // energy granted they become 105, 70 and 13.
        UserModel::shared()->setXp(100);
        UserModel::shared()->setIngameCash(50);
        UserModel::shared()->setEnergy(10);
    }

    // Builds the answer to the garden load. The banner's figures come from here too: 250
    // experience gives the level and 7 the likes. The silver is the last parameter because most
    // callers leave it at 20.
    static Value garden(int rewardedXp, int rewardedEnergy, int hasLiked, int blitz, int rewardedSilver = 20)
    {
        return Value::dictionary(
            { { "user",
                  Value::dictionary({ { "uid", "20001" }, { "play_id", "Bamboo88" }, { "garden_name", "竹林小筑" },
                      { "xp", 250 }, { "garden_liking_score", 7 } }) },
                { "museum_decorations", Value::array() }, { "decoration_definitions", Value::array() },
                { "neighbor_bonus_visit",
                    Value::dictionary({ { "rewarded_xp", rewardedXp }, { "rewarded_ingame", rewardedSilver },
                        { "rewarded_energy", rewardedEnergy }, { "ingame_cur", 20 } }) },
                { "has_liked", hasLiked }, { "is_blitz_valid", blitz } });
    }
    // Asks for a visit from `source`, runs the frame and answers both replies.
    void visit(const Value& reply, int source = 2)
    {
        manager()->visitFriendGardenwithId("20001", "竹林小筑", source);
        // The request alone starts no load; the poll does, and so it must come before the first
        // answer.
        manager()->pollVisitTarget();
        complete(started.size() - 1, reply);
        // The same index expression names another action now: the answer to MuseumLoadAction has
        // started BuildUserGarden, which is the newest entry and is content with a null reply.
        complete(started.size() - 1, Value());
    }
    int state() const { return FriendModel::sharedInstance()->gardenOwnershipState(); }

    std::shared_ptr<RecordingGameHost> gameHost = std::make_shared<RecordingGameHost>();
};

// Follows one visit through its stages. The ownership state goes from 60001 to 60003 at the poll,
// to 60002 when the build is answered, and back through 60003 on the way home.
TEST_F(VisitsTests, TheRoadGoesToTheNeighbourAndBackHome)
{
    auto m = manager();
    m->visitFriendGardenwithId("20001", "竹林小筑", 2);
    // Asking just notes the target. The state is still the old one, which leaves room for a later
    // request to replace this one before the poll.
    EXPECT_EQ(m->visiting_target, 50003);
    EXPECT_EQ(state(), 60001);
    m->pollVisitTarget();
    EXPECT_EQ(m->visiting_target, 50001);
    EXPECT_EQ(state(), 60003);
    ASSERT_EQ(popups.size(), 1u);
    // A popup is logged as its name, a space and its described parameters. The expected text goes
    // through describe() as well, so the test does not depend on how a dictionary is printed.
    EXPECT_EQ(
        popups[0], "VisitGardenPopup " + Value::dictionary({ { "desc", "VisitGardenPopup.a2 竹林小筑" } }).describe());
    ASSERT_EQ(startedNames().back(), "MuseumLoadAction 10000");
    EXPECT_EQ(started.back().parameters.describe(),
        Value::dictionary({ { "userId", "u1" }, { "friendId", "20001" } }).describe());

    complete(started.size() - 1, garden(0, 0, 0, 1));
    auto friends = FriendModel::sharedInstance();
    ASSERT_TRUE(friends->activeFriend());
    EXPECT_EQ(friends->activeFriend()->playId.value_or(""), "Bamboo88");
    EXPECT_TRUE(friends->activeFriend_is_blitz_valid);
    // The waiting popup closes with the answer to the load, while the build is still open and the
    // state is still 60003.
    EXPECT_FALSE(ViewManager::sharedInstance()->isPopupVisible("VisitGardenPopup"));
    ASSERT_EQ(startedNames().back(), "BuildUserGarden 10001");
    EXPECT_TRUE(started.back().parameters["museumdecorations"].isArray());
    EXPECT_EQ(state(), 60003);

    // Emptied here so that the list below holds just what the build's completion calls, in its
    // order.
    gameHost->log.clear();
    complete(started.size() - 1, Value());
    EXPECT_EQ(state(), 60002);
    EXPECT_EQ(gameHost->log,
        (std::vector<std::string> { "showBackButton", "questIcons off", "nameParts off", "updateReputationGain" }));
    auto banner = m->visitFriendsGardenController();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->displayNameLabel->text(), "竹林小筑") << "the person's name: the garden's without a network";
    // The level is worked out by the game from the reply's 250 experience, so a change of the
    // level table does not break this test.
    EXPECT_EQ(
        banner->level->text(), "VisitFriendsGardenController.a3 " + std::to_string(game->calculateLevelWithXp(250)));
    EXPECT_EQ(banner->likes->text(), "VisitFriendsGardenController.a4 7");
    // The reply said has_liked 0 and is_blitz_valid 1, which is why both the like button and the
    // exclamation mark are shown.
    EXPECT_FALSE(banner->likeButton->isHidden());
    EXPECT_FALSE(banner->exclamation->isHidden());
    EXPECT_EQ(banner->view()->superview(), ViewManager::sharedInstance()->isoLayer().get());

    // Home: the back button, the next frame, the own garden 0.1 s later and its completion.
    popups.clear();
    gameHost->log.clear();
    m->handleEvents(nullptr);
    // As on the way out, the button sets a target and clears the neighbour at once, and the switch
    // itself waits for the poll.
    EXPECT_EQ(m->visiting_target, 50002);
    EXPECT_TRUE(m->visiting_neighbor.empty());
    m->pollVisitTarget();
    EXPECT_EQ(state(), 60003);
    EXPECT_FALSE(m->visitFriendsGardenController());
    EXPECT_EQ(popups,
        (std::vector<std::string> {
            "VisitGardenPopup " + Value::dictionary({ { "desc", "VisitGardenPopup.a1" } }).describe() }));
    // The two steps stand on either side of the 0.1 s delay: nothing at 0.09 s, the own garden at
    // 0.11 s.
    advance(0.09);
    EXPECT_TRUE(gameHost->log.empty());
    advance(0.02);
    EXPECT_EQ(gameHost->log, (std::vector<std::string> { "showUserBuilding" }));
    // The garden builder's own-garden completion.
    friends->setGardenOwnershipState(60001);
    m->gardenSwitchCompleted();
    // The log was not emptied since the delay, so showUserBuilding still leads the list.
    EXPECT_EQ(gameHost->log, (std::vector<std::string> { "showUserBuilding", "questIcons on", "nameParts on" }));
    EXPECT_FALSE(ViewManager::sharedInstance()->isPopupVisible("VisitGardenPopup"));
}

// The target is a single slot, not a queue: the second request overwrites the first.
TEST_F(VisitsTests, ALaterRequestBeforeTheFrameWins)
{
    auto m = manager();
    m->visitFriendGardenwithId("20001", "竹林小筑", 2);
    m->visitFriendGardenwithId("20002", "桃花坞", 2);
    m->pollVisitTarget();
    // A second poll finds the target used up and starts no further load, so the count below stays
    // at 1.
    m->pollVisitTarget();
    const auto names = startedNames();
    ASSERT_EQ(std::count(names.begin(), names.end(), "MuseumLoadAction 10000"), 1);
    EXPECT_EQ(stringValueOf(started.back().parameters["friendId"]), "20002");
}

TEST_F(VisitsTests, AFailedLoadGoesHomeInOrder)
{
    auto m = manager();
    m->visitFriendGardenwithId("20001", "竹林小筑", -1);
    m->pollVisitTarget();
    // Drops what the outward switch logged, leaving the way home alone in the list.
    gameHost->log.clear();
    EXPECT_FALSE(failAt(started.size() - 1, Value::dictionary({ { "errorVO", "x" } })));
    EXPECT_FALSE(ViewManager::sharedInstance()->isPopupVisible("VisitGardenPopup"));
    // No clock is advanced between the failure and this check, unlike the 0.1 s wait after the
    // back button.
    EXPECT_EQ(gameHost->log, (std::vector<std::string> { "showUserBuilding" }));
}

// Experience alone decides about the whole reward: with 0 experience the 3 energy and 20 silver of
// the same reply are not granted either.
TEST_F(VisitsTests, TheRewardComesOnlyWithPositiveExperience)
{
    auto user = UserModel::shared();
    struct Case {
        int rewardedXp, rewardedEnergy;
        bool rewarded;
    };
    // The order matters, as both cases share one user: the unrewarded visit comes first and leaves
    // 100, 50 and 10 for the second to count from.
    for (const Case& c : { Case { 0, 3, false }, Case { 5, 3, true } }) {
        popups.clear();
        int notices = 0;
        NotificationCenter::defaultCenter().setPostHook([&](const Notification&) { ++notices; });
        visit(garden(c.rewardedXp, c.rewardedEnergy, 0, 0));
        // The hook refers to a counter that lives for one pass of the loop, so it is taken out
        // before that counter goes.
        NotificationCenter::defaultCenter().setPostHook({});
        EXPECT_EQ(user->xp(), c.rewarded ? 105 : 100);
        EXPECT_EQ(user->ingameCash(), c.rewarded ? 70 : 50);
        EXPECT_EQ(user->energy(), c.rewarded ? 13 : 10);
        // The logged text goes on with the popup's parameters, so the name is compared as a
        // prefix.
        const bool shown = std::any_of(popups.begin(), popups.end(),
            [](const std::string& p) { return p.rfind("RewardVisitNeighbourPopUp", 0) == 0; });
        EXPECT_EQ(shown, c.rewarded);
        if (c.rewarded) {
            // The title is the garden name given to the visit request. The other texts appear as
            // their keys, and the reward popup must be the last one opened, after the waiting
            // popup.
            EXPECT_NE(popups.back().find("\"titleText\":\"竹林小筑\",\"messageText\":\"RewardVisitNeighbourPopup.a2\","
                                         "\"smallTitleText\":\"RewardVisitNeighbourPopup.a4\""),
                std::string::npos)
                << popups.back();
        }
    }
}

// The reward's figures are the server's: at the ends of their 32-bit range the sums stop there.
TEST_F(VisitsTests, TheRewardsSumsStopAtTheEndsOfTheRange)
{
    constexpr int kMost = std::numeric_limits<std::int32_t>::max();
    constexpr int kLeast = std::numeric_limits<std::int32_t>::min();
    auto user = UserModel::shared();
    struct Case {
        int xp, silver, energy; // rewarded
        int heldXp, heldSilver, heldEnergy;
        int expectedXp, expectedSilver, expectedEnergy;
    };
    // The first row would reach 2147483647 + 100 and stops at 2147483647. In the second,
    // -2147483648 + 50 is -2147483598, which still fits and is kept exactly. The third starts at
    // -50, would fall below the range and stops at its lower end.
    const Case cases[] = {
        { kMost, kMost, kMost, 100, 50, 10, kMost, kMost, kMost },
        { 5, kLeast, kLeast, 100, 50, 10, 105, kLeast + 50, kLeast + 10 },
        { 5, kLeast, kLeast, 100, -50, -10, 105, kLeast, kLeast },
        { kMost, kMost, kMost, kMost, kMost, kMost, kMost, kMost, kMost },
        // No reward below one point of experience, however large the rest.
        { kLeast, kMost, kMost, 100, 50, 10, 100, 50, 10 },
    };
    for (const Case& c : cases) {
        // Each row sets its own holdings, so the rows do not build on one another.
        user->setXp(c.heldXp);
        user->setIngameCash(c.heldSilver);
        user->setEnergy(c.heldEnergy);
        // Mind the order: garden() takes the energy second and the silver last, while the table
        // lists the silver before the energy.
        visit(garden(c.xp, c.energy, 0, 0, c.silver));
        EXPECT_EQ(user->xp(), c.expectedXp) << c.xp;
        EXPECT_EQ(user->ingameCash(), c.expectedSilver) << c.silver;
        EXPECT_EQ(user->energy(), c.expectedEnergy) << c.energy;
    }
}

// Two visits in one test: the first reply says the garden is already liked, the second that it is
// not.
TEST_F(VisitsTests, ALikeIsOfferedOnceAndCounted)
{
    auto m = manager();
    visit(garden(0, 0, 1, 0));
    EXPECT_TRUE(m->visitFriendsGardenController()->likeButton->isHidden());
    // Goes home between the visits, so the second one brings a new banner made from the second
    // reply.
    m->handleEvents(nullptr);
    m->pollVisitTarget();
    visit(garden(0, 0, 0, 0));
    auto banner = m->visitFriendsGardenController();
    ASSERT_FALSE(banner->likeButton->isHidden());
    m->likeVisitedGarden();
    // The button goes as soon as the like is sent, before any answer, so a second tap has nothing
    // to hit.
    EXPECT_TRUE(banner->likeButton->isHidden());
    ASSERT_EQ(startedNames().back(), "UserLikeGardenAction 76638");
    EXPECT_EQ(
        started.back().parameters.describe(), Value::dictionary({ { "uid_garden_visitor", "20001" } }).describe());
    complete(started.size() - 1,
        Value::dictionary({ { "payload",
            Value::dictionary({ { "communityUserVO", Value::dictionary({ { "garden_liking_score", 8 } }) } }) } }));
    // The banner opened with 7 likes; the reply's garden_liking_score of 8 is shown once the
    // answer is in.
    EXPECT_EQ(banner->likes->text(), "Likes 8");
}

// The source of the visit decides: 2 reopens the popup with index 2, while -1 and 0 open nothing.
TEST_F(VisitsTests, ComingHomeReopensTheSocialPopupOnlyForATab)
{
    for (int source : { 2, -1, 0 }) {
        popups.clear();
        // Source and state are set by hand, as the completion is the one step under test and needs
        // no real visit before it.
        manager()->visiting_source = source;
        FriendModel::sharedInstance()->setGardenOwnershipState(60001);
        manager()->gardenSwitchCompleted();
        const bool opened = ViewManager::sharedInstance()->isPopupVisible("SocialPopUp");
        EXPECT_EQ(opened, source >= 1) << source;
        if (opened) {
            EXPECT_EQ(popups.back(), "SocialPopUp " + Value::dictionary({ { "index", 2 } }).describe());
            // The popup would otherwise still be visible in the next pass, and the cases -1 and 0
            // would look as if they had opened it.
            ViewManager::sharedInstance()->closePopup("SocialPopUp");
        }
    }
}

// A null mission must return before it touches the host. With a mission, the scene's name becomes
// sceneName and its background_path becomes sceneURL.
TEST_F(VisitsTests, BlitzStartsTheMissionsSceneAndNoneDoesNothing)
{
    auto mission = std::make_shared<MissionVO>();
    mission->mid = "77";
    mission->scene = Value::dictionary({ { "name", "tea_house" }, { "background_path", "scenes/tea.zip" } });
    manager()->gotoBlitzSceneForMission(nullptr);
    EXPECT_TRUE(gameHost->log.empty());
    manager()->gotoBlitzSceneForMission(mission);
    EXPECT_EQ(gameHost->log,
        (std::vector<std::string> { "startHOGBlitzScene "
            + Value::dictionary({ { "sceneName", "tea_house" }, { "mid", "77" }, { "sceneURL", "scenes/tea.zip" } })
                  .describe() }));
}

// The reward popup centres itself and takes the game font at the iPad sizes; other devices keep
// the layout's sizes.
TEST_F(VisitsTests, TheRewardPopupIsCentredWithIPadFonts)
{
    // The device kind is shared by the whole process, so it is saved here and put back at the end
    // for the tests that follow.
    const auto settings = ProgramSettings::snapshot();
    for (bool pad : { true, false }) {
        ProgramSettings::setIsPadDevice(pad);
        auto popup = std::make_shared<RewardVisitNeighbourPopUp>();
        ASSERT_TRUE(popup->initWithDict(Value::dictionary({ { "titleText", "竹林小筑" }, { "xpText", "5" } })));
        const Rect frame = popup->view()->frame();
        // The width is cut to an integer and halved as an integer, while the height below is
        // halved as it is. A width of 1025 would give 512, not 512.5, and the comparison is exact.
        EXPECT_EQ(frame.origin.x, double(int(ViewManager::screenWidthPoints()) / 2) - frame.size.width / 2);
        EXPECT_EQ(frame.origin.y, ViewManager::screenHeightPoints() / 2 - frame.size.height / 2);
        EXPECT_EQ(popup->titleText->text(), "竹林小筑");
        EXPECT_EQ(popup->xpText->text(), "5");
        EXPECT_EQ(popup->buttonCancle->titleForState(ControlStateNormal), "RewardVisitNeighbourPopup.a3");
        const double sizes[] = { popup->titleText->font().size(), popup->smallTitleText->font().size(),
            popup->messageText->font().size(), popup->xpText->font().size() };
        // In the order of `sizes`: title, small title, message, experience. The first number of
        // each pair is the iPad's, the second the layout's.
        const double expected[] = { pad ? 30.0 : 26.0, pad ? 14.0 : 13.0, pad ? 14.0 : 13.0, pad ? 24.0 : 22.0 };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sizes[i], expected[i]) << pad << " " << i;
    }
    ProgramSettings::restore(settings);
}

} // namespace tessaly::test
