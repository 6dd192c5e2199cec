// The garden against a hostile game server: an owned expansion far larger than the world draws.
// The garden is built at the largest size drawn, with one warning, and the client starts as ever.

#include "foundation/FileUtils.h"
#include "support/ConsoleCapture.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

constexpr const char* kDemoExpansion = "1502"; // the demo player's owned 10 x 10 expansion
constexpr int kLargestSide = 100;

struct HostileGardenCase {
    const char* what;
    Json width; // as the definition sends it: a number
    Json length; // and a text
};

// A case prints as its name, so its tests keep their names from run to run.
void PrintTo(const HostileGardenCase& c, std::ostream* os)
{
    *os << c.what;
}

const HostileGardenCase kCases[] = {
    { "TenBillionCells", 100000, "100000" },
    { "LargestInteger", INT_MAX, std::to_string(INT_MAX) },
};

class HostileGarden : public GameSessionFixture, public ::testing::WithParamInterface<HostileGardenCase> {
protected:
    // The demo bootstrap with the owned expansion's footprint replaced.
    Json bootstrapWithExpansion(const Json& width, const Json& length)
    {
        auto text = readTextFile(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
        EXPECT_TRUE(text.ok()) << text.error();
        Json reply = Json::parse(text.ok() ? *text : "{}");
        for (Json& definition : reply["dataVO"]["decoration_definitions"]) {
            if (definition["did"] == kDemoExpansion) {
                definition["width"] = width;
                definition["length"] = length;
            }
        }
        return reply;
    }
};

TEST_P(HostileGarden, AnExpansionPastTheWorldIsBuiltAtTheLargestSideDrawn)
{
    const HostileGardenCase& c = GetParam();
    ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrapWithExpansion(c.width, c.length).dump()).ok());
    ConsoleCapture console;
    auto outcome
        = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\nstate garden\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;

    Json garden;
    std::istringstream lines(session().output());
    for (std::string line; std::getline(lines, line);)
        garden = Json::parse(line)["garden"];
    EXPECT_EQ(garden["grid"], Json({ { "width", kLargestSide }, { "height", kLargestSide } })) << garden;
    std::size_t warnings = 0;
    for (const auto& line : console.lines()) {
        EXPECT_EQ(line.text.find("no vertex slot left"), std::string::npos) << line.text;
        if (line.text.find("garden has sides outside 0 to 100 cells") != std::string::npos)
            ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << "one line for the one build";
    EXPECT_FALSE(session().exitStatus()) << "nothing fatal";
}

INSTANTIATE_TEST_SUITE_P(Garden, HostileGarden, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<HostileGardenCase>& info) { return std::string(info.param.what); });

} // namespace
} // namespace tessaly::test
