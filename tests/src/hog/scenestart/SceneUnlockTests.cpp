// Scene unlocks by reputation: which missions a rise reaches, the one popup listing them, the
// unlocks and the newspaper; the finish-construction offer once per mission per run; the next
// mission to unlock; the reminder that running constructions will unlock a scene.

#include "SceneStartFixture.h"
#include "shell/SharedNames.h"

namespace tessaly::test {
namespace {

// Counts two notifications from construction on, so a test can assert how often each was posted
// and not just that it was. GoogleTest builds a new fixture for each test, so both counters start
// at zero there, but they keep running across the cases of a table.
class SceneUnlockTests : public SceneStartFixture {
protected:
    SceneUnlockTests()
    {
        m_unlocked = NotificationCenter::defaultCenter().observe(
            GameModel::kSceneUnlocked, nullptr, [this](const Notification&) { ++sceneUnlockedPosts; });
        m_features = NotificationCenter::defaultCenter().observe(
            names::kUpdateFeatureItems, nullptr, [this](const Notification&) { ++featurePosts; });
    }
    // Filters the shared unlocked-items list down to missions and keeps the list's order, so a
    // comparison also checks the order in which they were unlocked. The const_cast lets this const
    // helper call game().
    std::vector<int> unlockedMissions() const
    {
        std::vector<int> ids;
        for (const auto& item : const_cast<SceneUnlockTests*>(this)->game()->unlockedItemsArray)
            if (item->itemType == UserUnlockedItemsVO::kTypeMission)
                ids.push_back(item->itemId);
        return ids;
    }
    int sceneUnlockedPosts = 0;
    int featurePosts = 0;

private:
    ObserverToken m_unlocked, m_features;
};

// The range is open below and closed above: a mission at 100 is missed from 100 to 150 but reached
// from 99 to 100. In the last case, 50 to 300, mission 11 at 100 and mission 21 at 300 are reached
// from two chapters, while 12 at 400 stays out.
TEST_F(SceneUnlockTests, ARiseReachesMissionsStrictlyAboveTheOldValueUpToTheTestedOneThatAreStillLocked)
{
    struct Case {
        const char* name;
        int old, current;
        std::vector<int> alreadyUnlocked;
        std::vector<std::string> reached;
    };
    const std::vector<Case> cases = {
        { "equal to the old value is not reached", 100, 150, {}, {} },
        { "equal to the tested value is reached", 99, 100, {}, { "11" } },
        { "already unlocked is skipped", 99, 100, { 11 }, {} },
        { "below the tested value across chapters", 50, 300, {}, { "11", "21" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new manager, an empty popup record and an empty unlock list. Otherwise
        // mission 11, reached in the second case, could still count as unlocked in the last one,
        // which expects it again.
        freshManager();
        RecordedPopup::opened().clear();
        game()->unlockedItemsArray.clear();
        for (int id : c.alreadyUnlocked)
            unlock(id);
        setMissions({ { { "11", 100 }, { "12", 400 } }, { { "21", 300 } } });
        manager()->newSceneUnlockCheckWith(c.old, c.current, false);
        // When nothing is reached no popup may open at all; an empty one would be a failure too.
        if (c.reached.empty()) {
            EXPECT_TRUE(RecordedPopup::opened().empty());
            continue;
        }
        ASSERT_EQ(openedNames(), std::vector<std::string> { "NewScenePopUp" });
        EXPECT_EQ(listedMids(RecordedPopup::opened()[0].data), c.reached);
        // An ordinary rise leaves the key out altogether, so its presence alone tells the
        // finish-construction offer apart.
        EXPECT_FALSE(RecordedPopup::opened()[0].data.contains("is_finish_construction"));
    }
}

TEST_F(SceneUnlockTests, TwoMissionsReachedOpenOnePopupUnlockBothAndRefreshOnce)
{
    setMissions({ { { "11", 100 }, { "12", 200 }, { "13", 900 } } });
    // The rise from 50 to 250 takes in 100 and 200 but not 900, which leaves mission 13 as the
    // next one to unlock.
    reputation(50, 250);
    ASSERT_EQ(openedNames(), std::vector<std::string> { "NewScenePopUp" });
    EXPECT_EQ(listedMids(RecordedPopup::opened()[0].data), (std::vector<std::string> { "11", "12" }));
    EXPECT_EQ(unlockedMissions(), (std::vector<int> { 11, 12 }));
    // The scene notification is posted once per mission, so two here, while the feature refresh is
    // posted once for the whole rise. The calls below fix the order as well: both newspapers come
    // before the single reputation update.
    EXPECT_EQ(sceneUnlockedPosts, 2);
    EXPECT_EQ(featurePosts, 1);
    EXPECT_EQ(garden->calls, (std::vector<std::string> { "newspaper 11", "newspaper 12", "updateReputation" }));
    ASSERT_NE(game()->nextMissionToBeUnlocked, nullptr);
    EXPECT_EQ(game()->nextMissionToBeUnlocked->mid, "13");
}

TEST_F(SceneUnlockTests, TheFinishConstructionOfferNamesTheFirstMissionOnlyUnlocksNothingAndComesOncePerRun)
{
    setMissions({ { { "11", 100 }, { "12", 200 } } });
    // Cleared first so that the null check further down shows the calls left it alone.
    game()->nextMissionToBeUnlocked = nullptr;
    // Missions 11 and 12 both lie between 50 and 250, yet only 11 is offered. The second and third
    // asks do not move on to 12: they open nothing, because 11 is already in the list of offers
    // shown.
    for (int ask = 0; ask < 3; ++ask)
        manager()->newSceneUnlockCheckWith(50, 250, true);
    ASSERT_EQ(openedNames(), std::vector<std::string> { "NewScenePopUp" });
    const Value& data = RecordedPopup::opened()[0].data;
    EXPECT_EQ(listedMids(data), std::vector<std::string> { "11" });
    EXPECT_EQ(data["is_finish_construction"], Value("true"));
    EXPECT_TRUE(unlockedMissions().empty());
    EXPECT_EQ(sceneUnlockedPosts, 0);
    EXPECT_EQ(featurePosts, 0);
    // The flag YES never sets the next mission.
    EXPECT_EQ(game()->nextMissionToBeUnlocked, nullptr);
    EXPECT_EQ(manager()->sceneUnlockPopupShown(), std::vector<std::string> { "11" });
    // Another mission is offered once too; the list only grows.
    setMissions({ { { "12", 200 } } });
    // With 12 as the only mission its 200 lies between 150 and 250, so the first call opens the
    // second popup of the test and the repeat adds none.
    manager()->newSceneUnlockCheckWith(150, 250, true);
    manager()->newSceneUnlockCheckWith(150, 250, true);
    EXPECT_EQ(RecordedPopup::opened().size(), 2u);
    EXPECT_EQ(manager()->sceneUnlockPopupShown(), (std::vector<std::string> { "11", "12" }));
}

// The bar is the stored highest reputation of 500, and the comparison is strict, so a mission at
// exactly 500 gives no next mission. Among 900, 600 and 700 the 600 wins although it is not first
// in the chapter.
TEST_F(SceneUnlockTests, TheNextMissionIsTheLowestLockedOneAboveTheHighestReputationFirstOnTies)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> chapter;
        std::vector<int> unlocked;
        std::optional<std::string> next;
    };
    const std::vector<Case> cases = {
        { "smallest above", { { "1", 900 }, { "2", 600 }, { "3", 700 } }, {}, "2" },
        { "first on ties", { { "1", 600 }, { "2", 600 } }, {}, "1" },
        { "unlocked ones skipped", { { "1", 600 }, { "2", 800 } }, { 1 }, "2" },
        { "at the highest is not above", { { "1", 500 } }, {}, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game()->unlockedItemsArray.clear();
        for (int id : c.unlocked)
            unlock(id);
        setMissions({ c.chapter });
        user()->setMaxReputation(500);
        // From 0 to 0 no mission can be reached, so the call is used only for its other effect,
        // working out the next mission again. The flag has to be false, since the offer leaves
        // that value untouched.
        manager()->newSceneUnlockCheckWith(0, 0, false);
        auto next = game()->nextMissionToBeUnlocked;
        EXPECT_EQ(next ? next->mid : std::nullopt, c.next);
    }
}

// The list mixes a null value, a plain string, a mission with no fields set and one whose id is
// not a number, and the stories around it include a null pointer and an empty one. The manager has
// to step over what it cannot read and still handle the rest.
TEST_F(SceneUnlockTests, HostileMissionsNeitherCrashNorUnlockByAccident)
{
    // Records decoded from a reply with a missing, non-numeric or odd reputation and mid.
    auto story = std::make_shared<StoryVO>();
    story->missions = Value::array(
        { Value(), Value("not a mission"), Value::object("MissionVO", Dictionary {}, std::make_shared<MissionVO>()) });
    auto noId = std::make_shared<MissionVO>();
    noId->mid = "abc";
    noId->reputation = 10;
    story->missions.append(Value::object("MissionVO", Dictionary {}, noId));
    missions()->set_stories({ story, nullptr, std::make_shared<StoryVO>() });
    manager()->newSceneUnlockCheckWith(0, 100, false);
    // The reachable mission without a readable id is listed but never unlocked.
    ASSERT_EQ(openedNames(), std::vector<std::string> { "NewScenePopUp" });
    EXPECT_TRUE(unlockedMissions().empty());
    missions()->set_stories({});
    // With no stories left, both the check and the reminder have nothing to work on. The popup
    // count stays at the one opened above.
    manager()->newSceneUnlockCheckWith(0, 100, true);
    manager()->initiateSceneUnlockLocalNotification();
    EXPECT_EQ(RecordedPopup::opened().size(), 1u);
}

// In the first case 50 plus gains of 60 and 50 makes 160, past the scene at 100, and the wait is
// the longer of the two times with its fraction dropped, 3600.2 to 3600. The third site differs in
// its fifth field and is left out, or its 9000 would win.
TEST_F(SceneUnlockTests, TheReminderComesOnlyWhenRunningConstructionsWillUnlockAScene)
{
    using C = IHOGGardenLink::Construction;
    struct Case {
        const char* name;
        bool tutorial;
        std::vector<C> sites;
        std::optional<double> seconds;
    };
    const std::vector<Case> cases = {
        { "longest time ahead", false,
            { C { 1, "1", 60, false, 0, 120.7 }, C { 2, "1", 50, false, 0, 3600.2 },
                C { 3, "1", 500, false, 1, 9000 } },
            3600 },
        { "tutorial", true, { C { 1, "1", 200, false, 0, 100 } }, std::nullopt },
        { "no reputation gain", false, { C { 1, "1", 0, false, 0, 100 } }, std::nullopt },
        { "no time left", false, { C { 1, "1", 200, false, 0, 0.5 } }, std::nullopt },
        { "a wonder does not count", false, { C { 1, "2", 200, false, 0, 100 } }, std::nullopt },
        { "not enough for the next scene", false, { C { 1, "1", 40, false, 0, 100 } }, std::nullopt },
    };
    // The scene at 100 is the one to beat from a reputation of 50. A gain of 40 ends at 90 and
    // falls short, and the scene at 5000 is beyond the gains in the table.
    setMissions({ { { "11", 100 }, { "12", 5000 } } });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reminders.clear();
        tutorial = c.tutorial;
        user()->setReputation(50);
        garden->sites = c.sites;
        manager()->initiateSceneUnlockLocalNotification();
        // A case without seconds expects that no reminder is scheduled. A remaining 0.5 seconds
        // belongs here, just as no gain does.
        if (!c.seconds) {
            EXPECT_TRUE(reminders.empty());
            continue;
        }
        ASSERT_EQ(reminders.size(), 1u);
        EXPECT_DOUBLE_EQ(reminders[0].secondsFromNow, *c.seconds);
        EXPECT_EQ(reminders[0].alertBody, "Scene Unlocked! Your buildings have finished being constructed!");
        EXPECT_EQ(reminders[0].userInfo["event_type"], Value("building_construction_local_notification"));
    }
}

} // namespace
} // namespace tessaly::test
