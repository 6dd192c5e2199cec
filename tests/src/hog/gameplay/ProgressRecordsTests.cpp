/*
 * Pins what a play writes when its progress is saved, and what the two reply actions do with the
 * server's answer. The first tests encode the record of a running play and decode a status record.
 * The middle ones hand a built reply straight to serviceCallSuccess and compare the player's
 * totals and the mission afterwards, and the last lets a held save fail or return without a
 * record. The player model is one shared object, so totals must be set again before each reply
 * that is checked.
 */
#include "GamePlayFixture.h"

#include "amf/KeyedDecoder.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/play/SceneProgressAction.h"
#include "hog/play/SceneProgressBlitzAction.h"
#include "server/player/UserModel.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace tessaly::test {
namespace {

class ProgressRecordsTests : public GamePlayFixture {
protected:
    std::shared_ptr<UserModel> user() { return UserModel::shared(); }
    void setTotals(int xp, int energy, int silver, int gold)
    {
        user()->setXp(xp);
        user()->setEnergy(energy);
        user()->setIngameCash(silver);
        user()->setRealCash(gold);
    }
    // Same order as the arguments of setTotals: xp, energy, silver, gold. The expected vectors
    // below depend on it.
    std::vector<int> totals() { return { user()->xp(), user()->energy(), user()->ingameCash(), user()->realCash() }; }
    static Value reply(Value dataVO) { return Value::dictionary({ { "dataVO", std::move(dataVO) } }); }
    // Both flags travel as the integers 1 and 0. A field not named in extra is absent from the
    // record rather than zero, which the tests on left-out fields rely on.
    static Value status(bool ok, bool complete, Dictionary extra = {})
    {
        Dictionary members { { "status", ok ? 1 : 0 }, { "is_scene_complete", complete ? 1 : 0 } };
        for (const auto& [key, value] : extra)
            members.set(key, value);
        return Value::object(ProgressStatusVO::kClassName, std::move(members));
    }
};

TEST_F(ProgressRecordsTests, TheProgressRecordOnTheWire)
{
    play({ "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "junk_6" });
    advance(1.5);
    tap("Vase");
    advance(0.25);
    tap("cup");
    advance(10);
    tap("KEY");
    // Lowers the count directly, as using a hint would. The record holds a change and not a stock,
    // so it goes below zero and is sent as "-1".
    mode()->sceneProgVO->special_items_vo->hints -= 1;
    const Value wire = mode()->sceneProgressRecord();
    EXPECT_EQ(wire.className(), "SceneProgressVO");
    // Comparing the keys as a vector pins their order as well as their names.
    EXPECT_EQ(
        wire.entries().keys(), (std::vector<std::string> { "mdid", "mid", "sid", "items_found", "special_items_vo" }));
    EXPECT_EQ(wire["mdid"], Value("0"));
    EXPECT_EQ(wire["mid"], Value("9001"));
    EXPECT_EQ(wire["sid"], Value("901"));
    const Value finds = wire["items_found"];
    ASSERT_EQ(finds.size(), 3u);
    // Each time is the sum of the advances before the tap: 1.5, then 1.5 + 0.25 = 1.75, then 1.75
    // + 10 = 11.75. It is sent as text with six decimals.
    const std::pair<const char*, const char*> expected[]
        = { { "s0", "1.500000" }, { "s1", "1.750000" }, { "s2", "11.750000" } };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(finds.at(i).at(0), Value(expected[i].first));
        EXPECT_EQ(finds.at(i).at(1), Value(expected[i].second));
    }
    const Value special = wire["special_items_vo"];
    EXPECT_EQ(special.className(), "SpecialItemsVO");
    EXPECT_EQ(special.entries().keys(),
        (std::vector<std::string> { "energy_cans", "hints", "flash", "photo", "goggles", "thermometer" }));
    for (const auto& key : special.entries().keys())
        EXPECT_EQ(special[key], Value(key == "hints" ? "-1" : "0")) << key;
}

TEST_F(ProgressRecordsTests, TheSaveReplyRecordDecodes)
{
    // Mixes numbers sent as text, such as "1000", with plain ones, such as 120 and 42.5, since the
    // decoder has to take both. The null reward must stay null.
    const Value full = status(true, true,
        { { "base_score", "1000" }, { "time_bonus", 120 }, { "xp_earned", "25" }, { "xp", "300" }, { "energy", "12" },
            { "ingame_cash", "450" }, { "real_cash", "7" }, { "total_score", "1250" }, { "time_taken", 42.5 },
            { "time_crystal_reward", Value() } });
    ProgressStatusVO r { KeyedDecoder(full) };
    EXPECT_TRUE(r.status);
    EXPECT_TRUE(r.is_scene_complete);
    EXPECT_EQ(r.base_score, 1000);
    EXPECT_EQ(r.time_bonus, 120);
    EXPECT_EQ(r.xp_earned, 25);
    EXPECT_EQ((std::vector<int> { r.xp, r.energy, r.ingame_cash, r.real_cash, r.total_score }),
        (std::vector<int> { 300, 12, 450, 7, 1250 }));
    EXPECT_DOUBLE_EQ(r.time_taken, 42.5);
    EXPECT_TRUE(r.m_timeCrystalReward.isNullish());

    // Left out: -1 for the text-read fields, 0 for the plain integers; a wrong type reads 0;
    // 256 as a flag is NO (only its low byte counts).
    const Value sparse = Value::object(ProgressStatusVO::kClassName,
        Dictionary { { "status", 256 }, { "is_scene_complete", "1" }, { "time_bonus", "lots" }, { "base_score", "" } });
    // 256 is 0x100, so its low byte is 0 and the status reads false, while the flag sent as the
    // text "1" still reads true.
    ProgressStatusVO s { KeyedDecoder(sparse) };
    EXPECT_FALSE(s.status);
    EXPECT_TRUE(s.is_scene_complete);
    EXPECT_EQ(s.time_bonus, 0);
    EXPECT_EQ(s.chain_bonus, 0);
    EXPECT_EQ((std::vector<int> { s.base_score, s.xp_earned, s.num_hints_used, s.xp, s.energy, s.ingame_cash,
                  s.real_cash, s.total_score }),
        std::vector<int>(8, -1));
}

TEST_F(ProgressRecordsTests, TheStoreReplyAppliesOnlyToACompletedScene)
{
    struct Case {
        const char* name;
        bool ok;
        bool complete;
        bool applied;
    };
    // Both flags must be set for the reply to count; with either one off, totals, play count and
    // score all stay as they were.
    const Case cases[] = {
        { "complete", true, true, true },
        { "not complete", true, false, false },
        { "status no", false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The player and the mission outlive a pass of the loop, so each case starts from the same
        // values again.
        setTotals(100, 10, 200, 5);
        mission->count = 2;
        mission->total_score = 40;
        auto action = std::make_shared<SceneProgressAction>();
        action->serviceCallSuccess(reply(status(c.ok, c.complete,
            { { "xp", "130" }, { "energy", "9" }, { "ingame_cash", "350" }, { "real_cash", "6" },
                { "total_score", "900" } })));
        EXPECT_EQ(totals(), c.applied ? (std::vector<int> { 130, 9, 350, 6 }) : (std::vector<int> { 100, 10, 200, 5 }));
        // The play count goes up by one from the held value, 2 to 3, whereas the total score is
        // replaced: 40 becomes 900, not 940.
        EXPECT_EQ(mission->count, c.applied ? 3 : 2);
        EXPECT_EQ(mission->total_score, c.applied ? 900 : 40);
    }
}

// The play count is the server's: one at the top of its range stays there, the least one goes up.
TEST_F(ProgressRecordsTests, ThePlayCountStopsAtTheTopOfItsRange)
{
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    // Adding one to the greatest value would overflow a signed integer, which C++ leaves
    // undefined, so the count has to stay put there. The least value shows that a negative count
    // is still raised by one and not pulled up to zero.
    for (const auto& [held, expected] : { std::pair { kMost, kMost }, std::pair { kLeast, kLeast + 1 } }) {
        setTotals(100, 10, 200, 5);
        mission->count = held;
        std::make_shared<SceneProgressAction>()->serviceCallSuccess(
            reply(status(true, true, { { "total_score", "900" } })));
        EXPECT_EQ(mission->count, expected) << held;
    }
}

TEST_F(ProgressRecordsTests, ALeftOutTotalKeepsThePlayersValueInBothReplies)
{
    for (const bool blitz : { false, true }) {
        SCOPED_TRACE(blitz ? "blitz" : "store");
        setTotals(100, 10, 200, 5);
        // Only xp is sent, so 130 replaces 100 and the other three keep 10, 200 and 5. A missing
        // total decodes as -1, and that -1 must not be written to the player. The blitz pass also
        // has its status off, which doesn't stop it from applying.
        const Value r = reply(status(!blitz, true, { { "xp", "130" } }));
        if (blitz)
            std::make_shared<SceneProgressBlitzAction>()->serviceCallSuccess(r);
        else
            std::make_shared<SceneProgressAction>()->serviceCallSuccess(r);
        EXPECT_EQ(totals(), (std::vector<int> { 130, 10, 200, 5 }));
    }
}

TEST_F(ProgressRecordsTests, TheBlitzReplyAppliesWhateverItsStatusAndLeavesTheMission)
{
    setTotals(100, 10, 200, 5);
    mission->count = 2;
    // Both flags are off, which would stop the store action, yet the four totals are taken over.
    // The play count stays at 2 because this action doesn't touch the mission.
    std::make_shared<SceneProgressBlitzAction>()->serviceCallSuccess(reply(
        status(false, false, { { "xp", "120" }, { "energy", "8" }, { "ingame_cash", "260" }, { "real_cash", "5" } })));
    EXPECT_EQ(totals(), (std::vector<int> { 120, 8, 260, 5 }));
    EXPECT_EQ(mission->count, 2);
}

TEST_F(ProgressRecordsTests, AFailedOrEmptySaveLeavesTheEndedSceneForTheGarden)
{
    for (const bool failed : { true, false }) {
        SCOPED_TRACE(failed ? "failed" : "no record");
        play({ "vase_1" });
        tap("Vase");
        // The vase is the sole item, so tapping it ends the scene, and the save starts two seconds
        // after that find.
        advance(2.0);
        auto save = held("SceneProgressAction");
        ASSERT_NE(save, nullptr);
        // The counter runs on through both passes, so the check is on its growth by one and not on
        // a fixed value.
        const int before = gardenBarsShown;
        if (failed)
            save->fail(Value::dictionary({ { "errorVO", Value() } }));
        else
            save->success(Value::dictionary({ { "dataVO", Value() } }));
        // Both outcomes have to end alike: the play is dropped and the garden is shown, so a lost
        // save can't leave the player in a finished scene.
        EXPECT_EQ(manager()->gameModeInstance(), nullptr);
        EXPECT_EQ(gardenBarsShown, before + 1);
        EXPECT_EQ(m_views->viewMode(), ViewManager::kViewModeGarden);
    }
}

} // namespace
} // namespace tessaly::test
