#include "PlayerState.h"
#include "ReplyEnvelope.h"

#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

namespace tessaly::devserver {
namespace {

Value record(const char* className, std::initializer_list<Dictionary::Entry> members)
{
    return Value::object(className, Dictionary(members));
}

Value piece(int mdid, const char* did)
{
    return record("MuseumDecorationVO",
        { { "mdid", mdid }, { "did", did }, { "loc_x", "1" }, { "loc_y", "1" }, { "cur_stage", "1" } });
}

class PlayerStateTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Value bootstrap = record("BootstrapVO",
            {
                { "decoration_definitions",
                    Value::array({
                        record("DecorationVO",
                            { { "did", "1" }, { "ingame_cash_cost", "125" }, { "real_cash_cost", "0" }, { "xp", "10" },
                                { "reputation", "3" } }),
                        record("DecorationVO",
                            { { "did", "2" }, { "ingame_cash_cost", "0" }, { "real_cash_cost", "3" }, { "xp", "20" },
                                { "reputation", "4" } }),
                    }) },
                { "user",
                    record("UserVO",
                        { { "uid", "u1" }, { "xp", 50 }, { "ingame_cash", "1000" }, { "real_cash", "10" },
                            { "reputation", "5" }, { "max_reputation", "5" }, { "energy", "20" } }) },
                { "museum_decorations", Value::array({ piece(4, "1") }) },
                { "user_inventory", Value::array({ piece(6, "2") }) },
            });
        ASSERT_TRUE(state.seed(bootstrap).ok());
    }

    static Value shop(const Value& reply) { return reply["dataVO"]; }
    static std::int64_t errorCode(const Value& reply) { return reply["errorVO"]["errCode"].asInt(); }
    std::int64_t user(std::string_view key) const { return longLongValueOf(state.user()[key]); }
    std::size_t placed() const { return state.snapshot()["museum_decorations"].size(); }
    std::size_t stored() const { return state.snapshot()["user_inventory"].size(); }

    PlayerState state;
};

TEST_F(PlayerStateTests, BuyingPaysPlacesAndAnswersTheNewTotals)
{
    const Value reply = state.buy(Value::array({ "1", "1", "2", "3", "4", "store", "" }), 1400000000);
    ASSERT_TRUE(reply["errorVO"].isNullish()) << reply.describe();
    EXPECT_EQ(shop(reply).className(), "ShopVO");
    EXPECT_EQ(shop(reply)["ingame_cash"].asInt(), 750);
    EXPECT_EQ(shop(reply)["xp"].asInt(), 70);
    // A building's reputation comes when its construction is done, not at the purchase.
    EXPECT_EQ(shop(reply)["reputation"].asInt(), 5);
    EXPECT_EQ(shop(reply)["real_cash"].asInt(), 10);

    // Counts keep the form the record had: the user record sends silver as text.
    EXPECT_TRUE(state.user()["ingame_cash"].isString());
    EXPECT_EQ(user("ingame_cash"), 750);
    EXPECT_EQ(user("max_reputation"), 5);
    EXPECT_EQ(placed(), 3u);

    // New pieces get fresh ids above every existing one, at the asked cell, made now.
    const Value made = shop(reply)["md_vos"];
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made.at(0)["mdid"].asInt(), 7);
    EXPECT_EQ(made.at(1)["mdid"].asInt(), 8);
    EXPECT_EQ(made.at(0)["loc_x"].asString(), "3");
    EXPECT_EQ(made.at(0)["created_time"].asString(), "1400000000");
    EXPECT_EQ(made.at(0)["did"].asString(), "1");
}

TEST_F(PlayerStateTests, GoldPricesAreTakenFromGoldAndUnplacedPurchasesAreStored)
{
    const Value reply = state.buy(Value::array({ "1", "2", "1", "-1", "-1", "store", "" }), 0);
    ASSERT_TRUE(reply["errorVO"].isNullish()) << reply.describe();
    EXPECT_EQ(user("real_cash"), 7);
    EXPECT_EQ(user("ingame_cash"), 1000);
    EXPECT_EQ(placed(), 1u);
    EXPECT_EQ(stored(), 2u);
}

