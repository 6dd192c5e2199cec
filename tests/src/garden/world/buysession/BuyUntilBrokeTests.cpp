#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class BuyUntilBroke : public GameSessionFixture { };

// The demo player with 4600 silver buys 33 stone lanterns at 150, the level-4 reward their
// experience brings on the way adding 400; the last leaves 50, and create mode ends without
// another preview or a shortage popup. Every purchase reached the server with its cell.
TEST_F(BuyUntilBroke, LanternsAreBoughtUntilTheSilverRunsShort)
{
    std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
    Json bootstrap = Json::parse(in, nullptr, false);
    ASSERT_TRUE(bootstrap.is_object());
    bootstrap["dataVO"]["user"]["ingame_cash"] = "4600";
    ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
    ASSERT_TRUE(server().resetPlayerState().ok()); // the player as the new reply has it
    auto outcome = session().runScriptFile(std::string(TESSALY_GARDEN_SCRIPTS) + "/buy_until_broke.txt");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    std::vector<Json> buys;
    Json garden;
    std::istringstream lines(session().output());
    for (std::string line; std::getline(lines, line);) {
        Json parsed = Json::parse(line, nullptr, false);
        if (parsed.contains("command"))
            buys.push_back(parsed["arguments"]);
        else if (parsed.contains("garden"))
            garden = parsed["garden"];
    }
    ASSERT_EQ(buys.size(), 33u) << session().output();
    EXPECT_EQ(buys.front(), Json::array({ "1", "1001", "1", "0", "6", "store", "" }));
    EXPECT_EQ(buys[8], Json::array({ "1", "1001", "1", "0", "7", "store", "" })) << "the next row";
    EXPECT_EQ(buys.back(), Json::array({ "1", "1001", "1", "8", "9", "store", "" }));
    EXPECT_EQ(garden["silver"], 50);
    EXPECT_EQ(garden["mode"], 4) << "a copy that cannot be paid ended create mode";
    EXPECT_TRUE(garden["preview"].is_null());
}

} // namespace
} // namespace tessaly::test
