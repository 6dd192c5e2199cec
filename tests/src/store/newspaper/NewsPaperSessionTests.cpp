#include "store/NewsPaperController.h"
#include "store/NewsPaperManager.h"
#include "support/GameSession.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class NewsPaperSession : public GameSessionFixture {
protected:
    // Every "newspaper" member of the state lines printed so far, in order.
    std::vector<Json> newsStates()
    {
        std::vector<Json> states;
        std::istringstream lines(session().output());
        for (std::string line; std::getline(lines, line);) {
            auto parsed = Json::parse(line, nullptr, false);
            if (parsed.is_object() && parsed.contains("newspaper"))
                states.push_back(parsed["newspaper"]);
        }
        return states;
    }
};

// The ready garden opens the newspaper on the local server's data: the five days, and of the
// featured items the premium lantern scene and the gold fountain, by priority; the cherry tree
// with a silver price and the item of an unknown type stay out. close-start-popups puts it away
// without the social hand-over.
TEST_F(NewsPaperSession, TheReadyGardenOpensTheNewspaperOnTheServersData)
{
    auto outcome = session().runScript("start\nwait notification system_ready\nstate newspaper\n"
                                       "close-start-popups\nadvance 1\nstate newspaper\nstate social\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    auto states = newsStates();
    ASSERT_EQ(states.size(), 2u);
    const Json& open = states[0];
    EXPECT_EQ(open["loaded"], true);
    EXPECT_EQ(open["open"], true);
    EXPECT_EQ(open["loads"], 1);
    ASSERT_EQ(open["featured"].size(), 2u) << open.dump();
    EXPECT_EQ(open["featured"][0]["id"], "1201");
    EXPECT_EQ(open["featured"][0]["type"], "1");
    EXPECT_EQ(open["featured"][1]["id"], "1012");
    EXPECT_EQ(open["featured"][1]["priority"], 3);
    ASSERT_EQ(open["days"].size(), 5u);
    EXPECT_EQ(open["days"]["1"]["value"], "100");
    EXPECT_EQ(open["days"]["4"]["value"], "400");
    EXPECT_EQ(open["days"]["5"]["type"], "mystery_gift");
    EXPECT_EQ(open["popup"]["overlay"], true) << "the first opening waits 3 s";
    EXPECT_EQ(open["popup"]["newsZone"], true);
    EXPECT_EQ(open["popup"]["news"][1], "story###story_lantern_festival");
    EXPECT_FALSE(open["popup"]["date"].get<std::string>().empty());
    EXPECT_EQ(states[1]["open"], false);

    auto calls = server().requestsFor("newspaper.getNewsPaperData");
    ASSERT_TRUE(calls);
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ((*calls)[0]["arguments"], Json({ { "user_id", "10001" } }));
}

// The start-up decodes the newspaper's pictures while it waits for the server: the newspaper the
// ready garden opens shows them, and none is held past "system_ready".
TEST_F(NewsPaperSession, TheReadyGardensNewspaperShowsThePicturesDecodedDuringTheStartUp)
{
    // The start-up's phases may step through to the ready garden in the pass that reads the
    // newspaper: what tells is that the newspaper took its pictures from those decoded for it.
    const std::size_t takenBefore = Image::preparedTakenCount();
    ASSERT_TRUE(session().start());
    ASSERT_TRUE(session().step("wait notification system_ready"));
    EXPECT_GE(Image::preparedTakenCount() - takenBefore, 2u) << "the pictures decode from the newspaper's phase on";
    EXPECT_EQ(Image::preparedCount(), 0u);
    auto popup = NewsPaperManager::sharedInstance()->newsPaper();
    ASSERT_NE(popup, nullptr);
    for (const auto& [view, name] : { std::pair { popup->backgroundImage, NewsPaperController::kBackgroundPicture },
             std::pair { popup->headerImage, NewsPaperController::kHeaderPicture } }) {
        ASSERT_TRUE(view && view->image()) << name;
        EXPECT_EQ(view->image()->name(), name);
        EXPECT_GT(view->image()->pixelWidth(), 1) << name;
    }
}

// The third news leads to the premium lantern scene; once bought there, the scene leaves the
// newspaper's featured items.
TEST_F(NewsPaperSession, ASceneBoughtFromTheNewsLeavesTheFeaturedItems)
{
    auto outcome = session().runScript("start\nwait notification system_ready\nadvance 4\nforce-newspaper news 3\n"
                                       "wait view id:premiumBuy within 5\nstate newspaper\ntap id:premiumBuy\n"
                                       "wait gone id:LockPremiumScenePopUp within 20\nstate newspaper\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto states = newsStates();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["open"], false) << "the news action closed the newspaper";
    ASSERT_EQ(states[0]["featured"].size(), 2u);
    ASSERT_EQ(states[1]["featured"].size(), 1u) << states[1].dump();
    EXPECT_EQ(states[1]["featured"][0]["id"], "1012");
}

// A failed newspaper load, even one whose error record would end the game, lets the game start
// without it: no newspaper and no end of the game; the return to the foreground asks again, and the data that
// then comes opens the newspaper from the bottom bar.
TEST_F(NewsPaperSession, AFailedLoadLetsTheGameStartAndTheForegroundLoadsItAgain)
{
    ASSERT_TRUE(server()
                    .addFault({ { "kind", "errorVO" }, { "command", "newspaper.getNewsPaperData" },
                        { "action", "restart" }, { "code", 501 } })
                    .ok());
    auto outcome = session().runScript("start\nwait notification system_ready\nadvance 2\nstate newspaper\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_FALSE(session().exitStatus());
    ASSERT_TRUE(server().clearFaults().ok());
    outcome = session().runScript("background\nadvance 60\nforeground\nadvance 2\nstate newspaper\n"
                                  "force-newspaper open\nstate newspaper\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto states = newsStates();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0]["loaded"], false);
    EXPECT_EQ(states[0]["open"], false);
    EXPECT_EQ(states[1]["loaded"], true);
    EXPECT_EQ(states[1]["loads"], 2);
    EXPECT_EQ(states[1]["open"], false) << "the foreground does not open it by itself";
    EXPECT_EQ(states[2]["open"], true);
    EXPECT_FALSE(session().exitStatus());
}

} // namespace
} // namespace tessaly::test
