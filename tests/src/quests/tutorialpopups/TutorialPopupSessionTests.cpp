// The garden-name popup in the whole client against the local server: the name and the avatar a
// player picks reach the server's player, the player model and the top bar.
#include "garden/hud/ISOTopHudController.h"
#include "server/player/UserModel.h"
#include "support/GameSession.h"
#include "ui/Label.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tessaly::test {
namespace {

class TutorialPopupSession : public GameSessionFixture {
protected:
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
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

} // namespace
} // namespace tessaly::test
