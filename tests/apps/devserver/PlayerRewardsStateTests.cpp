// What the server charges and pays where the game shows a cost or a reward: hint tools used in a
// scene, a time-crystal scene's crystals, a wonder's reputation, the player's own row of the
// rankings, and the unfinished scene a killed game leaves, with its owner for a blitz round.
#include "PlayerState.h"
#include "ReplyEnvelope.h"

#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

namespace tessaly::devserver {
namespace {

Value rewardRecord(const char* className, std::initializer_list<Dictionary::Entry> members)
{
    return Value::object(className, Dictionary(members));
}

Value rewardMission(const char* mid, const char* energy, int crystals)
{
    return rewardRecord(
        "MissionVO", { { "mid", mid }, { "reputation", 0 }, { "energy_cost", energy }, { "crystal_cost", crystals } });
}

// The tea house (3 energy), a crystal scene (3 energy, 3 crystals) and a blitz round.
const Value& rewardStories()
{
    static const Value kStories = Value(Dictionary({ { "stories",
        Value::array({ Value(Dictionary({ { "stid", Value("1") },
            { "missions",
                Value::array({ rewardMission("1001", "3", 0), rewardMission("1201", "3", 3),
                    rewardMission("1102", "3", 0) }) } })) }) } }));
    return kStories;
}

Value startCall(const char* mid)
{
    return Value::array({ Value(mid), Value("1") });
}

// A player with 1 goggles, no thermometer, 2 flashes, 6 time crystals, 30 energy and 115
// reputation; the Great Wall (a wonder sold for 50 gold, 80 reputation, 3 neighbours) and a bench.
class PlayerRewardsStateTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Value stages
            = Value::array({ rewardRecord("WonderStageVO", { { "wsid", "13011" }, { "req_friends", "3" } }) });
        const Value bootstrap = rewardRecord("BootstrapVO",
            {
                { "decoration_definitions",
                    Value::array({
                        rewardRecord("DecorationVO",
                            { { "did", "1301" }, { "kind", "2" }, { "real_cash_cost", "50" }, { "reputation", "80" },
                                { "width", 3 }, { "length", "3" }, { "wonder_stages", stages } }),
                        rewardRecord("DecorationVO",
                            { { "did", "1008" }, { "kind", "8" }, { "ingame_cash_cost", "100" },
                                { "real_cash_cost", "0" }, { "reputation", "1" }, { "width", 1 }, { "length", "1" } }),
                        rewardRecord("DecorationVO", { { "did", "1604" }, { "kind", "11" } }),
                    }) },
                { "user",
                    rewardRecord("UserVO",
                        { { "uid", "10001" }, { "xp", "2000" }, { "ingame_cash", "1000" }, { "real_cash", "100" },
                            { "reputation", "115" }, { "max_reputation", "115" }, { "energy", "30" },
                            { "goggles", "1" }, { "thermometer", "0" }, { "flash", 2 } }) },
                { "nonplaceables_inventory",
                    Value::array({ rewardRecord("UserNonPlaceableVO",
                        { { "uid", "10001" }, { "did", "1604" }, { "kind", 11 }, { "count", "6" } }) }) },
                { "hint_jam_costs",
                    Value(Dictionary({ { "goggles",
                        Value::array({ Value(Dictionary(
                            { { "id", Value("21") }, { "cost", Value("5") }, { "quantity", Value("3") } })) }) } })) },
                { "global_like_gardens_leaderboard",
                    Value::array({ rewardRecord("UserLikedGardensVO", { { "uid", "40001" }, { "xp", 5200 } }),
                        rewardRecord("UserLikedGardensVO", { { "uid", "10001" }, { "xp", 350 } }) }) },
            });
        ASSERT_TRUE(state.seed(bootstrap).ok());
    }

    std::int64_t user(std::string_view key) const { return longLongValueOf(state.user()[key]); }
    std::int64_t crystals() const
    {
        const Value snapshot = state.snapshot();
        for (const Value& held : snapshot["nonplaceables_inventory"].items())
            if (stringValueOf(held["did"]) == "1604")
                return longLongValueOf(held["count"]);
        return -1;
    }
    static bool refused(const Value& reply)
    {
        const Value* error = reply.isKeyed() ? reply.find("errorVO") : nullptr;
        return error && !error->isNullish();
    }

    PlayerState state;
};

