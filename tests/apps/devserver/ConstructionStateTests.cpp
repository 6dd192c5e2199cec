/*
 * Tests the construction rules directly on PlayerState, without a server: the current time and the
 * neighbour count are passed in as arguments. SetUp seeds a small bootstrap record, the tests call
 * upgradeDecoration or instantFinishWonder, and the results are read from the reply and from a new
 * snapshot. The last test checks the price formula alone. Numbers appear both as text and as
 * integers in the records, so the checks mostly read them through longLongValueOf or
 * stringValueOf.
 */
#include "PlayerState.h"

#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

namespace tessaly::devserver {
namespace {

Value record(const char* className, std::initializer_list<Dictionary::Entry> members)
{
    return Value::object(className, Dictionary(members));
}

// The stage defaults to "0", an unfinished piece; the position is the same for all pieces, as
// these tests do not depend on it.
Value piece(int mdid, const char* did, int created, const char* stage = "0")
{
    return record("MuseumDecorationVO",
        { { "mdid", mdid }, { "did", did }, { "loc_x", "1" }, { "loc_y", "1" },
            { "created_time", std::to_string(created) }, { "cur_stage", stage } });
}

// Builds the arguments of upgradeDecoration: the list of mdids, then whether the finish is paid
// for.
Value upgrade(std::vector<Value> mdids, bool bought)
{
    return Value::array({ Value::array(std::move(mdids)), Value(bought) });
}

// A pavilion placed at 1000 that takes an hour, a finished bench, a wonder needing 3 neighbours
// (stage 7), a wonder without stages; 20 gold; one gold buys 1800 s.
class ConstructionStateTests : public ::testing::Test {
protected:
    // 4600: the placement time plus the pavilion's building time.
    static constexpr std::int64_t kDue = 1000 + 3600;

    void SetUp() override
    {
        const Value stages = Value::array({ Value::dictionary({ { "wsid", 7 }, { "req_friends", "3" } }) });
        const Value bootstrap = record("BootstrapVO",
            {
                { "instant_finish_time_per_unit", "1800" },
                { "decoration_definitions",
                    Value::array({
                        record("DecorationVO",
                            { { "did", "11" }, { "kind", "7" }, { "build_time", "3600" }, { "reputation", "5" } }),
                        record("DecorationVO", { { "did", "12" }, { "kind", "8" }, { "build_time", "60" } }),
                        record("DecorationVO", { { "did", "13" }, { "kind", "2" }, { "wonder_stages", stages } }),
                        record("DecorationVO", { { "did", "14" }, { "kind", "2" } }),
                    }) },
                { "user",
                    record("UserVO",
                        { { "uid", "u1" }, { "reputation", "7" }, { "max_energy", "25" }, { "real_cash", "20" } }) },
                { "museum_decorations",
                    Value::array({ piece(1, "11", 1000), piece(2, "12", 1000, "1"), piece(3, "13", 1000),
                        piece(4, "14", 1000) }) },
            });
        // Some tests call SetUp again between cases, so seeding must replace the whole earlier
        // state, gold and stages included.
        ASSERT_TRUE(state.seed(bootstrap).ok());
    }

    std::int64_t field(int mdid, const char* key) const
    {
        // Held in a local, because the loop walks through references into it.
        const Value snapshot = state.snapshot();
        for (const Value& p : snapshot["museum_decorations"].items())
            if (p["mdid"].asInt() == mdid)
                return longLongValueOf(p[key]);
        // No such piece; distinct from stage 0.
        return -1;
    }
    std::int64_t gold() const { return longLongValueOf(state.snapshot()["user"]["real_cash"]); }

