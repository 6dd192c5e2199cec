#include "support/GameSession.h"

#include "shell/ViewManager.h"
#include "ui/Label.h"
#include "window/Application.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class PromotionSession : public GameSessionFixture {
protected:
    // Every "ads" member of the state lines printed so far, in order.
    std::vector<Json> adStates()
    {
        std::vector<Json> states;
        std::istringstream lines(session().output());
        for (std::string line; std::getline(lines, line);) {
            auto parsed = Json::parse(line, nullptr, false);
            if (parsed.is_object() && parsed.contains("ads"))
                states.push_back(parsed["ads"]);
        }
        return states;
    }

    // The named player plays the tea house to its saved result.
    void playSavedScene(const std::string& player)
    {
        auto outcome = session().runScript("server player " + player
            + "\n"
              "start\n"
              "wait notification system_ready\nclose-start-popups\n"
              "advance 2\n"
              "state ads\n"
              "play-scene 1001\n"
              "dialogue close within 20\n"
              "scene-wait playing\n"
              "advance 1.5\n"
              "tap-listed all every 1\n"
              "advance 3\n"
              "expect view id:FinalScorePanel\n"
              "state ads\n");
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
};

// A level-3 player who has never paid and whose A/B values allow ads: the wrapper is made at
// start-up with an ad precached, and the saved scene's result is covered by the ad card (the tap
// that closes it is in the e2e script offers.script).
TEST_F(PromotionSession, ThePlayerWhoMaySeeAdsGetsTheCardOverTheSavedScenesResult)
{
    playSavedScene("ads");
    auto states = adStates();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["abTest"], true);
    EXPECT_EQ(states[0]["wrapper"], true);
    EXPECT_EQ(states[0]["precached"], true);
    EXPECT_EQ(states[0]["zone"], "zone-postgame-pad");
    EXPECT_EQ(states[1]["shown"], 1);
    EXPECT_EQ(states[1]["card"], true);
}

// The same player after paying once: the wrapper is there but no ad follows the scene.
TEST_F(PromotionSession, APayerSeesNoCardAfterTheSavedScene)
{
    playSavedScene("ads-payer");
    auto states = adStates();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["payer"], true);
    EXPECT_EQ(states[0]["wrapper"], true);
    EXPECT_EQ(states[1]["shown"], 0);
    EXPECT_EQ(states[1]["card"], false);
}

// The demo player's A/B values keep ads off: no wrapper at all.
TEST_F(PromotionSession, TheDemoPlayerHasNoAdWrapper)
{
    auto outcome
        = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\nstate ads\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    auto states = adStates();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["abTest"], false);
    EXPECT_EQ(states[0]["wrapper"], false);
}

// "去试玩" on a more-games tile, tapped by a finger: the game's address goes to the opener the game
// hands outside links to (the desktop's, in a window); where that opener cannot start, a message
// says the page cannot be opened rather than the tap doing nothing.
TEST_F(PromotionSession, PlayingAPromotedGameOpensItsAddressOrSaysItCannot)
{
    std::vector<std::string> handed;
    bool opens = true;
    Application::shared().setURLOpener([&](const std::string& url) {
        handed.push_back(url);
        return opens;
    });
    struct OpenerGone {
        ~OpenerGone() { Application::shared().setURLOpener(nullptr); }
    } gone;
    auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
                                       "tap id:topHud.moreGamesButton\nwait view id:MoreGamesView within 2\n"
                                       "advance 2\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto views = ViewManager::sharedInstance();
    struct Case {
        const char* name;
        bool opens;
        bool message;
    };
    for (const Case& c : { Case { "the opener opens it", true, false }, Case { "no opener starts", false, true } }) {
        SCOPED_TRACE(c.name);
        opens = c.opens;
        handed.clear();
        outcome = session().runScript("tap id:moreGames.strip/id:moreGameTile.play\nadvance 1\n");
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed.front().rfind("https://tessaly.example/games/", 0), 0u) << handed.front();
        auto shown = session().context().shownView("id:genericMessage");
        EXPECT_EQ(shown.ok(), c.message);
        if (shown.ok()) {
            auto* label = dynamic_cast<Label*>(*shown);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), "試玩頁面暫時打不開，請稍後再試。") << "the session's edition's words";
        }
    }
}

} // namespace
} // namespace tessaly::test