TEST_F(PlayerStateTests, RefusedPurchasesChangeNothing)
{
    struct Case {
        Value arguments;
        int code;
    };
    const Case cases[] = {
        { Value::array({ "1", "1", "9", "0", "0" }), kNotEnoughCash }, // 9 x 125 > 1000
        { Value::array({ "1", "2", "4", "0", "0" }), kNotEnoughCash }, // 4 x 3 > 10 gold
        { Value::array({ "1", "99", "1", "0", "0" }), kUnknownItem },
        { Value::array({ "1", "1", "0", "0", "0" }), kBadArguments },
        { Value::array({ "1", "1", "1000000", "0", "0" }), kBadArguments },
        { Value::array({ "1" }), kBadArguments },
        { Value("not a list"), kBadArguments },
    };
    for (const Case& c : cases) {
        const Value reply = state.buy(c.arguments, 0);
        EXPECT_EQ(errorCode(reply), c.code) << c.arguments.describe();
        EXPECT_EQ(reply["errorVO"].className(), "ErrorVO");
        EXPECT_EQ(reply["errorVO"]["errAction"].asString(), "notify");
    }
    EXPECT_EQ(user("ingame_cash"), 1000);
    EXPECT_EQ(user("real_cash"), 10);
    EXPECT_EQ(placed(), 1u);
}

TEST_F(PlayerStateTests, SellingPaysWhatTheSellPopupPromises)
{
    // A fifth of 125 silver.
    Value reply = state.sell(Value::array({ "1", "4" }));
    ASSERT_TRUE(reply["errorVO"].isNullish()) << reply.describe();
    EXPECT_EQ(user("ingame_cash"), 1025);
    EXPECT_EQ(user("reputation"), 2);
    EXPECT_EQ(placed(), 0u);

    // 200 silver for each gold of the price.
    ASSERT_TRUE(state.buy(Value::array({ "1", "2", "1", "5", "5" }), 0)["errorVO"].isNullish());
    reply = state.sell(Value::array({ "1", "7" }));
    ASSERT_TRUE(reply["errorVO"].isNullish()) << reply.describe();
    EXPECT_EQ(user("ingame_cash"), 1625);
    EXPECT_EQ(user("reputation"), 2) << "a piece built at once takes back what it brought";

    // Stored pieces and unknown ids are not for sale; nothing changes.
    EXPECT_EQ(errorCode(state.sell(Value::array({ "1", "6" }))), kUnknownItem);
    EXPECT_EQ(errorCode(state.sell(Value::array({ "3", "4" }))), kBadArguments);
    EXPECT_EQ(user("ingame_cash"), 1625);

    // A building sold under construction had brought no reputation, and takes none.
    ASSERT_TRUE(state.buy(Value::array({ "1", "1", "1", "5", "5" }), 0)["errorVO"].isNullish());
    ASSERT_TRUE(state.sell(Value::array({ "1", "8" }))["errorVO"].isNullish());
    EXPECT_EQ(user("reputation"), 2);
}

// The garden's name and picture are kept for the next load; a nameless garden is refused.
TEST_F(PlayerStateTests, TheGardenNameIsStoredUnlessEmpty)
{
    const Value refused = state.setGardenInfo(Value::array({ "", "2" }));
    EXPECT_EQ(errorCode(refused), kBadArguments);
    EXPECT_EQ(refused["errorVO"]["errAction"].asString(), "notify");
    EXPECT_TRUE(state.user()["garden_name"].isNullish());
    const Value reply = state.setGardenInfo(Value::array({ "晨曦花园", "2" }));
    ASSERT_TRUE(reply["errorVO"].isNullish()) << reply.describe();
    EXPECT_EQ(state.user()["garden_name"].asString(), "晨曦花园");
    EXPECT_EQ(user("profile_pic_id"), 2);
    EXPECT_EQ(state.bootstrapRecord(Value::dictionary())["user"]["garden_name"].asString(), "晨曦花园");
}

