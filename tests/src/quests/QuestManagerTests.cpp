// The quest manager: merging, the refresh and its conclusions, the start-up load, the story
// lookups and the developer cheats.
#include "server/boot/StartupDone.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"
#include "src/quests/QuestFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Feeds the quest manager with quests and server answers and reads the outcome from its
// dictionary, its queue of waiting conclusions and a recording display. updateQuestsWithArray
// merges ready quest objects, while updateQuests takes a decoded server value and goes on to
// refresh, which may start a conclusion. The display plays both sides: the tests set its view,
// mode, drawer and popup state, which decide whether a refresh may run, and it counts the
// rebuilds, conclusions and energy popups that follow. Server calls stay held until a test answers
// them.
class QuestManagerTest : public QuestFixture { };

TEST_F(QuestManagerTest, MergingSetsEachQuestsState)
{
    auto m = manager();
    // An action lists its sort order, type, mission and count. Quest 2 has a count of 2 in its
    // second action, so it is started (2000); the 1 after quest 3's actions marks it complete
    // (3000); quests with untouched actions are new (1000).
    m->updateQuestsWithArray({ quest("0", "zero", "1", { { "1" } }), quest("1", "fresh", "1", { { "1" } }),
        quest("2", "begun", "1", { { "1", "1", "1001", 0 }, { "2", "1", "1001", 2 } }),
        quest("3", "done", "1", { { "1" } }, 1), quest("4", "opened", "1", { { "1" } }),
        quest("5", "left", "1", { { "1" } }),
        quest("6", "twice", "1", { { "1", "1", "1001" }, { "1", "3", "2002" } }) });
    // These states are set by hand because the counts would not give them. Quest 4 is then sent
    // again and keeps 1001 instead of falling back to 1000; quest 5 is not sent again and is
    // neither removed nor changed.
    m->questsDictionary["4"]->state = QuestObject::kStateOpened;
    m->questsDictionary["5"]->state = QuestObject::kStateStarted;
    // Sent again, every count at 0: the state stays.
    m->updateQuestsWithArray({ quest("4", "opened", "1", { { "1" } }) });

    EXPECT_FALSE(held("0")) << "qid 0 is skipped";
    const struct {
        const char* qid;
        int state;
    } expected[] = { { "1", 1000 }, { "2", 2000 }, { "3", 3000 }, { "4", 1001 }, { "5", 2000 }, { "6", 1000 } };
    for (const auto& e : expected) {
        ASSERT_TRUE(held(e.qid)) << e.qid;
        EXPECT_EQ(held(e.qid)->state, e.state) << e.qid;
    }
    // Actions are kept by sort order, so quest 6's second action takes the place of its first and
    // one entry is left.
    EXPECT_EQ(held("6")->actionsDictionary.size(), 1u);
    EXPECT_EQ(held("6")->actionsDictionary["1"]->actionType, "3") << "two actions of one sort order: the later";
}

// One state of the display at the moment of a refresh. View 0 with mode 8 and the drawer closed is
// the single idle combination.
struct IdleCase {
    int view;
    int mode;
    bool drawer;
};

// GoogleTest finds this printer through the namespace of its argument, so it has to stay next to
// IdleCase; without it a failure would show the raw bytes of the struct.
void PrintTo(const IdleCase& c, std::ostream* out)
{
    *out << "view " << c.view << " mode " << c.mode << (c.drawer ? " drawer open" : " drawer closed");
}

class QuestRefreshTest : public QuestManagerTest, public ::testing::WithParamInterface<IdleCase> { };

