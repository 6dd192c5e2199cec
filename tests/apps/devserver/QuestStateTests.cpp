// The local server's side of quests and scene starts: a finished quest is paid once, when the
// quest's collect call says so or, for a quest without one, as it completes; its building reward
// is the piece the server names in the quest's record; a scene start takes the scene's energy.
#include "PlayerState.h"
#include "ReplyEnvelope.h"

#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

namespace tessaly::devserver {
namespace {

constexpr const char* kQuestStateBought = "3"; // action type: a building bought
constexpr std::int64_t kQuestStateSilver = 1000;

Value questStateRecord(const char* className, std::initializer_list<Dictionary::Entry> members)
{
    return Value::object(className, Dictionary(members));
}

Value questStateReward(const char* qrid, const char* type, const char* value)
{
    Value definition = std::string_view(type) == "3"
        ? Value(Dictionary({ { "decoVO", Value() }, { "mdVO", Value(Dictionary({ { "did", value } })) } }))
        : Value();
    return questStateRecord("QuestRewardVO",
        { { "reward_type", type }, { "reward_value", value }, { "qrid", qrid }, { "reward_definition", definition } });
}

// A quest of one objective: buy one building of `did`.
Value questStateQuest(const char* qid, int startTime, const char* did, Value rewards)
{
    return questStateRecord("QuestVO",
        { { "qid", qid }, { "name", std::string("quest_") + qid }, { "start_time", startTime }, { "count", 0 },
            { "auto_complete", "1" },
            { "action_vos",
                Value::array({ questStateRecord("ActionVO",
                    { { "qid", qid }, { "action_type", kQuestStateBought }, { "action_value", "1" },
                        { "object_id", did }, { "completed_count", 0 }, { "action_sort_order", "1" } }) }) },
            { "reward_vos", rewards } });
}

class QuestStateTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Value bootstrap = questStateRecord("BootstrapVO",
            {
                { "decoration_definitions",
                    Value::array({
                        questStateRecord("DecorationVO", { { "did", "1001" }, { "ingame_cash_cost", "150" } }),
                        questStateRecord("DecorationVO", { { "did", "1002" }, { "ingame_cash_cost", "300" } }),
                        questStateRecord("DecorationVO", { { "did", "1008" }, { "ingame_cash_cost", "100" } }),
                    }) },
                { "user",
                    questStateRecord("UserVO",
                        { { "uid", "u1" }, { "xp", 50 }, { "ingame_cash", std::to_string(kQuestStateSilver) },
                            { "real_cash", "10" }, { "energy", "12" }, { "max_energy", "26" } }) },
                { "museum_decorations",
                    Value::array({ questStateRecord("MuseumDecorationVO", { { "mdid", 4 }, { "did", "1001" } }) }) },
                { "user_inventory", Value::array() },
            });
        ASSERT_TRUE(state.seed(bootstrap).ok());
        // Collected by a call: 500 silver, a bonsai and a scene. Paid as it completes: 200 silver.
        state.seedQuests(Value::array({
            questStateQuest("1", 1, "1001",
                Value::array({ questStateReward("101", "1", "500"), questStateReward("102", "3", "1002"),
                    questStateReward("103", "5", "1002") })),
            questStateQuest("4", 0, "1008", Value::array({ questStateReward("401", "1", "200") })),
        }));
    }

    std::int64_t user(std::string_view key) const { return longLongValueOf(state.user()[key]); }
    bool holdsQuest(const char* qid) const
    {
        const Value reply = state.quests();
        for (const Value& q : reply["dataVO"].items())
            if (stringValueOf(q["qid"]) == qid)
                return true;
        return false;
    }
    Value stored() const { return state.snapshot()["user_inventory"]; }
    static Value changedQuest(const Value& progress, const char* qid)
    {
        for (const Value& q : progress["new_quests"].items())
            if (stringValueOf(q["qid"]) == qid)
                return q;
        return Value();
    }

    PlayerState state;
};