// A new player's garden given for each edition is named by the first call's edition, once; the
// player's own row of the rankings carries the name.
TEST_F(PlayerStateTests, ANewGardenIsNamedInTheEditionOfTheFirstCall)
{
    struct Case {
        const char* first;
        const char* later;
        const char* name;
    };
    const Case cases[] = {
        { "zh_tw/", "zh_cn/", "晨曦花園" }, { "zh_cn/", "zh_tw/", "晨曦花园" },
        { "", "zh_tw/", "晨曦花园" }, // no edition named: the first one given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        state.overrideUser(Value::dictionary({ { "garden_name",
            Value::dictionary({ { "zh_cn", Value("晨曦花园") }, { "zh_tw", Value("晨曦花園") } }) } }));
        state.nameNewGarden(c.first);
        state.nameNewGarden(c.later);
        EXPECT_EQ(state.user()["garden_name"].asString(), c.name);
        const Value board = Value::array(
            { Value::object("UserLikedGardensVO", Dictionary({ { "uid", "u1" }, { "garden_name", "old" } })),
                Value::object("UserLikedGardensVO", Dictionary({ { "uid", "u2" }, { "garden_name", "其他" } })) });
        const Value record = state.bootstrapRecord(Value::dictionary({ { "global_like_gardens_leaderboard", board } }));
        EXPECT_EQ(record["global_like_gardens_leaderboard"].at(0)["garden_name"].asString(), c.name);
        EXPECT_EQ(record["global_like_gardens_leaderboard"].at(1)["garden_name"].asString(), "其他");
    }
}

TEST_F(PlayerStateTests, OtherShopKindsAnswerTheTotalsUnchanged)
{
    const Value reply = state.buy(Value::array({ "2", "12", "1", "-1", "-1", "store", "" }), 0);
    ASSERT_TRUE(reply["errorVO"].isNullish());
    EXPECT_EQ(shop(reply)["ingame_cash"].asInt(), 1000);
    EXPECT_EQ(shop(reply)["md_vos"].size(), 0u);
}

TEST_F(PlayerStateTests, TheBootstrapRecordCarriesTheStateAndKeepsTheRest)
{
    ASSERT_TRUE(state.buy(Value::array({ "1", "1", "1", "2", "2" }), 0)["errorVO"].isNullish());
    const Value fixture = record("BootstrapVO",
        { { "levels", Value::array({ 1, 2 }) }, { "user", record("UserVO", { { "ingame_cash", "1" } }) } });
    const Value merged = state.bootstrapRecord(fixture);
    EXPECT_EQ(merged.className(), "BootstrapVO");
    EXPECT_EQ(merged["levels"].size(), 2u);
    EXPECT_EQ(merged["user"]["ingame_cash"].asString(), "875");
    EXPECT_EQ(merged["museum_decorations"].size(), 2u);
    // The fixture itself is left alone.
    EXPECT_EQ(fixture["user"]["ingame_cash"].asString(), "1");
}

TEST_F(PlayerStateTests, SceneRewardsAddToTheTotalsTheReplyAnswers)
{
    const Value fixture = record("ProgressStatusVO",
        { { "status", 1 }, { "xp", "25" }, { "energy", "0" }, { "ingame_cash", "150" }, { "total_score", "900" } });
    const Value answered = state.addSceneRewards(fixture);
    EXPECT_EQ(answered.className(), "ProgressStatusVO");
    EXPECT_EQ(answered["xp"], Value("75"));
    EXPECT_EQ(answered["energy"], Value("20"));
    EXPECT_EQ(answered["ingame_cash"], Value("1150"));
    EXPECT_EQ(answered["total_score"], Value("900"));
    // Gold the fixture leaves out stays out of the answer and unchanged.
    EXPECT_EQ(answered.find("real_cash"), nullptr);
    EXPECT_EQ(user("xp"), 75);
    EXPECT_EQ(user("ingame_cash"), 1150);
    EXPECT_EQ(user("real_cash"), 10);
    EXPECT_EQ(longLongValueOf(state.addSceneRewards(fixture)["xp"]), 100);
}