TEST_P(QuestRefreshTest, ARefreshRunsOnlyInTheIdleGarden)
{
    const IdleCase c = GetParam();
    // Worked out from the case instead of listed in the table, so each expectation below has one
    // value for the idle garden and one for the rest.
    const bool idle = c.view == 0 && c.mode == 8 && !c.drawer;
    display->view = c.view;
    display->mode = c.mode;
    display->drawerOpen = c.drawer;
    EXPECT_FALSE(manager()->refreashQuestsManager()) << "none pending";
    manager()->refreashQuests();
    EXPECT_EQ(display->iconRebuilds, idle ? 1 : 0);
    EXPECT_EQ(display->energyPopups, idle ? 1 : 0);
    // A refresh that cannot run is remembered in this flag, not lost.
    EXPECT_EQ(manager()->refreash, !idle);
    EXPECT_EQ(manager()->refreashQuestsManager(), !idle) << "a pending refresh answers YES";
    // Back in the idle garden, the next caller carries it out.
    *display = RecordingQuestDisplay();
    // The display was reset in place, so the manager still uses the same object, now idle and with
    // its counts at 0. The call answers true for the refresh it carries out, and the one after it
    // answers false.
    EXPECT_EQ(manager()->refreashQuestsManager(), !idle);
    EXPECT_EQ(display->iconRebuilds, idle ? 0 : 1);
    EXPECT_FALSE(manager()->refreash);
    EXPECT_FALSE(manager()->refreashQuestsManager());
}

// Covers every combination of two views, two modes and the drawer, so each condition is also tried
// as the only one that fails.
INSTANTIATE_TEST_SUITE_P(Table, QuestRefreshTest,
    ::testing::Values(IdleCase { 0, 8, false }, IdleCase { 0, 8, true }, IdleCase { 0, 4, false },
        IdleCase { 0, 4, true }, IdleCase { 1, 8, false }, IdleCase { 1, 8, true }, IdleCase { 1, 4, false },
        IdleCase { 1, 4, true }),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs each to
        // be unique, hence the plain joining, as in "view1mode4drawerOpen".
        return "view" + std::to_string(info.param.view) + "mode" + std::to_string(info.param.mode)
            + (info.param.drawer ? "drawerOpen" : "drawerClosed");
    });

TEST_F(QuestManagerTest, ConclusionsStartOnePerRefreshAndAtMostOnce)
{
    // Quests 7 and 8 are complete and automatic, quest 9 is complete only. One refresh starts the
    // conclusion of 7, queues 8 and leaves 9 to be collected.
    auto m = manager();
    m->updateQuests(decoded(typed("QuestProgressVO",
        { { "new_quests",
            Value::array({ questValue("7", "a", "1", { { "1" } }, 1, "0", "1"),
                questValue("8", "b", "1", { { "1" } }, 1, "0", "1"),
                questValue("9", "c", "1", { { "1" } }, 1) }) } })));
    EXPECT_EQ(display->conclusions, std::vector<std::string> { "7" });
    ASSERT_EQ(m->questCompletedArray.size(), 1u);
    EXPECT_EQ(m->questCompletedArray.front()->questId, "8");
    EXPECT_EQ(display->energyPopups, 0) << "a conclusion, not the energy popup";

    // A dialogue on screen holds the next one back.
    display->outroOnScreen = true;
    // Two things happen in this refresh: 7, still listed after its conclusion started, is removed,
    // and 8 goes on waiting because a dialogue is on screen.
    m->refreashQuests();
    EXPECT_EQ(display->conclusions.size(), 1u);
    EXPECT_FALSE(held("7")) << "listed again after its conclusion started: removed";
    display->outroOnScreen = false;
    m->refreashQuests();
    EXPECT_EQ(display->conclusions, (std::vector<std::string> { "7", "8" }));
    // Sent again as complete: its conclusion does not start again, the quest goes.
    m->updateQuests(decoded(typed("QuestProgressVO",
        { { "new_quests", Value::array({ questValue("7", "a", "1", { { "1" } }, 2, "0", "1") }) } })));
    // Quest 7 had already left the dictionary when it was sent again, so the manager must remember
    // a started conclusion apart from the quest itself.
    EXPECT_EQ(display->conclusions.size(), 2u);
    EXPECT_FALSE(held("7"));
    EXPECT_FALSE(held("8"));
    EXPECT_TRUE(held("9")) << "not automatic: stays for its collect";
}

