#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class CreateDragCancel : public GameSessionFixture {
protected:
    // The "garden" member of every state line the script printed.
    std::vector<Json> runGardenScript(const std::string& name)
    {
        auto outcome = session().runScriptFile(std::string(TESSALY_GARDEN_SCRIPTS) + "/" + name);
        EXPECT_TRUE(outcome.ok()) << outcome.message;
        std::vector<Json> states;
        std::istringstream lines(session().output());
        for (std::string line; std::getline(lines, line);)
            states.push_back(Json::parse(line)["garden"]);
        return states;
    }
};

// The demo garden: a lotus pond bought from the drawer is red over the pavilion, green on free
// ground with flip off, and a cancel lands in edit mode with the bar still up.
TEST_F(CreateDragCancel, ThePreviewIsRedOverABuildingGreenOnFreeGroundAndCancelLeavesEditMode)
{
    const std::vector<Json> states = runGardenScript("create_drag_cancel.txt");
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

// Edit mode: the pond selected by a tap gets the edit popover; its sell confirmation opens and
// closes without a sale; dragged onto ground next to its old place it stays green and flips there;
// a cancel leaves the garden as it was.
TEST_F(CreateDragCancel, ASelectedBuildingSellsOnlyOnConfirmationAndMovesAsAGreenPreview)
{
    const std::vector<Json> states = runGardenScript("edit_select_sell.txt");
    ASSERT_EQ(states.size(), 5u) << session().output();
    EXPECT_EQ(states[0]["mode"], 4);
    EXPECT_EQ(states[0]["visiblePopup"], 4);
    EXPECT_EQ(states[0]["selectedBuildingIndex"], 1);
    EXPECT_EQ(states[0]["editPopover"], true);
    EXPECT_EQ(states[1]["editPopover"], false) << "the sell confirmation replaces it";
    EXPECT_EQ(states[1]["sellPopUp"], true);
    EXPECT_EQ(states[1]["visiblePopup"], 4);
    EXPECT_EQ(states[2]["sellPopUp"], false);
    EXPECT_EQ(states[2]["preview"]["x"], 6);
    EXPECT_EQ(states[2]["preview"]["z"], 3);
    EXPECT_EQ(states[2]["preview"]["colour"], "green");
    EXPECT_EQ(states[2]["placementButtons"]["flip"], true);
    EXPECT_EQ(states[3]["preview"]["rotation"], 1);
    EXPECT_EQ(states[4]["mode"], 4);
    EXPECT_TRUE(states[4]["preview"].is_null());
    EXPECT_EQ(states[4]["selectedBuildingIndex"], -1);
    EXPECT_EQ(states[4]["placed"], states[0]["placed"]);
    EXPECT_EQ(states[4]["silver"], states[0]["silver"]);
}

} // namespace
} // namespace tessaly::test
