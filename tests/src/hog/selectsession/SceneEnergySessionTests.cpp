// A scene's energy in the whole client against the local server: every start takes the scene's
// cost on the server and the client shows what is left, the replay without the energy opens the
// energy offers, and a start the server refuses for want of energy does too, without the server's
// words.
#include "garden/hud/ISOTopHudController.h"
#include "server/player/UserModel.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"
#include "ui/Label.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

constexpr const char* kEnergyPopup = "NotEnoughEnergyPopUp";
constexpr int kCost = 5; // the lotus evening's energy

class SceneEnergySession : public GameSessionFixture {
protected:
    // The demo player at the start of level 3: its plays end short of level 4, whose energy would
    // fill the bar again.
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.player = "steady";
        return options;
    }
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }
    std::int64_t serverEnergy()
    {
        auto state = server().playerState();
        EXPECT_TRUE(state.ok());
        if (!state)
            return -1;
        const Json& energy = (*state)["user"]["energy"];
        return energy.is_string() ? std::stoll(energy.get<std::string>()) : energy.get<std::int64_t>();
    }
    std::size_t starts()
    {
        auto calls = server().requestsFor("start_scene.start");
        return calls ? calls->size() : 0;
    }
    static bool popupOpen(const char* name) { return ViewManager::sharedInstance()->getPopupIfOpen(name) != nullptr; }
    static std::string shownEnergy() { return ISOTopHudController::sharedInstance()->energyLabel->text(); }
    // The play from its start to the score panel.
    void playToTheScore()
    {
        play("scene-wait playing within 20\nadvance 1.5\ntap-listed all every 1\nadvance 3\n"
             "expect view id:FinalScorePanel\n");
    }
};

TEST_F(SceneEnergySession, EveryStartTakesTheScenesEnergyUntilTheReplayFindsItShort)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    const std::int64_t first = UserModel::shared()->energy();
    ASSERT_EQ(first, serverEnergy());
    ASSERT_EQ(first % kCost, 0) << "the demo player's energy buys whole plays";
    const int plays = static_cast<int>(first / kCost);

    play("play-scene 1002\n");
    for (int i = 1; i <= plays; ++i) {
        ASSERT_NO_FATAL_FAILURE(playToTheScore());
        EXPECT_EQ(starts(), std::size_t(i));
        EXPECT_EQ(serverEnergy(), first - i * kCost) << "play " << i;
        EXPECT_EQ(UserModel::shared()->energy(), first - i * kCost) << "the client shows the server's figure";
        if (i < plays)
            play("tap id:playAgainButton\n");
    }
    // Short: the replay opens the energy offers and asks the server for nothing.
    play("tap id:playAgainButton\nadvance 1\n");
    EXPECT_TRUE(popupOpen(kEnergyPopup));
    EXPECT_EQ(starts(), std::size_t(plays));
    play("tap id:NotEnoughEnergyPopUp/id:closeButton\nadvance 1\ntap id:returnToGardenButton\nscene-wait garden within "
         "10\nadvance 2\n");
    EXPECT_EQ(shownEnergy(), "0") << "the garden's bar";
}

// A client whose figure is higher than the server's (say, energy it counted back by itself) asks
// for the start; the refusal brings the player back to the garden and to the energy offers, and
// the server's text is not shown.
TEST_F(SceneEnergySession, AStartRefusedForWantOfEnergyOpensTheEnergyOffers)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    const std::int64_t first = serverEnergy();
    play("play-scene 1002\n");
    for (int i = 1; i <= first / kCost; ++i) {
        ASSERT_NO_FATAL_FAILURE(playToTheScore());
        play(i < first / kCost ? "tap id:playAgainButton\n"
                               : "tap id:returnToGardenButton\nscene-wait garden within 10\nadvance 2\n");
    }
    ASSERT_EQ(serverEnergy(), 0);
    // The offers the returns to the garden brought, put away.
    for (int i = 0; i < 4 && popupOpen(kEnergyPopup); ++i)
        play("tap id:NotEnoughEnergyPopUp/id:closeButton\nadvance 1\n");
    ASSERT_FALSE(popupOpen(kEnergyPopup));
    // A full bar here: the return to the garden offers no energy of itself.
    auto player = UserModel::shared();
    player->beginEdit();
    player->setEnergy(player->maxEnergy());
    player->update();
    const std::size_t before = starts();

    play("play-scene 1002\nadvance 3\nscene-wait garden within 10\nadvance 1\n");
    EXPECT_EQ(starts(), before + 1);
    EXPECT_EQ(serverEnergy(), 0) << "a refused start takes nothing";
    EXPECT_TRUE(popupOpen(kEnergyPopup));
    EXPECT_FALSE(popupOpen("GenericPopUp")) << "the server's words are not the player's";
}

} // namespace
} // namespace tessaly::test
