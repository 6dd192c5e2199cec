#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tessaly::test {

class FinishByWaiting : public GameSessionFixture { };

// A pavilion bought at 1300000000 takes 60 s: its tap-to-finish comes once the game's clock is
// past 1300000060, the tap asks the server to finish it with NO, and the next load shows stage 1.
TEST_F(FinishByWaiting, TheTapToFinishComesAfterTheBuildTimeAndFinishesThePavilion)
{
    auto outcome = session().runScriptFile(std::string(TESSALY_GARDEN_SCRIPTS) + "/finish_by_waiting.txt");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    const std::string output = session().output();
    std::string tapLine;
    nlohmann::json finish;
    // The pavilion's mdid is the server's: the next after the demo garden's highest.
    std::string pavilion;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("tap-to-finish over 1201", 0) == 0)
            tapLine = line;
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (parsed.is_object() && parsed.value("command", "") == "museum.upgradeDecoration")
            finish = parsed["arguments"];
        if (parsed.is_object() && parsed.contains("garden"))
            for (const auto& piece : parsed["garden"]["placed"])
                if (piece["did"] == "1201" && piece["x"] == 7 && piece["z"] == 7)
                    pavilion = std::to_string(piece["mdid"].get<int>());
    }
    ASSERT_FALSE(pavilion.empty()) << output;
    ASSERT_FALSE(tapLine.empty()) << output;
    EXPECT_NE(tapLine.find("server time 1300000061"), std::string::npos) << tapLine;
    EXPECT_EQ(finish, nlohmann::json::array({ nlohmann::json::array({ pavilion }), false })) << output;
    auto state = session().server().playerState();
    ASSERT_TRUE(state.ok()) << state.error();
    bool finished = false;
    for (const auto& piece : (*state)["museum_decorations"])
        if (piece.dump().find("\"mdid\":" + pavilion) != std::string::npos
            || piece.dump().find("\"mdid\": " + pavilion) != std::string::npos)
            finished = piece.dump().find("\"cur_stage\":\"1\"") != std::string::npos
                || piece.dump().find("\"cur_stage\": \"1\"") != std::string::npos;
    EXPECT_TRUE(finished) << state->dump();
}

} // namespace tessaly::test
