// The kinds on the wire: each kind's text is its number in decimal and reads back as that kind
// alone, and a text the wire never writes reads as no kind.

#include "server/WireKinds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessaly {
namespace {

template <typename Kind> class WireFamilyTest : public ::testing::Test {
};

using Families = ::testing::Types<DecorationKind, PurchaseKind, SpendingKind, UnlockedItemType, SceneMode,
    FeaturedItemKind, GardenPlacement, QuestAction, QuestType, RequestsFilter, SponsorType>;
TYPED_TEST_SUITE(WireFamilyTest, Families);

TYPED_TEST(WireFamilyTest, EachKindIsItsDecimalCodeAndReadsBackAlone)
{
    std::set<int> codes;
    for (TypeParam kind : WireFamily<TypeParam>::members) {
        const int number = wireNumber(kind);
        EXPECT_TRUE(codes.insert(number).second) << "two kinds share " << number;
        EXPECT_EQ(wireText(kind), std::to_string(number));
        EXPECT_EQ(wireKindOf<TypeParam>(wireText(kind)), kind) << number;
        EXPECT_EQ(wireKindOf<TypeParam>(static_cast<long long>(number)), kind) << number;
    }
}

TEST(WireKindsTest, OnlyTheWiresOwnTextReadsAsAKind)
{
    const std::pair<std::string_view, std::optional<PurchaseKind>> rows[] = {
        { "6", PurchaseKind::MissionUnlock }, { "10", PurchaseKind::Chapter }, { "06", std::nullopt },
        { " 6", std::nullopt }, { "6 ", std::nullopt }, { "+6", std::nullopt }, { "6.0", std::nullopt },
        { "-6", std::nullopt }, { "", std::nullopt }, { "2", std::nullopt }, // a wonder's code, no purchase
    };
    for (const auto& [text, kind] : rows)
        EXPECT_EQ(purchaseKindOf(text), kind) << '"' << text << '"';
    EXPECT_EQ(wireKindOf<PurchaseKind>(2LL), std::nullopt);
    EXPECT_EQ(decorationKindOf("2"), DecorationKind::Wonder);
}

} // namespace
} // namespace tessaly