TEST_F(PlayerRewardsStateTests, AHintToolUsedInASceneIsGoneFromTheStockAndABoughtPackAddsToWhatIsLeft)
{
    const auto used = [](const char* goggles, const char* thermometer, const char* flash) {
        return Value::array({ Value("10001"),
            rewardRecord("SpecialItemsVO",
                { { "goggles", goggles }, { "thermometer", thermometer }, { "flash", flash }, { "hints", "-1" } }) });
    };
    struct Case {
        const char* name;
        Value arguments;
        bool changed;
        std::int64_t goggles, thermometer, flash;
    };
    const Case cases[] = {
        { "the magnifier used", used("-1", "0", "0"), true, 0, 0, 2 },
        { "none left: stays 0", used("-1", "0", "0"), false, 0, 0, 2 },
        { "a count above 0 gives nothing", used("3", "2", "0"), false, 0, 0, 2 },
        { "a flash used", used("0", "0", "-1"), true, 0, 0, 1 },
        { "a thermometer never held", used("0", "-1", "0"), false, 0, 0, 1 },
        { "no record", Value::array({ Value("10001") }), false, 0, 0, 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state.useHintTools(c.arguments), c.changed) << c.name;
        EXPECT_EQ(user("goggles"), c.goggles) << c.name;
        EXPECT_EQ(user("thermometer"), c.thermometer) << c.name;
        EXPECT_EQ(user("flash"), c.flash) << c.name;
    }
    // Its form is kept: the count came as text.
    EXPECT_TRUE(state.user()["goggles"].isString());
    EXPECT_TRUE(state.user()["flash"].isInteger());
    // A pack of 3 for 5 gold with none left: 3, not 4.
    EXPECT_FALSE(refused(state.buy(Value::array({ Value("3"), Value("21"), Value("1") }), 0)));
    EXPECT_EQ(user("goggles"), 3);
    EXPECT_EQ(user("real_cash"), 95);
}

TEST_F(PlayerRewardsStateTests, ACrystalScenesStartTakesItsCrystalsOnceAndIsRefusedWithoutThem)
{
    // Started: 3 energy and 3 crystals, the crystals left in the reply for the client.
    Value started = state.startScene(startCall("1201"), rewardStories());
    ASSERT_FALSE(refused(started)) << started.describe();
    EXPECT_EQ(crystals(), 3);
    EXPECT_EQ(user("energy"), 27);
    const Value& left = started["payload"]["nonplaceable_inventory"];
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(longLongValueOf(left.at(0)["count"]), 3);

    // The same play started again (the launch's offer after a kill) is not paid twice.
    EXPECT_TRUE(state.startScene(startCall("1201"), rewardStories()).isNullish());
    EXPECT_EQ(crystals(), 3);
    EXPECT_EQ(user("energy"), 27);

    // Saved, a replay pays again; then none are left and nothing is taken.
    state.endScenePlay();
    EXPECT_FALSE(refused(state.startScene(startCall("1201"), rewardStories())));
    state.endScenePlay();
    EXPECT_EQ(crystals(), 0);
    EXPECT_EQ(user("energy"), 24);
    // Short of crystals: a refusal in the reply and in the check alike, nothing taken.
    EXPECT_TRUE(refused(state.startScene(startCall("1201"), rewardStories())));
    EXPECT_TRUE(refused(state.sceneStartRefusal(startCall("1201"), rewardStories())));
    EXPECT_EQ(user("energy"), 24);
    EXPECT_EQ(state.unfinishedMission(), 0);

    // A scene without crystals answers no crystals.
    EXPECT_FALSE(state.startScene(startCall("1001"), rewardStories()).contains("payload"));
}

