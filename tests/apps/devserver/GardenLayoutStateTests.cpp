/*
 * Checks how a batch of garden edits is judged and applied to a PlayerState. The layout tests seed
 * a small garden through a bootstrap record, hand decorate() a batch of moved and removed pieces,
 * and compare the reply and a fresh snapshot with what is expected. A batch can carry a piece
 * between the garden list and the inventory. It is taken whole or refused whole, which is why good
 * and bad moves are mixed in some refusal cases.
 */
#include "PlayerState.h"

#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

namespace tessaly::devserver {
namespace {

Value layoutRecord(const char* className, std::initializer_list<Dictionary::Entry> members)
{
    return Value::object(className, Dictionary(members));
}

// The second coordinate is z, stored under loc_y. Positions and rotation are text, so the tests
// read them back through longLongValueOf; the piece seeded into the inventory has the position -1,
// -1.
Value piece(int mdid, const char* did, int x, int z, int rotation = 0)
{
    return layoutRecord("MuseumDecorationVO",
        { { "mdid", mdid }, { "did", did }, { "loc_x", std::to_string(x) }, { "loc_y", std::to_string(z) },
            { "b_rotation", std::to_string(rotation) } });
}

Value batch(std::vector<Value> moved, std::vector<Value> removed)
{
    return layoutRecord("MuseumConfigUpdateVO",
        { { "repositioned", Value::array(std::move(moved)) }, { "removed", Value::array(std::move(removed)) } });
}

// A 10 x 10 garden with a 2 x 1 bench at (1, 1) and a lantern at (5, 5); a stored wonder (3 x 3).
class GardenLayoutStateTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Value bootstrap = layoutRecord("BootstrapVO",
            {
                { "decoration_definitions",
                    Value::array({
                        layoutRecord("DecorationVO",
                            { { "did", "10" }, { "kind", "4" }, { "width", "10" }, { "length", "10" } }),
                        layoutRecord(
                            "DecorationVO", { { "did", "11" }, { "kind", "8" }, { "width", "2" }, { "length", "1" } }),
                        layoutRecord(
                            "DecorationVO", { { "did", "12" }, { "kind", "8" }, { "width", "1" }, { "length", "1" } }),
                        layoutRecord(
                            "DecorationVO", { { "did", "13" }, { "kind", "2" }, { "width", "3" }, { "length", "3" } }),
                    }) },
                { "user",
                    layoutRecord("UserVO",
                        { { "uid", "u1" }, { "reputation", "7" }, { "energy", "20" }, { "max_energy", "25" } }) },
                { "museum_decorations",
                    Value::array({ piece(1, "10", 0, 0), piece(2, "11", 1, 1), piece(3, "12", 5, 5) }) },
                { "user_inventory", Value::array({ piece(4, "13", -1, -1) }) },
            });
        // A fatal failure in SetUp keeps the test body from running on a state that was not
        // seeded.
        ASSERT_TRUE(state.seed(bootstrap).ok());
    }

    // Searches a fresh snapshot, so it sees the state as of the call. A piece not in the named
    // list gives a null value, which the tests use to show that it has left that list.
    Value find(int mdid, const char* list) const
    {
        const Value snapshot = state.snapshot();
        for (const Value& p : snapshot[list].items())
            if (p["mdid"].asInt() == mdid)
                return p;
        return Value();
    }

    PlayerState state;
};

TEST_F(GardenLayoutStateTests, MovesFlipsPlacementsAndStoringAreApplied)
{
    // One batch does three things. The flipped 2 x 1 bench covers (7, 8) and (7, 9), ending on the
    // garden's last row; the 3 x 3 wonder leaves the inventory for columns 2 to 4 and rows 5 to 7;
    // the lantern goes into the inventory.
    const Value reply = state.decorate(
        Value::array({ "u1", batch({ piece(2, "11", 7, 8, 1), piece(4, "13", 2, 5) }, { piece(3, "12", 5, 5) }) }));
    ASSERT_TRUE(reply["errorVO"].isNullish()) << reply.describe();
    EXPECT_EQ(reply["dataVO"].className(), "MuseumResultUpdateVO");
    EXPECT_EQ(reply["dataVO"]["reputation"].asInt(), 7);
    EXPECT_EQ(reply["dataVO"]["energy"].asInt(), 20);
    EXPECT_EQ(reply["dataVO"]["max_energy"].asInt(), 25);

    EXPECT_EQ(longLongValueOf(find(2, "museum_decorations")["loc_x"]), 7);
    EXPECT_EQ(longLongValueOf(find(2, "museum_decorations")["b_rotation"]), 1);
    EXPECT_EQ(longLongValueOf(find(4, "museum_decorations")["loc_y"]), 5) << "the stored wonder is placed";
    EXPECT_TRUE(find(4, "user_inventory").isNullish());
    EXPECT_FALSE(find(3, "user_inventory").isNullish()) << "the lantern is stored";
    EXPECT_TRUE(find(3, "museum_decorations").isNullish());
}