// Energy comes back with the server's clock as the client counts it: the first point when the
// record's elapsed time has grown to the interval, then one per interval, never past the maximum;
// a countdown starts afresh from zero once the energy was full; a still or backward clock adds
// nothing; and the countdown survives a restart of the state.
TEST(PlayerStateEnergyTests, EnergyIsRegainedOnTheServersClockUpToTheMaximum)
{
    const Value bootstrap = record("BootstrapVO",
        { { "game_rules", record("GameRulesVO", { { "energy_auto_regen_interval", 300 } }) },
            { "user",
                record("UserVO",
                    { { "uid", "u1" }, { "energy", "10" }, { "max_energy", "12" },
                        { "time_elapsed_for_energy_regen", "250" } }) } });
    PlayerState state;
    ASSERT_TRUE(state.seed(bootstrap).ok());
    auto energy = [&] { return longLongValueOf(state.user()["energy"]); };
    auto elapsed = [&] { return longLongValueOf(state.user()["time_elapsed_for_energy_regen"]); };
    struct Step {
        std::int64_t now;
        std::int64_t energy, elapsed;
    };
    for (const Step& step : {
             Step { 1000, 10, 250 }, // the countdown starts where the record's elapsed time stands
             Step { 1000, 10, 250 }, // a clock that stands still adds nothing
             Step { 1049, 10, 299 }, Step { 1050, 11, 0 }, // the first point after the rest of the interval
             Step { 1200, 11, 150 }, Step { 900, 11, 150 }, // a clock set back neither adds nor takes
             Step { 99999, 12, 0 }, // never past the maximum
         }) {
        SCOPED_TRACE(step.now);
        state.regainEnergy(step.now);
        EXPECT_EQ(energy(), step.energy);
        EXPECT_EQ(elapsed(), step.elapsed);
    }
    // Spent again, the countdown starts from nothing; a restarted server keeps it.
    state.overrideUser(Value::dictionary({ { "energy", Value("5") } }));
    state.regainEnergy(100000);
    // A restarted server seeds from the bootstrap, then takes its saved state.
    PlayerState restarted;
    ASSERT_TRUE(restarted.seed(bootstrap).ok());
    restarted.restore(state.saved());
    restarted.regainEnergy(100299);
    EXPECT_EQ(longLongValueOf(restarted.user()["energy"]), 5);
    restarted.regainEnergy(100300);
    EXPECT_EQ(longLongValueOf(restarted.user()["energy"]), 6);
}

// A level the experience rises to fills the energy to that level's maximum, which becomes the
// player's, as the client does on its level-up; experience within a level leaves the energy alone.
TEST(PlayerStateEnergyTests, ALevelRisenToFillsTheEnergyToItsMaximum)
{
    auto level = [](int number, const char* xp, const char* energy) {
        return record("LevelDefinitionVO",
            { { "level", number }, { "required_xp", Value(xp) }, { "max_energy", Value(energy) } });
    };
    PlayerState state;
    ASSERT_TRUE(
        state
            .seed(record("BootstrapVO",
                { { "levels", Value::array({ level(1, "0", "22"), level(2, "100", "24") }) },
                    { "user",
                        record("UserVO",
                            { { "uid", "u1" }, { "xp", "80" }, { "energy", "5" }, { "max_energy", "22" } }) } }))
            .ok());
    auto user = [&](const char* key) { return longLongValueOf(state.user()[key]); };
    state.addSceneRewards(record("ProgressStatusVO", { { "xp", "10" } }));
    EXPECT_EQ(user("energy"), 5);
    EXPECT_EQ(user("max_energy"), 22);
    const Value risen = state.addSceneRewards(record("ProgressStatusVO", { { "xp", "15" }, { "energy", "0" } }));
    EXPECT_EQ(state.levelOf(user("xp")), 2);
    EXPECT_EQ(user("energy"), 24);
    EXPECT_EQ(user("max_energy"), 24);
    EXPECT_EQ(risen["energy"], Value("24")) << "the reply answers the filled energy";
}

