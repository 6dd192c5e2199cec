#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class SceneUnlockSession : public GameSessionFixture { };

// The selection opens on the running offer of the lantern festival (two scenes at 8), which the
// demo player's 50 gold buy; the panel reopens on it, and one of its premium scenes is bought from its lock popup. Both
// calls reach the server as "shop.buyItems" with their kind and source; the premium purchase names no mission as its
// source whatever opened it.
TEST_F(SceneUnlockSession, AFeaturedChapterAndAPremiumSceneAreBought)
{
    const char* script = R"(start
wait notification system_ready
advance 2
select-panel
advance 1
expect view id:featuredTabSelected
tap id:adChapterBuy
advance 2
expect view id:tile-1201
tap id:tilePlay-1201
advance 0.5
expect view id:LockPremiumScenePopUp
tap id:premiumBuy
advance 2
server-calls shop.buyItems
state popups
)";
    auto outcome = session().runScript(script);
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    std::vector<Json> buys;
    Json popups;
    std::istringstream lines(session().output());
    for (std::string line; std::getline(lines, line);) {
        Json parsed = Json::parse(line, nullptr, false);
        if (parsed.contains("command"))
            buys.push_back(parsed["arguments"]);
        else if (parsed.contains("popups"))
            popups = parsed["popups"];
    }
    ASSERT_EQ(buys.size(), 2u) << session().output();
    EXPECT_EQ(buys[0][0], "10");
    EXPECT_EQ(buys[0][1], "104");
    EXPECT_EQ(buys[1][0], "6");
    EXPECT_EQ(buys[1][1], "1201");
    EXPECT_EQ(buys[1][5], "newspaper_scene_premium");
    EXPECT_EQ(buys[1][6], "") << buys[1];
    for (const auto& name : popups)
        EXPECT_NE(name, "LockPremiumScenePopUp") << session().output();
    auto state = session().server().playerState();
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ((*state)["user"]["real_cash"], "26") << state->dump(); // 50 - 16 - 8
}

} // namespace
} // namespace tessaly::test