TEST_F(PlayerRewardsStateTests, AWondersReputationIsPaidWhenItIsFinishedNotWhenItIsBought)
{
    const Value bought = state.buy(Value::array({ Value("1"), Value("1301"), Value("1"), Value("4"), Value("4") }), 0);
    ASSERT_FALSE(refused(bought)) << bought.describe();
    EXPECT_EQ(user("reputation"), 115) << "the wonder stands unfinished";
    EXPECT_EQ(user("real_cash"), 50);
    const std::int64_t mdid = longLongValueOf(bought["dataVO"]["md_vos"].at(0)["mdid"]);
    ASSERT_GT(mdid, 0) << bought.describe();

    // Finished for 1 gold (2 of 3 neighbours): the 80 the popup promised, in the reply too.
    const Value finished = state.instantFinishWonder(Value::array({ Value(std::to_string(mdid)), Value("13011") }), 2);
    ASSERT_FALSE(refused(finished)) << finished.describe();
    EXPECT_EQ(user("reputation"), 195);
    EXPECT_EQ(user("max_reputation"), 195);
    EXPECT_EQ(user("real_cash"), 49);
    EXPECT_EQ(longLongValueOf(finished["dataVO"]["reputation"]), 195);

    // A decoration still counts at once.
    ASSERT_FALSE(
        refused(state.buy(Value::array({ Value("1"), Value("1008"), Value("1"), Value("9"), Value("9") }), 0)));
    EXPECT_EQ(user("reputation"), 196);
}

TEST_F(PlayerRewardsStateTests, ThePlayersOwnRowOfTheRankingsCarriesTheExperienceNow)
{
    const Value fixture = rewardRecord("BootstrapVO",
        { { "global_like_gardens_leaderboard",
            Value::array({ rewardRecord("UserLikedGardensVO", { { "uid", "40001" }, { "xp", 5200 } }),
                rewardRecord("UserLikedGardensVO", { { "uid", "10001" }, { "xp", 350 } }) }) } });
    const Value rows = state.bootstrapRecord(fixture)["global_like_gardens_leaderboard"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(0)["xp"], Value::integer(5200)) << "another garden's row stays";
    EXPECT_EQ(rows.at(1)["xp"], Value::integer(2000)) << "the player's row, in the form it came";
}

TEST_F(PlayerRewardsStateTests, AKilledBlitzRoundIsOfferedWithItsNeighbourAndAnOwnSceneWithoutOne)
{
    const auto offered = [this] { return state.bootstrapRecord(rewardRecord("BootstrapVO", {}))["saved_mission"]; };
    const auto load = [](const char* uid, const char* mid) {
        return Value(Dictionary({ { "uid", Value(uid) }, { "mid", Value(mid) } }));
    };
    struct Case {
        const char* name;
        std::vector<Value> loads;
        const char* mid;
        const char* owner; // null: the player's own scene
    };
    const Case cases[] = {
        { "a neighbour's blitz round", { load("10002", "1102") }, "1102", "10002" },
        { "the player's own scene", {}, "1001", nullptr },
        { "a blitz load of another mission", { load("10002", "1101") }, "1001", nullptr },
        { "the player's own id is no neighbour", { load("10001", "1102") }, "1102", nullptr },
    };
    for (const Case& c : cases) {
        state.endScenePlay();
        EXPECT_TRUE(offered().isNullish()) << c.name;
        for (const Value& arguments : c.loads)
            state.noteBlitzLoad(arguments);
        ASSERT_FALSE(refused(state.startScene(startCall(c.mid), rewardStories()))) << c.name;
        const Value saved = offered();
        EXPECT_EQ(saved["mid"], Value(c.mid)) << c.name;
        EXPECT_EQ(saved.contains("uid"), c.owner != nullptr) << c.name;
        if (c.owner) {
            EXPECT_EQ(saved["uid"], Value(c.owner)) << c.name;
        }
        EXPECT_EQ(state.snapshot()["saved_mission"].describe(), saved.describe()) << c.name;
    }

    // The owner survives the server's restart; a kept owner that is no user id is dropped.
    state.endScenePlay();
    state.noteBlitzLoad(load("10002", "1102"));
    ASSERT_FALSE(refused(state.startScene(startCall("1102"), rewardStories())));
    PlayerState restarted;
    restarted.restore(state.saved());
    EXPECT_EQ(restarted.unfinishedMission(), 1102);
    EXPECT_EQ(restarted.unfinishedOwner(), "10002");
    Value tampered = state.saved();
    tampered.set("unfinishedOwner", Value("../10002"));
    PlayerState other;
    other.restore(tampered);
    EXPECT_EQ(other.unfinishedMission(), 1102);
    EXPECT_EQ(other.unfinishedOwner(), "");
    // Resuming it keeps its owner; a save ends it.
    ASSERT_FALSE(refused(state.startScene(startCall("1102"), rewardStories())));
    EXPECT_EQ(state.unfinishedOwner(), "10002");
    state.endScenePlay();
    EXPECT_EQ(state.unfinishedOwner(), "");
}

} // namespace
} // namespace tessaly::devserver