// Every level the experience rises through pays its row's silver and gold once, in the call that
// raised it (the client's level-up popup only shows them); the maximum energy is always the level's,
// from the seed on, whatever the record said.
TEST(PlayerStateLevelTests, EachLevelRisenThroughPaysItsRewardsOnceAndSetsTheMaximum)
{
    auto level = [](int number, const char* xp, const char* silver, int gold, const char* energy) {
        return record("LevelDefinitionVO",
            { { "level", number }, { "required_xp", Value(xp) }, { "reward_ingame_cash", Value(silver) },
                { "reward_real_cash", gold }, { "max_energy", Value(energy) } });
    };
    const Value bootstrap = record("BootstrapVO",
        { { "levels",
              Value::array({ level(1, "0", "100", 1, "22"), level(2, "100", "200", 1, "24"),
                  level(3, "250", "300", 1, "26"), level(4, "450", "400", 1, "28") }) },
            { "user",
                record("UserVO",
                    { { "uid", "u1" }, { "xp", 80 }, { "energy", "20" }, { "max_energy", "26" },
                        { "ingame_cash", "5000" }, { "real_cash", "50" } }) } });
    PlayerState state;
    ASSERT_TRUE(state.seed(bootstrap).ok());
    auto user = [&](const char* key) { return longLongValueOf(state.user()[key]); };
    EXPECT_EQ(user("max_energy"), 22) << "level 1's, not the record's 26";

    struct Step {
        const char* xp;
        std::int64_t level, silver, gold, maxEnergy;
    };
    for (const Step& step : {
             Step { "10", 1, 5000, 50, 22 }, // within level 1: nothing paid
             Step { "15", 2, 5200, 51, 24 }, // level 2: 200 and 1
             Step { "10", 2, 5200, 51, 24 }, // within level 2 again: nothing more
             Step { "340", 4, 5900, 53, 28 }, // through 3 to 4: 300 + 400 and 1 + 1
         }) {
        SCOPED_TRACE(step.xp);
        const Value reply = state.addSceneRewards(
            record("ProgressStatusVO", { { "xp", Value(step.xp) }, { "ingame_cash", "0" }, { "real_cash", "0" } }));
        EXPECT_EQ(state.levelOf(user("xp")), step.level);
        EXPECT_EQ(user("ingame_cash"), step.silver);
        EXPECT_EQ(user("real_cash"), step.gold);
        EXPECT_EQ(user("max_energy"), step.maxEnergy);
        // The reply answers the totals with the levels' rewards in them.
        EXPECT_EQ(reply["ingame_cash"], Value(std::to_string(step.silver)));
        EXPECT_EQ(reply["real_cash"], Value(std::to_string(step.gold)));
        EXPECT_TRUE(state.user()["ingame_cash"].isString()) << "silver stays text";
    }

    // A state kept by an older server with another maximum takes its level's back.
    Value saved = state.saved();
    Value user4 = saved["user"];
    user4.set("max_energy", "30");
    saved.set("user", user4);
    PlayerState restarted;
    ASSERT_TRUE(restarted.seed(bootstrap).ok());
    restarted.restore(saved);
    EXPECT_EQ(longLongValueOf(restarted.user()["max_energy"]), 28);
}

// The tutorial's presents are the server's: the stage saved after the statue's finish ("16") pays
// 1000 silver and the one saved as the quest's reward closes ("17") 2000, each once, and the reply's
// progress record brings the client the new silver. A stage saved again, or below the one reached,
// changes nothing and pays nothing.
TEST_F(PlayerStateTests, TheTutorialsPresentsArePaidOnceByTheStagesThatFollowThem)
{
    state.overrideUser(Value::dictionary({ { "tutorial_stage", "10" } }));
    struct Step {
        const char* stage;
        const char* reached;
        std::int64_t silver;
        bool progress;
    };
    for (const Step& step : {
             Step { "11", "11", 1000, false },
             Step { "15", "15", 1000, false },
             Step { "16", "16", 2000, true },
             Step { "16", "16", 2000, false }, // again: a relaunch repeats the steps since the last save
             Step { "14", "16", 2000, false }, // a late save does not take the stage back
             Step { "17", "17", 4000, true },
         }) {
        SCOPED_TRACE(step.stage);
        const Value reply = state.updateTutorialStage(Value::array({ "u1", step.stage }));
        ASSERT_TRUE(reply["errorVO"].isNullish()) << reply.describe();
        EXPECT_EQ(stringValueOf(state.user()["tutorial_stage"]), step.reached);
        EXPECT_EQ(user("ingame_cash"), step.silver);
        EXPECT_EQ(!reply["questVOs"].isNullish(), step.progress);
        if (step.progress) {
            EXPECT_EQ(reply["questVOs"].className(), "QuestProgressVO");
            EXPECT_EQ(reply["questVOs"]["ingame_cash"], Value(std::to_string(step.silver)));
            EXPECT_TRUE(reply["questVOs"]["xp"].isNullish());
        }
    }
    // Anything but two digits is refused and changes nothing.
    for (const char* stage : { "7", "x1", "170" })
        EXPECT_NE(errorCode(state.updateTutorialStage(Value::array({ "u1", stage }))), 0) << stage;
    EXPECT_EQ(user("ingame_cash"), 4000);
}

