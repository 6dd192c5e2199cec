/*
 * Runs whole game sessions from text scripts and judges them from two sides: the state lines the
 * session prints and the requests its server recorded. A script's outcome is asserted first, then
 * states() turns the printed output into one JSON value per materials line, and those values are
 * compared with the request log. The first session asks neighbours for timber; the second, in the
 * zh_cn edition, shares a finished upgrade to the microblog. The microblog client is reached
 * through a shared instance, so its login has to be cleaned up separately from the session.
 */
#include "support/GameSession.h"

#include "garden/hud/LevelUpgradePopup.h"
#include "garden/hud/MaterialManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "services/MicroblogClient.h"
#include "shell/ViewManager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class MaterialSession : public GameSessionFixture {
protected:
    // The login lives in the shared client and not in the fixture, so without these two calls it
    // could carry over into the next test. They run before the base class takes its session down.
    void TearDown() override
    {
        MicroblogClient::sharedInstance()->logOut();
        MicroblogClient::sharedInstance()->clear();
        GameSessionFixture::TearDown();
    }
    // Every "materials" member of the state lines printed so far, in order.
    std::vector<Json> states() const
    {
        std::vector<Json> found;
        // The cast lets a const helper reach session(); the output is only read here.
        std::istringstream lines(const_cast<MaterialSession*>(this)->session().output());
        for (std::string line; std::getline(lines, line);) {
            // With exceptions switched off, a line that is not JSON parses to a discarded value,
            // which is no object, so ordinary output is skipped instead of ending the test.
            auto parsed = Json::parse(line, nullptr, false);
            if (parsed.is_object() && parsed.contains("materials"))
                found.push_back(parsed["materials"]);
        }
        return found;
    }
    // A neighbour whose "used" flag is set gets a trailing dash: 10002 becomes "10002-", which no
    // longer equals the plain id.
    static std::vector<std::string> uids(const Json& neighbours)
    {
        std::vector<std::string> ids;
        for (const Json& n : neighbours)
            ids.push_back(n["uid"].get<std::string>() + (n["used"].get<bool>() ? "-" : ""));
        return ids;
    }
};

// Timber asked of two neighbours from the pavilion's upgrade popup: the probe, then the request;
// the server records both and the reopened popup leaves them out.
TEST_F(MaterialSession, TwoNeighboursAskedForTimberAreGoneWhenThePopupOpensAgain)
{
    // The script prints the state three times, and the indices below follow that order: 0 is the
    // fresh list, 1 the popup right after sending, 2 the list after going back and asking again.
    auto outcome = session().runScript("start\n"
                                       "wait notification system_ready\nclose-start-popups\n"
                                       "advance 2\n"
                                       "force-upgrade 1201\n"
                                       "materials ask 2\n"
                                       "state materials\n"
                                       "materials neighbour 10002\n"
                                       "materials neighbour 10003\n"
                                       "materials send\n"
                                       "state materials\n"
                                       "tap id:giftSentOk\n"
                                       "materials back\n"
                                       "materials ask 2\n"
                                       "state materials\n");
    // A failed script would leave fewer state lines than the indexing below needs, so the test
    // stops here and prints the session's output.
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto found = states();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]["materials"][0]["did"], "1601");
    EXPECT_EQ(found[0]["materials"][0]["selected"], true);
    ASSERT_GE(found[0]["neighbours"].size(), 2u);
    EXPECT_EQ(found[1]["sendEnabled"], false);
    auto before = uids(found[0]["neighbours"]);
    for (const std::string& asked : uids(found[2]["neighbours"])) {
        EXPECT_NE(asked, "10002");
        EXPECT_NE(asked, "10003");
    }
    // This count shows that the two rows are really gone. Had they merely been marked as used,
    // they would read "10002-" and "10003-" and would pass the two comparisons in the loop.
    EXPECT_EQ(uids(found[2]["neighbours"]).size() + 2, before.size());

    auto sent = session().server().requestsFor("requests.askForMaterial");
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), 2u);
    // The probe names the material with the single neighbour id "0"; the request after it carries
    // the two ids in the order they were picked.
    EXPECT_EQ((*sent)[0]["arguments"], Json::array({ Json::array({ "1601" }), Json::array({ "0" }) }));
    EXPECT_EQ((*sent)[1]["arguments"], Json::array({ Json::array({ "1601" }), Json::array({ "10002", "10003" }) }));
}