// A queued popup (a new level) shown or waiting holds a due conclusion back, and the emptied
// queue starts it, once, when the garden is idle.
TEST_F(QuestManagerTest, AConclusionWaitsForThePopupQueue)
{
    auto m = manager();
    display->queuedPopup = true;
    m->updateQuests(decoded(typed("QuestProgressVO",
        { { "new_quests", Value::array({ questValue("7", "a", "1", { { "1" } }, 1, "0", "1") }) } })));
    EXPECT_TRUE(display->conclusions.empty()) << "a dialogue over the queued popup";
    // The conclusion is queued, not dropped, and the first resumeConclusions leaves it there
    // because the popup is still waiting.
    EXPECT_EQ(m->questCompletedArray.size(), 1u);
    m->resumeConclusions();
    EXPECT_TRUE(display->conclusions.empty());

    display->queuedPopup = false;
    // The popup is gone now, but the view is not the garden: both conditions must hold before the
    // conclusion starts.
    display->view = 1;
    m->resumeConclusions();
    EXPECT_TRUE(display->conclusions.empty()) << "not in a scene";
    display->view = IQuestDisplay::kGardenView;
    m->resumeConclusions();
    EXPECT_EQ(display->conclusions, std::vector<std::string> { "7" });
    // The queue is empty after the first start, so a repeated call finds nothing to begin.
    m->resumeConclusions();
    EXPECT_EQ(display->conclusions.size(), 1u);
}

TEST_F(QuestManagerTest, TheStartupLoadMergesWithoutRefreshAndReportsOnce)
{
    for (const bool empty : { false, true }) {
        // Releasing the manager gives each pass a fresh one without quests. The new one knows
        // neither display nor listener, so both are set again before the load.
        QuestSession::release(questSession().objects().quests);
        manager()->setDisplay(display);
        manager()->setListener(display);
        display->iconRebuilds = 0;
        int reports = 0;
        manager()->getAllAvailableQuests(StartupDone([&] { ++reports; }));
        auto call = heldCall("quest.getAllAvailableQuests");
        ASSERT_TRUE(call);
        EXPECT_EQ(call->arguments(), Value::array({ Value("u7") }));
        answer(call,
            { { "dataVO",
                empty ? Value::array() : Value::array({ questValue("1", "a", "2", { { "1" } }, 1, "0", "1") }) } });
        // An empty list is a success too: startup is told exactly once in either case.
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(manager()->questsDictionary.size(), empty ? 0u : 1u);
        // The quest sent is complete and automatic, so a refresh would have had work to do. None
        // ran, and none was left pending either.
        EXPECT_EQ(display->iconRebuilds, 0);
        EXPECT_FALSE(manager()->refreash);
    }
}

TEST_F(QuestManagerTest, AFailedStartupLoadShowsTheLoadingFailedPopup)
{
    int reports = 0;
    manager()->getAllAvailableQuests(StartupDone([&] { ++reports; }));
    answerError(heldCall("quest.getAllAvailableQuests"), 500, "notify");
    EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed), 1u);
    // After a failure startup is not told that the load is done, so it does not go on without
    // quests behind the popup.
    EXPECT_EQ(reports, 0);
}

TEST_F(QuestManagerTest, RegularQuestsSortByPriorityTextAndCrystalStoriesApart)
{
    auto crystal = std::make_shared<CrystalStoryVO>();
    crystal->m_stid = 105;
    missions()->setM_timeCrystals(std::vector<std::shared_ptr<CrystalStoryVO>> { crystal });
    manager()->updateQuestsWithArray({ quest("1", "two", "2", { { "1" } }), quest("2", "ten", "10", { { "1" } }),
        quest("3", "nine", "9", { { "1" } }) });
    // This quest is built from a decoded value to give it the stid 105, which matches the crystal
    // above and puts it in the crystal list. The quests merged before it stay.
    manager()->updateQuestsWithArray(
        { decoded(questValue("4", "tc", "1", { { "1" } }, 0, "1", "0", "105")).recordAs<QuestVO>() });
    auto lists = manager()->sortQuestBasedOnPrirority();
    std::vector<std::string> regular;
    for (const auto& q : lists[QuestManager::kRegularQuests])
        regular.push_back(q->priority);
    // Priorities are compared as text, character by character: "10" comes before "2" because "1"
    // is less than "2".
    EXPECT_EQ(regular, (std::vector<std::string> { "10", "2", "9" }));
    ASSERT_EQ(lists[QuestManager::kCrystalQuests].size(), 1u);
    EXPECT_EQ(lists[QuestManager::kCrystalQuests].front()->questName, "tc");
}

