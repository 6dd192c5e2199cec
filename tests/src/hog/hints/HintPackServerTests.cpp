#include "DemoGameData.h"
#include "PlayerState.h"
#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using devserver::PlayerState;

// The local server sells hint packs (kind "3") from the bootstrap's price lists: the demo player
// starts with 50 gold and goggles 1, thermometers 2, flashes 3; goggles packs are ids 31 to 33 at
// 5, 7 and 9 gold for 3, 6 and 9 uses (thermometers 21 to 23 and flashes 11 to 13 alike, at
// 4, 6, 8 and 3, 5, 7 gold).
TEST(HintPackServerTests, APackIsPaidInGoldAndAddsItsUsesToThatToolOnly)
{
    struct Row {
        const char* id;
        const char* packs;
        const char* error; // empty: bought
        std::int64_t gold, goggles, thermometer, flash;
    };
    const Row rows[] = {
        { "31", "1", "", 45, 4, 2, 3 },
        { "33", "6", "not enough gold", 45, 4, 2, 3 }, // 54 gold wanted: refused whole
        { "21", "2", "", 37, 4, 8, 3 },
        { "99", "1", "no hint pack 99", 37, 4, 8, 3 },
        { "11", "0", "quantity out of range", 37, 4, 8, 3 },
        { "13", "1", "", 30, 4, 8, 12 },
    };
    PlayerState state;
    ASSERT_TRUE(state.seed(content::DemoGameData::bootstrapRecord()));
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.id << " x" << row.packs);
        const Value reply
            = state.buy(Value::array({ "3", row.id, row.packs, "-1", "-1", "hints_popup", "" }), 1300000000);
        if (*row.error) {
            EXPECT_EQ(stringValueOf(reply["errorVO"]["errMsg"]), row.error) << reply.describe();
        } else {
            ASSERT_TRUE(reply["dataVO"].isKeyed()) << reply.describe();
            EXPECT_EQ(longLongValueOf(reply["dataVO"]["real_cash"]), row.gold);
            EXPECT_EQ(longLongValueOf(reply["dataVO"]["goggles"]), row.goggles);
        }
        const Value user = state.user();
        EXPECT_EQ(longLongValueOf(user["real_cash"]), row.gold);
        EXPECT_EQ(longLongValueOf(user["goggles"]), row.goggles);
        EXPECT_EQ(longLongValueOf(user["thermometer"]), row.thermometer);
        EXPECT_EQ(longLongValueOf(user["flash"]), row.flash);
    }
}

} // namespace
} // namespace tessaly::test
