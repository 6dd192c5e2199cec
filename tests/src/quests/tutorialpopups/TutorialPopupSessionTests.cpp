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

} // namespace
} // namespace tessaly::test
