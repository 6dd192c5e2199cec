// The quest records as the server sends them, and a reply's progress record applied to the
// player before its quests are merged.
#include "quests/QuestProgressVO.h"
#include "src/quests/QuestFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Checks quest records at two depths. Some tests stop at the decoded record and read its fields;
// the others pass a progress record to the manager's updateQuests and look at the player's
// counters, the held quests and the icon rebuilds. The player's values are applied first and the
// new quests merged after, and only a reply that brings quests rebuilds the icons.
class QuestRecordTest : public QuestFixture { };

TEST_F(QuestRecordTest, DigitFieldsHoldTheirTextWhateverKindIsSent)
{
    // The same record is decoded once from the number 7 and once from the text "7", and both must
    // end as the text "7". completed_count is the exception and stays a number.
    for (const Value& sent : { Value(7), Value("7") }) {
        auto record = decoded(typed("QuestVO",
                                  { { "qid", sent }, { "priority", sent }, { "quest_type", sent }, { "stid", sent },
                                      { "auto_complete", sent },
                                      { "action_vos",
                                          Value::array({ typed("ActionVO",
                                              { { "action_sort_order", sent }, { "object_id", sent },
                                                  { "action_value", sent }, { "completed_count", 2 } }) }) } }))
                          .recordAs<QuestVO>();
        ASSERT_TRUE(record);
        // Comparing with a filled optional also fails when the field was left unset, so a dropped
        // field cannot slip through.
        for (const auto* field :
            { &record->qid, &record->priority, &record->quest_type, &record->stid, &record->auto_complete })
            EXPECT_EQ(*field, std::optional<std::string>("7"));
        // The list is tested before its size, and both before front(), which needs at least one
        // element.
        ASSERT_TRUE(record->action_vos && record->action_vos->size() == 1);
        const ActionVO& action = *record->action_vos->front();
        EXPECT_EQ(action.action_sort_order, std::optional<std::string>("7"));
        EXPECT_EQ(action.object_id, std::optional<std::string>("7"));
        EXPECT_EQ(action.action_value, std::optional<std::string>("7"));
        EXPECT_EQ(action.completed_count, 2);
        // A list that was not sent stays unset, which a reader can tell apart from an empty one.
        EXPECT_FALSE(record->reward_vos) << "no reward list sent";
    }
}

TEST_F(QuestRecordTest, OnlyAnItemRewardKeepsItsDefinition)
{
    // The definition is sent with every reward type and is not null itself, so a nullish result
    // means that decoding dropped it.
    const Value definition
        = Value::dictionary({ { "decoVO", Value() }, { "mdVO", Value::dictionary({ { "did", "9" } }) } });
    const struct {
        const char* type;
        bool kept;
    } cases[] = { { "1", false }, { "2", true }, { "3", true } };
    for (const auto& c : cases) {
        auto reward = decoded(typed("QuestRewardVO",
                                  { { "reward_type", c.type }, { "reward_value", 50 }, { "qrid", 4 },
                                      { "reward_definition", definition } }))
                          .recordAs<QuestRewardVO>();
        ASSERT_TRUE(reward);
        EXPECT_EQ(reward->reward_value, std::optional<std::string>("50"));
        EXPECT_EQ(reward->qrid, std::optional<std::string>("4"));
        // The expectation is inverted: type "1" has kept false, so isNullish must be true, while
        // "2" and "3" must still hold the dictionary.
        EXPECT_EQ(reward->reward_definition.isNullish(), !c.kept) << c.type;
    }
}

TEST_F(QuestRecordTest, ProgressSetsOnlyTheCountersItCarries)
{
    useLevels({ { 1, 0, 20 }, { 2, 5000, 25 } });
    player()->setIngameCash(900);
    player()->setEnergy(12);
    // The player is not reset between rows, so each builds on the one before. Row two sends xp as
    // empty text and 1200 must stay, not fall to 0; row three sends only energy, which goes from
    // 12 to 7 while cash keeps the 950 of row two.
    const struct {
        Value xp, cash, energy;
        int wantXp, wantCash, wantEnergy;
    } cases[] = {
        { Value("1200"), Value(), Value(), 1200, 900, 12 },
        { Value(""), Value("950"), Value(), 1200, 950, 12 },
        { Value(), Value(), Value("7"), 1200, 950, 7 },
    };
    for (const auto& c : cases) {
        manager()->updateQuests(
            decoded(typed("QuestProgressVO", { { "xp", c.xp }, { "ingame_cash", c.cash }, { "energy", c.energy } })));
        EXPECT_EQ(player()->xp(), c.wantXp);
        EXPECT_EQ(player()->ingameCash(), c.wantCash);
        EXPECT_EQ(player()->energy(), c.wantEnergy);
    }
    EXPECT_EQ(display->iconRebuilds, 0) << "no new quests: nothing to refresh";
}

TEST_F(QuestRecordTest, ATimeCrystalWithoutNewQuestsLeavesTheQuestsAlone)
{
    // This direct merge does not rebuild the icons, so the zero expected at the end covers it as
    // well as the reply.
    manager()->updateQuestsWithArray({ quest("1", "story", "3", { { "1" } }) });
    // The listener has to exist before the update, or the post would be missed.
    PostedNames posted(GameModel::kTimeCrystalCountUpdate);
    manager()->updateQuests(decoded(typed("QuestProgressVO",
        { { "time_crystal", typed("UserNonPlaceableVO", { { "did", "77" }, { "kind", "11" }, { "count", "4" } }) },
            { "new_quests", Value::array() } })));
    EXPECT_EQ(posted.names.size(), 1u);
    EXPECT_EQ(manager()->questsDictionary.size(), 1u);
    EXPECT_FALSE(manager()->refreash);
    EXPECT_EQ(display->iconRebuilds, 0);
}

TEST_F(QuestRecordTest, ThePlayersValuesChangeBeforeTheQuestsMerge)
{
    // 99 is a count the manager never reaches here. If the xp notification were not posted, it
    // would remain and the check for 0 would fail.
    std::size_t questsAtXp = 99;
    auto token = NotificationCenter::defaultCenter().observe(player()->getNotificationNameFromProperties("xp#"),
        nullptr, [&](const Notification&) { questsAtXp = manager()->questsDictionary.size(); });
    // One reply carries both xp and a quest. The observer runs in the middle of it and must see 0
    // quests, while the count after the call is 1.
    manager()->updateQuests(decoded(typed("QuestProgressVO",
        { { "xp", "300" }, { "new_quests", Value::array({ questValue("5", "story", "3", { { "1" } }) }) } })));
    EXPECT_EQ(questsAtXp, 0u);
    EXPECT_EQ(manager()->questsDictionary.size(), 1u);
    EXPECT_EQ(display->iconRebuilds, 1) << "new quests ask for a refresh";
}

} // namespace
} // namespace tessaly::test
