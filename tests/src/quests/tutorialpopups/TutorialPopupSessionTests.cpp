// The garden-name popup in the whole client against the local server: the name and the avatar a
// player picks reach the server's player, the player model and the top bar.
#include "garden/hud/ISOTopHudController.h"
#include "server/player/UserModel.h"
#include "shell/ViewManager.h"
#include "store/LevelUpPopup.h"
#include "support/EditionCharacters.h"
#include "support/GameSession.h"
#include "ui/Label.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace tessaly::test {
namespace {

// A new player from the launch to the garden-name popup of the tutorial's third step, by touch.
constexpr const char* kToTheNamePopup = R"(start
wait notification system_ready
tutorial-wait 0 within 10
tap id:welcome.start
tutorial-wait 1 within 5
advance 1
tap id:tutorialNext
tutorial-wait 2 within 5
advance 1
tap id:topHud.gardenNameButton
tutorial-wait 3 within 5
advance 0.6
)";

class TutorialPopupSession : public GameSessionFixture {
protected:
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }
    // The level-up popup the queue shows.
    static std::shared_ptr<LevelUpPopup> levelUp()
    {
        auto views = ViewManager::sharedInstance();
        return views->activeQueuedPopupName() == LevelUpPopup::kClassName
            ? std::dynamic_pointer_cast<LevelUpPopup>(views->activeQueuedPopup())
            : nullptr;
    }
    // A player of the content's: the demo player with these members of its user record.
    void addPlayer(const std::string& name, const nlohmann::json& user)
    {
        const auto folder = server().contentFolder() / "players";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (name + ".json")) << nlohmann::json { { "user", user } }.dump();
    }
};

TEST_F(TutorialPopupSession, ASavedNameAndAvatarReachTheServerAndTheTopBar)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\ntutorial-popup garden-name\nadvance 0.5\ntap id:gardenName.lulu\n"
         "tutorial-popup name 荷风小院\ntap id:gardenName.save\nwait notification activateIsoLayer within 10\n"
         "advance 0.5\n");
    auto calls = server().requestsFor("user.setGardenInfo");
    ASSERT_TRUE(calls.ok()) << calls.error();
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ((*calls)[0]["arguments"], nlohmann::json::array({ "荷风小院", "5" }));
    auto state = server().playerState();
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_EQ((*state)["user"]["garden_name"], "荷风小院");
    EXPECT_EQ((*state)["user"]["profile_pic_id"], 5);
    EXPECT_EQ(UserModel::shared()->profile_pic_id(), 5);
    EXPECT_EQ(ISOTopHudController::sharedInstance()->displayName->text(), "荷风小院");
}

// A level rise from experience ends with the level-up popup from the queue; at level 5 the
// goggles' unlock waits for the next scene and shows there.
TEST_F(TutorialPopupSession, ALevelRiseShowsTheLevelUpPopupAndTheHintUnlockInTheNextScene)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    // Level 5 of the demo table: 50 × 5 × 4 experience.
    UserModel::shared()->setXp(1000);
    play("advance 1\nwait view id:levelUp.tellFriends within 5\nstate tutorialPopups\n");
    Value shown = session().context().state("tutorialPopups")["tutorialPopups"];
    EXPECT_EQ(shown["levelUp"]["level"].asString(), "5");
    EXPECT_TRUE(shown["hintUnlock"].isNull());
    play("tap id:levelUp.cross\nadvance 1\nplay-scene 1001\nwait view id:unlockHint.ok within 30\n");
    shown = session().context().state("tutorialPopups")["tutorialPopups"];
    EXPECT_EQ(shown["hintUnlock"]["type"].asInt(), 1);
    EXPECT_EQ(shown["hintUnlock"]["picture"].asString(), "icon_gog.png");
    EXPECT_TRUE(shown["levelUp"].isNull());
}

