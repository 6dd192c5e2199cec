#include "amf/KeyedDecoder.h"
#include "server/vo/MissionVO.h"
#include "store/DailyBonusVO.h"
#include "store/FeaturedItemVO.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

TEST(NewsPaperRecords, DayAndFeaturedItemAreReadByKey)
{
    const DailyBonusVO day(KeyedDecoder(
        Value::dictionary({ { "dayId", Value("3") }, { "rewardType", "silver" }, { "rewardValue", Value(300) } })));
    EXPECT_EQ(day.dayId, 3);
    EXPECT_EQ(day.rewardType.value_or(""), "silver");
    EXPECT_EQ(day.rewardValue.value_or(""), "300");

    const FeaturedItemVO item(KeyedDecoder(Value::dictionary({ { "priority", Value(2) }, { "itemType", Value(1) },
        { "itemID", "104" }, { "itemDefinition", Value::dictionary({ { "name", "lantern" } }) } })));
    EXPECT_EQ(item.priority, 2);
    EXPECT_EQ(item.itemType.value_or(""), "1");
    ASSERT_TRUE(item.mission());
    EXPECT_EQ(item.mission()->name.value_or(""), "lantern");
}

} // namespace
} // namespace tessaly::test
