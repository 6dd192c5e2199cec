#include "app/links/GamePlacementHost.h"
#include "garden/world/CompleteWonderPopUp.h"
#include "src/shell/popups/PopupFixture.h"

#include "ui/Label.h"

namespace tessaly::test {
namespace {

class PlacementHostTest : public PopupFixture { };

// The edit mode opens the wonder popup through the host: it opens with its counts filled in, as
// the state machine's data says (one neighbour missing, one gold).
TEST_F(PlacementHostTest, TheWonderPopupOpensWithItsCountsFilledIn)
{
    GamePlacementHost host;
    host.showPopup(CompleteWonderPopUp::kClassName,
        Value::dictionary(
            { { "amount_reputation", "80" }, { "wonder_name", "Great Wall" }, { "tot_neighbors_needed", "1" },
                { "neighbors_remain", "1" }, { "wonder_build_cost", "1" }, { "image_name", "wonder_great_wall" } }));
    auto popup
        = std::dynamic_pointer_cast<CompleteWonderPopUp>(manager->getPopupIfOpen(CompleteWonderPopUp::kClassName));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->labelAmountOfReputationIncrease->text(), "+80");
    EXPECT_NE(popup->labelWonderPopupTitle->text().find("Great Wall"), std::string::npos);
    const std::string cost = popup->labelWonderBuildCost->text();
    EXPECT_TRUE(cost.size() > 2 && cost.substr(cost.size() - 2) == " 1") << cost;
}

} // namespace
} // namespace tessaly::test