// The experience of a play raises the player to level 4 (600 in the demo table): the popup names
// level 4 and pictures what the shop opens at 4 (the terracotta warrior and the scholar's study)
// and at 5 (the golden fountain, the drum and bell towers and the great wall, three pictured).
TEST_F(TutorialPopupSession, ALevelReachedInPlayNamesItselfAndTheItemsItOpens)
{
    addPlayer("nearlevel4", { { "xp", 440 } });
    play("server player nearlevel4\nstart\nwait notification system_ready\nclose-start-popups\nadvance 2\n");
    ASSERT_EQ(UserModel::shared()->level(), 3);
    play("play-scene 1002\nscene-wait playing within 20\nadvance 1.5\ntap-listed all every 1\nadvance 3\n"
         "expect view id:FinalScorePanel\ntap id:returnToGardenButton\nscene-wait garden within 10\n"
         "wait view id:levelUp.tellFriends within 10\n");
    EXPECT_EQ(UserModel::shared()->level(), 4);
    auto popup = levelUp();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->level, "4");
    const std::string title = popup->title->text();
    EXPECT_EQ(title.substr(title.size() - 5), " 4！") << title; // the edition's own stop
    EXPECT_EQ(popup->unlockedCount(), 2);
    EXPECT_EQ(popup->nextLevelCount(), 4);
    EXPECT_FALSE(popup->unlockedItemFirstTile->isHidden());
    EXPECT_FALSE(popup->unlockedItemSecondTile->isHidden());
    EXPECT_TRUE(popup->unlockedItemThirdTile->isHidden());
    EXPECT_FALSE(popup->nextLevelItemThreeTile->isHidden());
}

// A new player's tutorial: its scene takes the player to level 2, which the level-up popup of
// step 15 names, with the shop's items of level 2 and 3.
TEST_F(TutorialPopupSession, TheTutorialsLevelUpNamesTheLevelItsSceneReached)
{
    play(std::string("server player tutorial\n") + kToTheNamePopup + R"(tap id:gardenName.cancel
tutorial-wait 4 within 5
advance 1
tap id:tutorialNext
tutorial-wait 5 within 5
advance 1
tutorial-tap click
tutorial-wait 6 within 10
advance 3
tap id:tile-28
scene-wait playing within 30
tutorial-wait 7 within 20
advance 1
tap id:tutorialNext
tutorial-wait 8 within 5
advance 1
tap id:tutorialSkip
tutorial-wait 9 within 5
advance 1
tutorial-tap click
tutorial-wait 10 within 5
advance 1
tap id:tutorialNext
advance 1
tap-listed all every 1
advance 3
tap id:returnToGardenButton
tutorial-wait 11 within 5
advance 1
tap id:tutorialNext
tutorial-wait 12 within 5
advance 1
tap id:tutorialSkip
scene-wait garden within 20
tutorial-wait 13 within 10
advance 1
tap id:tutorialNext
tutorial-wait 14 within 5
advance 1
tap id:tutorialNext
tutorial-wait 15 within 5
advance 1
)");
    auto popup = levelUp();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->level, "2");
    EXPECT_EQ(UserModel::shared()->level(), 2);
    EXPECT_EQ(popup->unlockedCount(), 7)
        << "the plum tree, the peonies, the cherry tree, two bronzes, the tea house, the crystal pavilion";
    EXPECT_EQ(popup->nextLevelCount(), 5);
}

// A new player's garden is named in the edition the player first plays: the top bar and the
// name popup a finger opens show the edition's characters, and the server keeps that name.
struct NewGardenCase {
    const char* edition;
    const char* name;
};

void PrintTo(const NewGardenCase& c, std::ostream* os)
{
    *os << c.edition;
}

class NewGardenName : public GameSessionFixture, public ::testing::WithParamInterface<NewGardenCase> {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.player = "tutorial";
        return options;
    }
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.edition = GetParam().edition;
        return options;
    }
};

TEST_P(NewGardenName, IsWrittenInTheEditionsCharacters)
{
    const NewGardenCase& c = GetParam();
    ScriptOutcome outcome = session().runScript(std::string(kToTheNamePopup) + "state tutorialPopups\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    const std::string shownInBar = ISOTopHudController::sharedInstance()->displayName->text();
    const std::string shownInPopup
        = session().context().state("tutorialPopups")["tutorialPopups"]["gardenName"]["text"].asString();
    EXPECT_EQ(shownInBar, c.name);
    EXPECT_EQ(shownInPopup, c.name);
    EXPECT_EQ(EditionCharacters::foreignIn(c.edition, shownInPopup), "");
    auto state = server().playerState();
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_EQ((*state)["user"]["garden_name"], c.name);
}

INSTANTIATE_TEST_SUITE_P(Editions, NewGardenName,
    ::testing::Values(NewGardenCase { "zh_cn", "晨曦花园" }, NewGardenCase { "zh_tw", "晨曦花園" }));

} // namespace
} // namespace tessaly::test
