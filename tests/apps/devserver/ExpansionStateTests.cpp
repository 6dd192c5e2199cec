/*
 * Checks when a garden expansion may be bought, working on PlayerState directly with no server or
 * network. A small bootstrap record is built in code and seeded into the state, one purchase is
 * tried, and then both the reply and a snapshot of the state are examined. The state has to be
 * seeded before buying, since prices, sizes and the player's silver all come from that record.
 */
#include "PlayerState.h"

#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

namespace tessaly::devserver {
namespace {

Value typed(const char* className, std::initializer_list<Dictionary::Entry> members)
{
    return Value::object(className, Dictionary(members));
}

// The numbers come partly as texts and partly as integers, so the code under test has to read
// both.
Value expansion(const char* did, int width, int length, const char* silver, int neighbours)
{
    return typed("DecorationVO",
        { { "did", did }, { "kind", "4" }, { "width", width }, { "length", std::to_string(length) },
            { "ingame_cash_cost", silver }, { "real_cash_cost", "0" }, { "neighbor_req", neighbours } });
}

// A player on an 8 x 8 garden with 5000 silver and the expansions of 8 to 10 cells a side.
Value smallGarden(const char* silver)
{
    return typed("BootstrapVO",
        { { "decoration_definitions",
              Value::array({ expansion("1500", 8, 8, "0", 0), expansion("1501", 9, 9, "5000", 3),
                  expansion("1502", 10, 10, "12000", 6), expansion("1504", 9, 10, "100", 0) }) },
            { "user", typed("UserVO", { { "uid", "u1" }, { "ingame_cash", silver }, { "real_cash", "0" } }) },
            { "museum_decorations",
                Value::array({ typed("MuseumDecorationVO",
                    { { "mdid", 1 }, { "did", "1500" }, { "loc_x", "0" }, { "loc_y", "0" } }) }) },
            { "user_inventory", Value::array() } });
}

TEST(ExpansionState, OnlyTheNextSizeWithItsNeighboursAndItsPriceIsBought)
{
    // The refused rows break one condition each and meet the others. "Two sizes up" has 9
    // neighbours where 6 are asked and silver to spare, so the size alone refuses it. 1504 is
    // cheap and asks for no neighbours, but 9 x 10 is not the next square size. 4999 is one silver
    // short of the price.
    struct Case {
        const char* name;
        const char* did;
        std::int64_t neighbours;
        const char* silver;
        bool bought;
    };
    for (const Case& c :
        { Case { "next size", "1501", 3, "5000", true }, Case { "two sizes up", "1502", 9, "99999", false },
            Case { "one side only", "1504", 9, "5000", false }, Case { "the size owned", "1500", 9, "5000", false },
            Case { "too few neighbours", "1501", 2, "5000", false },
            Case { "too little silver", "1501", 3, "4999", false } }) {
        SCOPED_TRACE(c.name);
        // A new state for each row, so an expansion bought in one does not enlarge the garden of
        // the next.
        PlayerState state;
        ASSERT_TRUE(state.seed(smallGarden(c.silver)).ok());
        const Value reply
            = state.buy(Value::array({ "1", c.did, "1", "0", "0", "store", "" }), 1400000000, c.neighbours);
        const Value after = state.snapshot();
        EXPECT_EQ(reply["errorVO"].isNullish(), c.bought) << reply.describe();
        // The bought expansion is added beside the old one, which stays in the list.
        EXPECT_EQ(after["museum_decorations"].size(), c.bought ? 2u : 1u);
        // The price equals the silver held, so exactly enough is enough and 0 remains. A refusal
        // must take nothing.
        EXPECT_EQ(longLongValueOf(after["user"]["ingame_cash"]), c.bought ? 0 : std::stoll(c.silver));
        if (c.bought) {
            EXPECT_EQ(reply["dataVO"]["md_vos"].at(0)["did"].asString(), c.did);
        } else {
            EXPECT_EQ(reply["errorVO"]["errAction"].asString(), "notify");
        }
    }
}

} // namespace
} // namespace tessaly::devserver