TEST_F(QuestManagerTest, StoryLookupsTakeTheLowestPriorityBelowTheBound)
{
    auto m = manager();
    m->updateQuestsWithArray(
        { quest("1", "story", "12", { { "1" } }, 0, "1"), quest("2", "story", "3", { { "1" } }, 0, "1"),
            quest("3", "story", "10000", { { "1", "1", "1002" } }, 0, "1") });
    ASSERT_TRUE(m->minimumPrirorityStoryQuest(1001, true));
    // Here priorities are compared as numbers: 3 is below 12, so quest 2 wins, whereas as text
    // "12" would come first.
    EXPECT_EQ(m->minimumPrirorityStoryQuest(1001, true)->questId, "2");
    // Quest 3 is the only one for mission 1002, but the search starts from a bound of 10000 and
    // takes only what lies below it.
    EXPECT_FALSE(m->minimumPrirorityStoryQuest(1002, false)) << "priority 10000 is never found";
    ASSERT_TRUE(m->hasIntroIntersticials(1001));
    EXPECT_EQ(m->hasIntroIntersticials(1001)->questId, "2");

    // Shown, the intro is not offered again; the outro lookup still answers a complete quest.
    held("1")->actionsDictionary["1"]->isIntroInterstitialShown = true;
    // Both quests have to be marked as shown; with only one marked, the lookup would offer the
    // introduction of the other.
    held("2")->actionsDictionary["1"]->isIntroInterstitialShown = true;
    EXPECT_FALSE(m->hasIntroIntersticials(1001));
    held("2")->isCompleted = true;
    held("1")->isCompleted = true;
    EXPECT_FALSE(m->hasIntroIntersticials(1001));
    // The outro lookup ignores the shown mark of the introduction and picks by priority again,
    // quest 2 with 3 before quest 1 with 12.
    ASSERT_TRUE(m->showShowIntersticialsOutro(1001));
    EXPECT_EQ(m->showShowIntersticialsOutro(1001)->questId, "2");
}

TEST_F(QuestManagerTest, AStoryQuestWaitsOnAMissionOnlyWithAnUntouchedAction)
{
    auto m = manager();
    // Each quest fails or passes for one reason: quest 1 has a counted action for 1001 and an
    // untouched one for 1002, quest 2 is no story quest, quest 3 is complete.
    m->updateQuestsWithArray({ quest("1", "story", "3", { { "1", "1", "1001", 1 }, { "2", "1", "1002", 0 } }, 0, "1"),
        quest("2", "regular", "3", { { "1", "1", "1003", 0 } }),
        quest("3", "story", "3", { { "1", "1", "1004", 0 } }, 1, "1") });
    EXPECT_FALSE(m->isAnyStoryQuestByMID(1001)) << "touched";
    // The count is looked at per action: quest 1 has begun on 1001 and still waits on 1002.
    EXPECT_TRUE(m->isAnyStoryQuestByMID(1002));
    EXPECT_FALSE(m->isAnyStoryQuestByMID(1003)) << "not a story quest";
    EXPECT_FALSE(m->isAnyStoryQuestByMID(1004)) << "complete";
}

