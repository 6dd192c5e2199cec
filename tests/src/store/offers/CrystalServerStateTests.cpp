/*
 * Checks how PlayerState sells crystals and lets crystals pay for a chapter, by calling it
 * directly with shop argument lists. The fixture seeds one PlayerState from the demo record; the
 * helpers then read money from its snapshot, and crystals and error codes from the replies. A
 * successful purchase changes that state, so the steps within a test build on one another and
 * their order fixes the expected balances.
 */
#include "DemoGameData.h"
#include "PlayerState.h"
#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using devserver::PlayerState;

Value shop(std::initializer_list<const char*> arguments)
{
    Value list = Value::array();
    for (const char* argument : arguments)
        list.append(Value(argument));
    return list;
}

// The local server's crystals on the demo player (50 gold, 3 crystals of did 1604), whose three tiers are sold for
// gold; a fourth tier priced in silver (item 54, 15 crystals for 24 silver) stands for a server that sells one so.
class CrystalServerStateTests : public ::testing::Test {
protected:
    CrystalServerStateTests()
    {
        Value record = content::DemoGameData::bootstrapRecord();
        // The tier is appended to a copy, which then replaces the record's list; seed() has to
        // follow, since it takes the finished record.
        Value costs = record["crystal_costs"].deepCopy();
        costs.append(Value::object(
            "CrystalCostVO", Dictionary { { "quantity", 15 }, { "cost", 24 }, { "currency", 1 }, { "id", 54 } }));
        record.set("crystal_costs", costs);
        // gtest's fatal ASSERT macros cannot be used in a constructor, so a failed seed is only
        // recorded and the test body still runs.
        EXPECT_TRUE(state.seed(record).ok());
    }

    std::int64_t user(const char* key) const { return longLongValueOf(state.snapshot()["user"][key]); }
    static std::int64_t crystalsIn(const Value& reply)
    {
        // Stops at the first holding of kind 11. A reply without one gives -1, which cannot be
        // mistaken for a count of zero.
        for (const Value& holding : reply["payload"]["nonplaceable_inventory"].items())
            if (longLongValueOf(holding["kind"]) == 11)
                return longLongValueOf(holding["count"]);
        return -1;
    }
    static std::string error(const Value& reply)
    {
        // A null errorVO counts as success just as an absent one does; both give the empty string.
        const Value* record = reply.find("errorVO");
        return record && !record->isNullish() ? std::to_string(longLongValueOf((*record)["errCode"])) : "";
    }

    PlayerState state;
};

TEST_F(CrystalServerStateTests, ATierIsPaidInItsCurrencyAndAddsItsCrystals)
{
    struct Case {
        const char* item;
        std::int64_t gold, silver, crystals;
        std::string error;
    };
    // A hint pack keeps its own id (3 gold of the 50).
    EXPECT_EQ(error(state.buy(shop({ "3", "11", "1" }), 0, 0)), "");
    const std::int64_t silver = user("ingame_cash");
    // Balances carry over from row to row. Gold goes 50 - 3 = 47, then 47 - 8 = 39 and 39 - 24 =
    // 15; crystals go 3 + 5 = 8, 8 + 15 = 23 and 23 + 15 = 38. Moving a row means working these
    // out again.
    const Case cases[] = {
        { "51", 39, silver, 8, "" }, // 5 crystals for 8 gold
        { "53", 15, silver, 23, "" }, // 15 crystals for 24 gold
        { "54", 15, silver - 24, 38, "" }, // 15 crystals for 24 silver
        { "52", 15, silver - 24, -1, "402" }, // 16 gold is more than held
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const Value reply = state.buy(shop({ "3", c.item, "1", "-1", "-1", "store", "" }), 0, 0);
        EXPECT_EQ(error(reply), c.error);
        EXPECT_EQ(user("real_cash"), c.gold);
        EXPECT_EQ(user("ingame_cash"), c.silver);
        // A refusal is judged by its code and the unchanged money; the -1 in its row is not
        // compared.
        if (c.error.empty()) {
            EXPECT_EQ(crystalsIn(reply), c.crystals);
            EXPECT_EQ(longLongValueOf(reply["dataVO"]["real_cash"]), c.gold);
        }
    }
}

TEST_F(CrystalServerStateTests, ACrystalChapterIsPaidInCrystalsAndUnlocksItsMissions)
{
    Value stories = content::DemoGameData::storiesRecord();
    const Value chapter = shop({ "10", "105", "1", "-1", "-1", "crystal_story", "" });
    ASSERT_TRUE(PlayerState::isCrystalChapter(chapter));
    EXPECT_FALSE(PlayerState::isCrystalChapter(shop({ "10", "104", "1", "-1", "-1", "featued_story", "" })));
    // Five crystals asked, three held: refused, nothing changes.
    Value offers = stories["crystal_stories"].deepCopy();
    for (Value& offer : offers.mutableItems())
        offer.set("crystal_req", 5);
    stories.set("crystal_stories", offers);
    const Value refused = state.buyCrystalChapter(chapter, stories);
    EXPECT_EQ(error(refused), "402");
    EXPECT_EQ(longLongValueOf(state.snapshot()["user"]["real_cash"]), 50);
    // Chapter 101 sent with the same "crystal_story" tag is refused with another code, 410, so the
    // tag alone does not make a chapter buyable.
    EXPECT_EQ(
        error(state.buyCrystalChapter(shop({ "10", "101", "1", "-1", "-1", "crystal_story", "" }), stories)), "410");

    // The raised price of 5 still stands in stories, so 3 + 5 = 8 crystals are needed here for 8 -
    // 5 = 3 to remain.
    ASSERT_EQ(error(state.buy(shop({ "3", "51", "1" }), 0, 0)), ""); // 8 crystals
    const Value bought = state.buyCrystalChapter(chapter, stories);
    ASSERT_EQ(error(bought), "");
    EXPECT_EQ(crystalsIn(bought), 3);
    std::vector<std::pair<std::int64_t, std::int64_t>> unlocked;
    for (const Value& item : bought["dataVO"]["unlocked_items"].items())
        unlocked.emplace_back(longLongValueOf(item["item_type"]), longLongValueOf(item["item_id"]));
    // Pairs of item_type and item_id: the chapter itself under type 3, its missions under type 2.
    for (const auto& wanted : { std::pair<std::int64_t, std::int64_t> { 3, 105 }, { 2, 1301 }, { 2, 1302 } })
        EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), wanted), unlocked.end()) << wanted.second;
    // Bought once: a second call takes nothing more.
    EXPECT_EQ(crystalsIn(state.buyCrystalChapter(chapter, stories)), 3);
}

} // namespace
} // namespace tessaly::test