class MicroblogSession : public MaterialSession {
protected:
    GameSessionOptions sessionOptions() const override
    {
        // The edition is the one option set; the rest keep the defaults of GameSessionOptions.
        GameSessionOptions options;
        options.edition = "zh_cn";
        return options;
    }
};

// In the "zh_cn/" edition the congratulation's share goes to the microblog with the stage's
// picture; once the service has dropped the login the next share asks for a login instead.
TEST_F(MicroblogSession, TheShareReachesTheMicroblogAndAnExpiredLoginAsksForAnother)
{
    // The login precedes the share, since a share without one would ask for it. The 3 seconds
    // after sending outlast the two-second wait before the congratulation opens, so the first
    // state line has a levelPopup and the second, printed after the share, has none.
    auto outcome = session().runScript("start\n"
                                       "wait notification system_ready\nclose-start-popups\n"
                                       "advance 2\n"
                                       "microblog login\n"
                                       "force-upgrade 1201\n"
                                       "upgrade buy 1 silver\n"
                                       "upgrade send\n"
                                       "advance 3\n"
                                       "state materials\n"
                                       "level share\n"
                                       "state materials\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto found = states();
    ASSERT_EQ(found.size(), 2u);
    ASSERT_TRUE(found[0].contains("levelPopup")) << found[0].dump();
    EXPECT_EQ(found[0]["microblog"]["loggedIn"], true);
    EXPECT_FALSE(found[1].contains("levelPopup"));
    EXPECT_EQ(found[1]["microblog"]["pending"], 0);

    auto posts = session().server().requestsTo("/mb/statuses/upload");
    ASSERT_TRUE(posts);
    ASSERT_EQ(posts->size(), 1u);
    const Json& post = posts->front();
    EXPECT_NE(post["text"].get<std::string>().find("凉亭"), std::string::npos) << post.dump();
    EXPECT_GT(post["picture_bytes"].get<int>(), 100);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    EXPECT_EQ(post["picture"].get<std::string>().rfind("iVBORw0KGgo", 0), 0u); // a PNG
    EXPECT_FALSE(post["headers"].contains("Authorization"));
    auto logins = session().server().requestsTo("/mb/login");
    ASSERT_TRUE(logins);
    EXPECT_EQ(logins->front().dump().find("mb-"), std::string::npos); // the token is never logged

    // The service drops the login: the next post is refused, and the share after it asks.
    ASSERT_TRUE(session().server().postControl("/_control/mb/expire"));
    auto views = ViewManager::sharedInstance();
    // Two shares are needed to see the change. The first still goes out and is refused by the
    // service, which costs the client its login; the second finds no login and opens the social
    // popup instead.
    for (int share = 0; share < 2; ++share) {
        // The congratulation is opened directly, without another upgrade, from the decoration and
        // building the manager still holds from the scripted one.
        views->showPopup(LevelUpgradePopup::kClassName, nullptr,
            Value::dictionary({ { "upgradedDecoration",
                                    Value::object("DecorationVO", Dictionary {},
                                        MaterialManager::sharedInstance()->currentDecoration()) },
                { "upgradedMuseumDecoration",
                    Value::object("MuseumDecorationVO", Dictionary {},
                        MaterialManager::sharedInstance()->currentMuseumDecoration()) } }));
        ASSERT_TRUE(session().step("level share"));
    }
    ASSERT_TRUE(session().step("state materials"));
    EXPECT_EQ(states().back()["microblog"]["loggedIn"], false);
    EXPECT_EQ(states().back()["socialPopup"], true);
    // The congratulation stays open behind the login request, unlike after the successful share
    // above, where it was gone.
    EXPECT_TRUE(states().back().contains("levelPopup"));
    posts = session().server().requestsTo("/mb/statuses/upload");
    ASSERT_TRUE(posts);
    // One upload came from the script and one from the first round of the loop; the second round
    // added nothing.
    ASSERT_EQ(posts->size(), 2u);
    EXPECT_EQ(posts->back()["refused"], "no valid login");
}

} // namespace
} // namespace tessaly::test