    PlayerState state;
};

// All nine calls run on one state while the table is being built, and the checks on stages and
// gold come after the last of them, so a change made by any refusal would show there.
TEST_F(ConstructionStateTests, RefusalsChangeNothing)
{
    // For "too little gold" the clock reads 1000 - 100000 = -99000, which leaves 4600 + 99000 =
    // 103600 s. At 1800 s for one gold that is about 57.6, so 58 gold against the 20 in hand.
    const struct {
        const char* name;
        Value reply;
    } cases[] = {
        { "due time itself", state.upgradeDecoration(upgrade({ "1" }, false), kDue, 0) },
        { "unknown mdid", state.upgradeDecoration(upgrade({ "99" }, false), kDue + 1, 0) },
        { "finished piece", state.upgradeDecoration(upgrade({ "2" }, false), kDue + 1, 0) },
        { "wonder short of neighbours", state.upgradeDecoration(upgrade({ "3" }, false), kDue, 2) },
        { "no mdids", state.upgradeDecoration(Value::array({ Value::array(), Value(false) }), kDue, 0) },
        { "too little gold", state.upgradeDecoration(upgrade({ "1" }, true), 1000 - 100000, 0) },
        { "wrong wsid", state.instantFinishWonder(Value::array({ "3", "8" }), 0) },
        { "stageless wonder", state.instantFinishWonder(Value::array({ "4", "7" }), 0) },
        { "not a wonder", state.instantFinishWonder(Value::array({ "1", "7" }), 0) },
    };
    // A refusal carries no dataVO and asks the client to notify the player.
    for (const auto& c : cases) {
        EXPECT_TRUE(c.reply["dataVO"].isNullish()) << c.name;
        EXPECT_EQ(stringValueOf(c.reply["errorVO"]["errAction"]), "notify") << c.name;
    }
    EXPECT_EQ(field(1, "cur_stage"), 0);
    EXPECT_EQ(field(3, "cur_stage"), 0);
    EXPECT_EQ(gold(), 20);
}

TEST_F(ConstructionStateTests, ADueFinishIsFreeAPaidOneCostsTheFinishAllPrice)
{
    // One second past 4600, the first moment at which a free finish is accepted.
    const Value due = state.upgradeDecoration(upgrade({ "1" }, false), kDue + 1, 0);
    ASSERT_TRUE(due["errorVO"].isNullish()) << due.describe();
    EXPECT_EQ(due["dataVO"].className(), "UpgradeVO");
    EXPECT_EQ(due["dataVO"]["to_stage"].asInt(), 1);
    EXPECT_EQ(stringValueOf(due["dataVO"]["real_cash"]), "20");
    EXPECT_EQ(longLongValueOf(due["dataVO"]["md_vo"]["cur_stage"]), 1);
    EXPECT_EQ(field(1, "cur_stage"), 1);
    // The finished building's reputation joins the player's now, in the answer the client stores.
    EXPECT_EQ(stringValueOf(due["dataVO"]["reputation"]), "12");
    // 7 from the player plus 5 from the pavilion; the reply and the stored user must agree.
    EXPECT_EQ(longLongValueOf(state.snapshot()["user"]["reputation"]), 12);
}

TEST_F(ConstructionStateTests, BoughtFinishesArePricedByTheirRemainingTime)
{
    const struct {
        std::int64_t now;
        std::int64_t price;
    } cases[] = { { kDue, 0 }, { kDue - 800, 1 }, { kDue - 2700, 2 }, { 1000, 2 } };
    // The remaining times are 0, 800, 2700 and 3600 s. 800 s is under half a unit but still costs
    // one gold, 2700 s is 1.5 units and rounds to two, 3600 s is exactly two. At the due time
    // itself a paid finish is accepted for nothing, where a free one is refused.
    for (const auto& c : cases) {
        // Puts the pavilion back to stage 0 and the gold back to 20, so each price is measured
        // alone.
        SetUp();
        const Value reply = state.upgradeDecoration(upgrade({ "1" }, true), c.now, 0);
        ASSERT_TRUE(reply["errorVO"].isNullish()) << c.now;
        EXPECT_EQ(gold(), 20 - c.price) << c.now;
        EXPECT_EQ(field(1, "cur_stage"), 1);
    }
}

TEST_F(ConstructionStateTests, AWonderFinishesWithEnoughNeighboursOrOneGoldForEachMissing)
{
    // The time 0 lies before the wonder was even placed: the 3 neighbours decide here, not the
    // clock.
    const Value enough = state.upgradeDecoration(upgrade({ "3" }, false), 0, 3);
    ASSERT_TRUE(enough["errorVO"].isNullish());
    EXPECT_EQ(gold(), 20);
    SetUp();
    // One neighbour of three leaves two missing, so 20 - 2 = 18 gold. The stage id comes as a
    // number here and as text in the refusals.
    const Value bought = state.instantFinishWonder(Value::array({ "3", 7 }), 1);
    ASSERT_TRUE(bought["errorVO"].isNullish()) << bought.describe();
    EXPECT_EQ(gold(), 18);
    EXPECT_EQ(field(3, "cur_stage"), 1);
    EXPECT_EQ(state.snapshot()["museum_decorations"].size(), 4u) << "no second record";
    EXPECT_EQ(longLongValueOf(bought["dataVO"]["md_vo"]["mdid"]), 3);
}

// The price is the time in units of 1800 s, rounded to the nearest with halves going up, but at
// least one gold while any time is left: 899 s would round to 0 and costs 1, 4500 s is 2.5 units
// and costs 3.
TEST(FinishPriceTests, HalfAUnitOrMoreRoundsBelowHalfCostsOne)
{
    const struct {
        std::int64_t seconds;
        std::int64_t price;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 899, 1 }, { 900, 1 }, { 2700, 2 }, { 3600, 2 }, { 4500, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerState::finishPrice(c.seconds, 1800), c.price) << c.seconds;
    // A unit length of zero gives a price of 0 and must not reach a division.
    EXPECT_EQ(PlayerState::finishPrice(100, 0), 0);
}

} // namespace
} // namespace tessaly::devserver