TEST_F(GardenLayoutStateTests, ARefusedBatchChangesNothing)
{
    struct Case {
        const char* name;
        Value batch;
    };
    // Columns and rows run from 0 to 9. The bench at x 9 would also need column 10; flipped at z 9
    // it would need row 10, though unflipped it would fit; the wonder at 8 would reach 10. The
    // first three batches also hold a valid move, so applying pieces before all are judged would
    // show up as a changed snapshot.
    const Case cases[] = {
        { "unknown piece moved", batch({ piece(2, "11", 3, 3), piece(99, "11", 1, 1) }, {}) },
        { "unknown piece stored", batch({ piece(2, "11", 3, 3) }, { piece(98, "12", 0, 0) }) },
        { "footprint past the right edge", batch({ piece(3, "12", 4, 4), piece(2, "11", 9, 0) }, {}) },
        { "flipped footprint past the far edge", batch({ piece(2, "11", 0, 9, 1) }, {}) },
        { "negative cell", batch({ piece(3, "12", -1, 2) }, {}) },
        { "a wonder placed half outside", batch({ piece(4, "13", 8, 8) }, {}) },
        { "no batch", Value("nothing") },
    };
    // Taken once for all cases, as none may change the state; comparing after each one lets the
    // trace name the case that did.
    const Value before = state.snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value reply = state.decorate(Value::array({ "u1", c.batch }));
        EXPECT_FALSE(reply["errorVO"].isNullish());
        EXPECT_EQ(reply["errorVO"]["errAction"], Value("notify"));
        EXPECT_EQ(state.snapshot(), before);
    }
}

// A record the server already holds outside the garden (from an older, larger garden) is judged
// only when a batch moves it: it does not block a move of another piece.
TEST_F(GardenLayoutStateTests, AStrayRecordLeftAloneDoesNotBlockALayout)
{
    PlayerState stray;
    Value bootstrap = layoutRecord("BootstrapVO",
        { { "decoration_definitions",
              Value::array({ layoutRecord("DecorationVO",
                                 { { "did", "10" }, { "kind", "4" }, { "width", "10" }, { "length", "10" } }),
                  layoutRecord(
                      "DecorationVO", { { "did", "12" }, { "kind", "8" }, { "width", "1" }, { "length", "1" } }) }) },
            { "user", layoutRecord("UserVO", { { "uid", "u1" } }) },
            { "museum_decorations",
                Value::array({ piece(1, "10", 0, 0), piece(3, "12", 5, 5), piece(5, "12", 25, 25) }) },
            { "user_inventory", Value::array() } });
    // Seeding has to succeed although piece 5 lies at (25, 25), outside the 10 x 10 garden.
    ASSERT_TRUE(stray.seed(bootstrap).ok());
    const Value moved = stray.decorate(Value::array({ "u1", batch({ piece(3, "12", 6, 6) }, {}) }));
    EXPECT_TRUE(moved["errorVO"].isNullish()) << moved.describe();
    const Value strayMoved = stray.decorate(Value::array({ "u1", batch({ piece(5, "12", 26, 26) }, {}) }));
    EXPECT_FALSE(strayMoved["errorVO"].isNullish()) << "moving the stray piece itself is still judged";
    const Value snapshot = stray.snapshot();
    std::vector<std::int64_t> cells;
    for (const Value& p : snapshot["museum_decorations"].items())
        cells.push_back(longLongValueOf(p["loc_x"]));
    // The seeded order is kept: the ground piece at 0, the lantern moved from 5 to 6, and the
    // stray still at 25 because its move to 26 was refused.
    EXPECT_EQ(cells, (std::vector<std::int64_t> { 0, 6, 25 }));
}

TEST_F(GardenLayoutStateTests, TheDefinitionsAnswerAsDecorationInfo)
{
    // Four definitions were seeded, starting with 10, so the reply has to keep their number and
    // begin with the same one.
    const Value reply = state.decorations();
    ASSERT_EQ(reply["dataVO"]["decoration_info"].size(), 4u);
    EXPECT_EQ(reply["dataVO"]["decoration_info"].at(0)["did"], Value("10"));
}

} // namespace
} // namespace tessaly::devserver
