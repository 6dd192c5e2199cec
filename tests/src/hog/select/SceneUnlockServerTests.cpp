/*
 * Exercises the local server's player state directly, without a client or a network: buying
 * missions and chapters with gold, and refusing scene starts. Each test seeds a player from a
 * bootstrap record and passes a small story catalogue along with every call, from which the state
 * takes prices and requirements. Results come back as reply values, where a missing error means
 * success. Purchases change the state, so the order of the rows matters there; the start checks
 * leave it as it was.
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

// The local server's side of scene and chapter unlocks: a player with 20 gold who owns
// mission 1001; chapter 104 holds missions 1201 and 1202 at 8 gold each.
class SceneUnlockServerTests : public ::testing::Test {
protected:
    // A failed seed is fatal here, so GoogleTest skips the test body instead of running it on an
    // empty player.
    void SetUp() override
    {
        ASSERT_TRUE(state
                        .seed(record("BootstrapVO",
                            { { "user", record("UserVO", { { "uid", "u1" }, { "real_cash", "20" } }) },
                                { "unlocked_items",
                                    Value::array({ record(
                                        "UserUnlockedItemsVO", { { "item_type", 2 }, { "item_id", 1001 } }) }) } }))
                        .ok());
        auto mission = [](int mid, const char* cost) {
            return record("MissionVO", { { "mid", std::to_string(mid) }, { "unlock_cost", cost } });
        };
        // Chapter 106 has a null mission list instead of an empty one, which the price sum has to
        // cope with.
        stories = record("StoriesVO",
            { { "stories",
                Value::array({ record("StoryVO",
                                   { { "stid", 101 },
                                       { "missions", Value::array({ mission(1001, "0"), mission(1005, "12") }) } }),
                    record("StoryVO",
                        { { "stid", 104 }, { "missions", Value::array({ mission(1201, "8"), mission(1202, "8") }) } }),
                    record("StoryVO", { { "stid", 106 }, { "missions", Value() } }) }) } });
    }
    // The arguments are positional, with kind and id first and both as text. The catalogue is
    // handed in on every call.
    Value buy(const char* kind, const char* id)
    {
        return state.buyUnlock(Value::array({ kind, id, "1", Value(), Value(), "LockScenePopUp", "m" }), stories);
    }
    std::int64_t gold() const { return longLongValueOf(state.user()["real_cash"]); }
    // Reduces the records to pairs of type and id, so one comparison covers content, order and
    // duplicates.
    std::vector<std::pair<std::int64_t, std::int64_t>> unlocked(const Value& list) const
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> items;
        for (const Value& item : list.items())
            items.push_back({ longLongValueOf(item["item_type"]), longLongValueOf(item["item_id"]) });
        return items;
    }

    // GoogleTest creates the fixture anew for each test, but rows within a test share this player
    // and its gold.
    PlayerState state;
    Value stories;
};

// Each row starts with the gold the previous one left. Mission 1005 takes 20 to 8, and chapter 104
// then fails because its price is the sum of its missions, 8 + 8 = 16.
TEST_F(SceneUnlockServerTests, UnlocksArePaidAndListed)
{
    struct Case {
        const char* kind;
        const char* id;
        std::int64_t errorCode; // 0: bought
        std::int64_t goldAfter;
    };
    const Case cases[] = {
        { "6", "1005", 0, 8 }, // 20 - 12
        { "6", "1005", 0, 8 }, // owned already: nothing more to pay
        { "10", "104", 402, 8 }, // 16 > 8
        { "6", "9999", 410, 8 }, { "10", "106", 0, 8 }, // a chapter without missions costs nothing
    };
    for (const auto& c : cases) {
        const Value reply = buy(c.kind, c.id);
        // A reply without an error counts as code 0, which lets bought and refused rows share one
        // check.
        EXPECT_EQ(reply["errorVO"].isNullish() ? 0 : reply["errorVO"]["errCode"].asInt(), c.errorCode)
            << c.kind << " " << c.id;
        EXPECT_EQ(gold(), c.goldAfter) << c.kind << " " << c.id;
    }
    // A purchase of kind 6 is listed as type 2 and one of kind 10 as type 3. Mission 1005 appears
    // once although bought twice, and the refused 104 and 9999 are absent.
    const auto expected = std::vector<std::pair<std::int64_t, std::int64_t>> { { 2, 1001 }, { 2, 1005 }, { 3, 106 } };
    // Buying an owned mission again changes nothing, so it serves to read the list. The bootstrap
    // record must then carry the same one.
    EXPECT_EQ(unlocked(buy("6", "1005")["dataVO"]["unlocked_items"]), expected);
    EXPECT_EQ(unlocked(state.bootstrapRecord(record("BootstrapVO", {}))["unlocked_items"]), expected);
    EXPECT_TRUE(PlayerState::isUnlockKind(Value::array({ "10" })));
    EXPECT_FALSE(PlayerState::isUnlockKind(Value::array({ "1" })));
}

// No client starts a scene the player has not unlocked or lacks the energy for: a player with 30
// reputation and 5 energy who bought mission 1003 and chapter 104.
TEST(SceneStartRefusalTests, AStartIsRefusedForALockedSceneOrWithoutTheEnergy)
{
    // This player has no gold, so a start can rest on reputation or earlier purchases but not on a
    // new one.
    PlayerState state;
    ASSERT_TRUE(
        state
            .seed(record("BootstrapVO",
                { { "user",
                      record("UserVO",
                          { { "uid", "u1" }, { "reputation", "30" }, { "energy", "5" }, { "real_cash", "0" } }) },
                    { "unlocked_items",
                        Value::array({ record("UserUnlockedItemsVO", { { "item_type", 2 }, { "item_id", 1003 } }),
                            record("UserUnlockedItemsVO", { { "item_type", 3 }, { "item_id", 104 } }) }) } }))
            .ok());
    auto mission = [](int mid, const char* reputation, const char* energy) {
        return record(
            "MissionVO", { { "mid", std::to_string(mid) }, { "reputation", reputation }, { "energy_cost", energy } });
    };
    const Value stories = record("StoriesVO",
        { { "stories",
            Value::array(
                { record("StoryVO",
                      { { "stid", 101 },
                          { "missions",
                              Value::array({ mission(1001, "", "5"), mission(1002, "30", "3"), mission(1003, "40", "5"),
                                  mission(1004, "80", "2"), mission(1005, "0", "6") }) } }),
                    record("StoryVO",
                        { { "stid", 104 }, { "missions", Value::array({ mission(1201, "90", "1") }) } }) }) } });
    struct Case {
        const char* mid;
        std::int64_t errorCode; // 0: may start
    };
    // Ownership outweighs reputation: 1003 asks for 40 and 1201 for 90 while the player has 30,
    // yet both may start. 1004 costs just 2 energy, so its refusal can come from the lock alone.
    const Case cases[] = {
        { "1001", 0 }, // no reputation needed, energy just enough
        { "1002", 0 }, // reputation reached
        { "1003", 0 }, // bought
        { "1201", 0 }, // its chapter bought
        { "1004", 403 }, // locked
        { "1005", 412 }, // 6 energy > 5
        { "9999", 410 },
    };
    for (const auto& c : cases) {
        // Asking takes no energy: 1001 and 1003 each need all 5 and both pass on the same state.
        const Value refusal = state.sceneStartRefusal(Value::array({ c.mid, "1" }), stories);
        EXPECT_EQ(refusal.isNullish() ? 0 : refusal["errorVO"]["errCode"].asInt(), c.errorCode) << c.mid;
    }
}

} // namespace
} // namespace tessaly::devserver