TEST_F(PlayerStateTests, TheGoldAPlayWonIsNamedAmongItsRewards)
{
    const Value won = state.addSceneRewards(record("ProgressStatusVO", { { "real_cash", "1" } }));
    EXPECT_EQ(won["real_cash"], Value("11"));
    ASSERT_EQ(won["reward"].size(), 1u);
    EXPECT_EQ(won["reward"].at(0)["type"], Value("real_cash"));
    EXPECT_EQ(won["reward"].at(0)["amount"].asInt(), 1);
    EXPECT_EQ(state.addSceneRewards(record("ProgressStatusVO", { { "xp", "5" } }))["reward"].size(), 0u);
}

// A save of mission 7 (8000 base points over 8 items: 1000 a find, 500 a chain step) with finds
// at these seconds.
Value saveWithFinds(std::initializer_list<const char*> times, const char* mid = "7")
{
    Value finds = Value::array();
    int n = 0;
    for (const char* time : times)
        finds.append(Value::array({ Value("siid" + std::to_string(++n)), Value(time) }));
    return Value::array({ Value(Dictionary({ { "user_id", Value("u1") },
        { "scene_progress_vo",
            record("SceneProgressVO", { { "mid", mid }, { "sid", "3" }, { "items_found", finds } }) } })) });
}

TEST_F(PlayerStateTests, APlayIsScoredFromItsFindsAndTheBestIsKept)
{
    const Value mission
        = record("MissionVO", { { "mid", "7" }, { "reward_base_score", "8000" }, { "hidden_items_limit", "8" } });
    const Value chapter = Value(Dictionary({ { "stid", Value("1") }, { "missions", Value::array({ mission }) } }));
    const Value stories = Value(Dictionary({ { "stories", Value::array({ chapter }) } }));
    const Value canned = record("ProgressStatusVO",
        { { "base_score", "1000" }, { "chain_bonus", 80 }, { "time_bonus", 120 }, { "hint_bonus", 50 },
            { "total_score", "1250" } });
    struct Case {
        const char* name;
        Value save;
        std::int64_t base, chain, best;
    };
    const Case cases[] = {
        // Chain steps of 0, 1 and 2 bonuses; a find 6 s after the last starts anew.
        { "chained", saveWithFinds({ "1.0", "2.0", "7.5", "13.5", "20.5" }), 5000, 500 * (0 + 1 + 2 + 0 + 0), 6500 },
        { "slower, the best stays", saveWithFinds({ "1.0", "8.0", "15.0" }), 3000, 0, 6500 },
        { "out of order", saveWithFinds({ "3.0", "1.0", "2.0", "2.5", "4.0", "5.0" }), 6000, 500 * 15, 13500 },
        { "nothing found", saveWithFinds({}), 0, 0, 13500 },
    };
    for (const Case& c : cases) {
        const Value scored = state.scoreScenePlay(canned, c.save, stories);
        EXPECT_EQ(longLongValueOf(scored["base_score"]), c.base) << c.name;
        EXPECT_EQ(longLongValueOf(scored["chain_bonus"]), c.chain) << c.name;
        EXPECT_EQ(longLongValueOf(scored["time_bonus"]), 0) << c.name;
        EXPECT_EQ(longLongValueOf(scored["hint_bonus"]), 0) << c.name;
        EXPECT_EQ(longLongValueOf(scored["total_score"]), c.best) << c.name;
        const Value player = state.user();
        const Value& kept = player["scene_scores"];
        ASSERT_EQ(kept.size(), 1u) << c.name;
        EXPECT_EQ(kept.at(0)["mid"], Value("7")) << c.name;
        EXPECT_EQ(longLongValueOf(kept.at(0)["score"]), c.best) << c.name;
    }
    // A mission the stories record does not hold keeps the record as it came, and no best.
    const Value unknown = state.scoreScenePlay(canned, saveWithFinds({ "1.0" }, "99"), stories);
    EXPECT_EQ(longLongValueOf(unknown["base_score"]), 1000);
    EXPECT_EQ(state.user()["scene_scores"].size(), 1u);
}

TEST(PlayerStateSeedTests, RefusesARecordWithoutAUser)
{
    PlayerState state;
    EXPECT_FALSE(state.seed(Value::array()).ok());
    EXPECT_FALSE(state.seed(Value(Dictionary { { "levels", Value::array() } })).ok());
    EXPECT_FALSE(state.isSeeded());
}

} // namespace
} // namespace tessaly::devserver