TEST_F(QuestStateTests, AQuestWithACollectCallIsPaidByItOnceWithThePieceItsRecordNamed)
{
    const Value progress = state.countQuestAction(kQuestStateBought, "1001");
    const Value finished = changedQuest(progress, "1");
    ASSERT_TRUE(finished.isKeyed()) << progress.describe();
    EXPECT_EQ(longLongValueOf(finished["count"]), 1);
    EXPECT_TRUE(progress["ingame_cash"].isNullish()) << "nothing is paid before the collect";
    EXPECT_EQ(user("ingame_cash"), kQuestStateSilver);
    EXPECT_EQ(stored().size(), 0u);
    // The record the client gets names the bonsai it will own.
    const Value named = finished["reward_vos"].at(1)["reward_definition"]["mdVO"];
    EXPECT_EQ(named.className(), "MuseumDecorationVO");
    const std::int64_t mdid = longLongValueOf(named["mdid"]);
    EXPECT_GT(mdid, 4);
    EXPECT_EQ(stringValueOf(named["did"]), "1002");

    const Value collected = state.collectQuest(Value::array({ "u1", "1" }));
    ASSERT_TRUE(collected["errorVO"].isNullish()) << collected.describe();
    EXPECT_EQ(collected["questVOs"]["ingame_cash"], Value(std::to_string(kQuestStateSilver + 500)));
    EXPECT_EQ(user("ingame_cash"), kQuestStateSilver + 500);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(longLongValueOf(stored().at(0)["mdid"]), mdid) << "the piece the quest's record named";
    EXPECT_EQ(state.snapshot()["unlocked_items"].size(), 1u);
    EXPECT_FALSE(holdsQuest("1")) << "a collected quest is gone from the next quest list";

    // Once: a second collect is refused and pays nothing.
    const Value again = state.collectQuest(Value::array({ "u1", "1" }));
    EXPECT_EQ(again["errorVO"]["errCode"].asInt(), kUnknownItem);
    EXPECT_EQ(user("ingame_cash"), kQuestStateSilver + 500);
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(QuestStateTests, AQuestWithoutACollectCallIsPaidAsItCompletesAndIsThenGone)
{
    const Value progress = state.countQuestAction(kQuestStateBought, "1008");
    ASSERT_TRUE(changedQuest(progress, "4").isKeyed()) << progress.describe();
    EXPECT_EQ(progress["ingame_cash"], Value(std::to_string(kQuestStateSilver + 200))) << "the client learns the pay";
    EXPECT_EQ(user("ingame_cash"), kQuestStateSilver + 200);
    EXPECT_FALSE(holdsQuest("4")) << "the next launch does not show its reward again";
    EXPECT_EQ(state.collectQuest(Value::array({ "u1", "4" }))["errorVO"]["errCode"].asInt(), kUnknownItem);
    EXPECT_EQ(user("ingame_cash"), kQuestStateSilver + 200);
    // A second purchase of the same building moves no quest.
    EXPECT_TRUE(state.countQuestAction(kQuestStateBought, "1008").isNullish());
    EXPECT_EQ(user("ingame_cash"), kQuestStateSilver + 200);
}

// The purchase that completes a quest answers totals with the quest's pay in them: the client
// applies the reply's own record after its progress record.
TEST_F(QuestStateTests, TheCallThatPaysAQuestAnswersTotalsWithThePayInThem)
{
    Value bought = state.buy(Value::array({ "1", "1008", "1", "2", "2", "store", "" }), 0);
    ASSERT_TRUE(bought["errorVO"].isNullish()) << bought.describe();
    EXPECT_EQ(bought["dataVO"]["ingame_cash"].asInt(), kQuestStateSilver - 100);
    bought.set("questVOs", state.countQuestAction(kQuestStateBought, "1008"));
    const Value answered = state.withCurrentTotals(bought);
    EXPECT_EQ(answered["dataVO"]["ingame_cash"].asInt(), kQuestStateSilver - 100 + 200);
    EXPECT_EQ(answered["questVOs"]["ingame_cash"], Value(std::to_string(kQuestStateSilver - 100 + 200)));
}

TEST_F(QuestStateTests, AnUnfinishedOrUnknownQuestIsNotPaid)
{
    struct Case {
        Value arguments;
        int code;
    };
    const Case cases[] = {
        { Value::array({ "u1", "1" }), kBadArguments }, // not complete
        { Value::array({ "u1", "9" }), kUnknownItem },
        { Value("not a list"), kUnknownItem },
    };
    for (const Case& c : cases)
        EXPECT_EQ(state.collectQuest(c.arguments)["errorVO"]["errCode"].asInt(), c.code) << c.arguments.describe();
    EXPECT_EQ(user("ingame_cash"), kQuestStateSilver);
    EXPECT_EQ(stored().size(), 0u);
    EXPECT_TRUE(holdsQuest("1"));
}

// A scene start takes the mission's energy and answers the energy left in its progress record;
// a start without the energy is refused and takes nothing.
TEST_F(QuestStateTests, AStartTakesTheScenesEnergyOrIsRefusedWithoutIt)
{
    const Value stories = Value(Dictionary({ { "stories",
        Value::array({ Value(Dictionary({ { "stid", "101" },
            { "missions",
                Value::array({ Value(Dictionary({ { "mid", "1001" }, { "energy_cost", "5" }, { "reputation", "" } })),
                    Value(Dictionary(
                        { { "mid", "1002" }, { "energy_cost", "2" }, { "reputation", "" } })) }) } })) }) } }));
    struct Case {
        const char* mid;
        std::int64_t energyAfter; // -1: refused
        // The play before was saved or given up; otherwise it is left unfinished.
        bool endedBefore = true;
    };
    // A start of the play left unfinished resumes it: paid already, it takes nothing.
    const Case cases[] = { { "1001", 7 }, { "1001", 7, false }, { "1001", 2 }, { "1001", -1 }, { "1002", 0 },
        { "1002", 0, false }, { "1002", -1 } };
    std::int64_t energy = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mid) + (c.endedBefore ? "" : " again"));
        if (c.endedBefore)
            state.endScenePlay();
        const Value started = state.startScene(Value::array({ c.mid, "1" }), stories);
        if (c.energyAfter < 0) {
            EXPECT_EQ(started["errorVO"]["errCode"].asInt(), kNotEnoughEnergy) << c.mid << " at " << energy;
            EXPECT_EQ(user("energy"), energy);
            continue;
        }
        EXPECT_EQ(state.unfinishedMission(), std::stoll(c.mid)) << "offered at the next launch until it ends";
        EXPECT_EQ(user("energy"), c.energyAfter);
        if (!c.endedBefore) {
            EXPECT_TRUE(started.isNullish()) << "nothing taken, nothing to tell";
            continue;
        }
        ASSERT_TRUE(started.isKeyed()) << c.mid;
        EXPECT_EQ(started["questVOs"].className(), "QuestProgressVO");
        EXPECT_EQ(started["questVOs"]["energy"], Value(std::to_string(c.energyAfter)));
        EXPECT_TRUE(started["questVOs"]["ingame_cash"].isNullish());
        EXPECT_TRUE(state.user()["energy"].isString()) << "the user record's form is kept";
        energy = c.energyAfter;
    }
    state.endScenePlay();
    EXPECT_EQ(state.unfinishedMission(), 0);
}

} // namespace
} // namespace tessaly::devserver
