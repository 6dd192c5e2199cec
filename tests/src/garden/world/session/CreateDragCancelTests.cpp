#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class CreateDragCancel : public GameSessionFixture { };

// The demo garden: a lotus pond bought from the drawer is red over the pavilion, green on free
// ground with flip off, and a cancel lands in edit mode with the bar still up.
TEST_F(CreateDragCancel, ThePreviewIsRedOverABuildingGreenOnFreeGroundAndCancelLeavesEditMode)
{
    auto outcome = session().runScriptFile(std::string(TESSALY_GARDEN_SCRIPTS) + "/create_drag_cancel.txt");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    std::vector<Json> states;
    std::istringstream lines(session().output());
    for (std::string line; std::getline(lines, line);)
        states.push_back(Json::parse(line)["garden"]);
    ASSERT_EQ(states.size(), 4u) << session().output();

    EXPECT_EQ(states[0]["mode"], 0);
    EXPECT_EQ(states[0]["visiblePopup"], 2);
    EXPECT_EQ(states[0]["isPopupAllowed"], false);
    EXPECT_EQ(states[0]["modeBar"], true);

    EXPECT_EQ(states[1]["preview"]["x"], 2);
    EXPECT_EQ(states[1]["preview"]["z"], 2);
    EXPECT_EQ(states[1]["preview"]["colour"], "red");
    EXPECT_EQ(states[1]["placementButtons"]["accept"], false);

    EXPECT_EQ(states[2]["preview"]["x"], 5);
    EXPECT_EQ(states[2]["preview"]["z"], 5);
    EXPECT_EQ(states[2]["preview"]["colour"], "green");
    EXPECT_EQ(states[2]["placementButtons"]["accept"], true);
    EXPECT_EQ(states[2]["placementButtons"]["flip"], false);
    EXPECT_EQ(states[2]["placementButtons"]["shown"], true);

    EXPECT_EQ(states[3]["mode"], 4);
    EXPECT_TRUE(states[3]["preview"].is_null());
    EXPECT_EQ(states[3]["visiblePopup"], 0);
    EXPECT_EQ(states[3]["isPopupAllowed"], true);
    EXPECT_EQ(states[3]["modeBar"], true);
    // Nothing was bought: the balances and the placed list are as the demo player has them.
    EXPECT_EQ(states[3]["placed"], states[0]["placed"]);
    EXPECT_EQ(states[3]["silver"], states[0]["silver"]);
}

} // namespace
} // namespace tessaly::test