TEST_F(QuestManagerTest, RemainingQuestsComeFromTheNameOfThePreviousMissionsQuest)
{
    auto mission = [](const char* mid, const char* name, const char* order) {
        return decoded(typed(
            "MissionVO", { { "mid", mid }, { "name", name }, { "sort_order", order }, { "parent_stid", "101" } }));
    };
    const Value firstValue = mission("1001", "tea_house", "1");
    const Value secondValue = mission("1002", "lotus_pond", "2");
    auto first = firstValue.recordAs<MissionVO>();
    auto second = secondValue.recordAs<MissionVO>();
    ASSERT_TRUE(first && second);
    auto story = std::make_shared<StoryVO>();
    story->stid = 101;
    // The sort orders 1 and 2 make tea_house the mission before lotus_pond, and the parent_stid of
    // both matches the story's 101, which is how the story is found.
    story->missions = Value::array({ firstValue, secondValue });
    missions()->set_stories({ story });
    manager()->updateQuestsWithArray({ quest("1", "tea_house_3", "3", { { "1" } }) });
    // Asked about lotus_pond, the manager goes back to tea_house and finds the quest tea_house_3,
    // named after that mission with the number 3 added.
    EXPECT_EQ(manager()->remainingNumberOfQuestForMission(*second), 3);
    // With no mission before it there is no name to look for, so the answer is 0 although the
    // quest is held.
    EXPECT_EQ(manager()->remainingNumberOfQuestForMission(*first), 0) << "a story's first mission";
}

TEST_F(QuestManagerTest, CheatsSendTheirArgumentsAndEmptyTheQuestsWhereTheyShould)
{
    // The trigger cheats send the name in lower case, the mock cheat sends it as typed. Numbers
    // outside the known range, trigger 2 and mock 4, send nothing. Only V2 and trigger 0 empty the
    // quests.
    const struct {
        const char* name;
        std::function<void()> run;
        const char* command;
        Value arguments; // null: nothing sent
        bool emptied;
    } cases[] = {
        { "v2", [] { manager()->questCheatV2ServiceCall("Q_A"); }, "quest.cheatTriggerQuestV2",
            Value::array({ "u7", "q_a" }), true },
        { "trigger0", [] { manager()->questCheatServiceCall("Q_A", 0); }, "quest.cheatTriggerQuest",
            Value::array({ "u7", "q_a", "0" }), true },
        { "trigger1", [] { manager()->questCheatServiceCall("Q_A", 1); }, "quest.cheatTriggerQuest",
            Value::array({ "u7", "q_a", "1" }), false },
        { "trigger2", [] { manager()->questCheatServiceCall("Q_A", 2); }, "quest.cheatTriggerQuest", Value(), false },
        { "mock1", [] { manager()->questMockCheatServiceCall("Q_A", 1); }, "quest.mockQuestData",
            Value::array({ "u7", "Q_A", "start" }), false },
        { "mock2", [] { manager()->questMockCheatServiceCall("Q_A", 2); }, "quest.mockQuestData",
            Value::array({ "u7", "Q_A", "inprogress" }), false },
        { "mock3", [] { manager()->questMockCheatServiceCall("Q_A", 3); }, "quest.mockQuestData",
            Value::array({ "u7", "Q_A", "complete" }), false },
        { "mock4", [] { manager()->questMockCheatServiceCall("Q_A", 4); }, "quest.mockQuestData", Value(), false },
    };
    for (const auto& c : cases) {
        // Puts the quest back for every case, since a case that empties the dictionary would leave
        // the next one nothing to keep.
        manager()->updateQuestsWithArray({ quest("1", "held", "1", { { "1" } }) });
        // Several cases share a command and earlier calls stay held, so the check is on the
        // increase: trigger1 starts with trigger0's call already counted.
        const std::size_t before = heldCount(c.command);
        c.run();
        EXPECT_EQ(heldCount(c.command), before + (c.arguments.isNullish() ? 0 : 1)) << c.name;
        if (!c.arguments.isNullish()) {
            EXPECT_EQ(heldCall(c.command)->arguments(), c.arguments) << c.name;
        }
        EXPECT_EQ(manager()->questsDictionary.empty(), c.emptied) << c.name;
    }
    // The V2 cheat's answer brings its quests and a refresh.
    answer(heldCall("quest.cheatTriggerQuestV2"),
        { { "dataVO", Value::array({ questValue("5", "q_a", "1", { { "1" } }) }) } });
    // The V2 cheat emptied the quests when it was sent; its answer is what fills them again.
    EXPECT_TRUE(held("5"));
    EXPECT_GE(display->iconRebuilds, 1);
}

} // namespace
} // namespace tessaly::test
