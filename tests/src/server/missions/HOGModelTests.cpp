/*
 * Checks how the mission model sorts chapters, missions and timed offers, and what its lookups
 * answer. Replies are built as raw values and decoded into records, then handed to the model in
 * the order append, configure, load blitz data; two tests run the startup job instead, with a held
 * server call that is answered or failed. Server time, unlocked items, rules and reputation are
 * set through the fixture's game and player, and the model's answers change with them. Helpers
 * reduce record lists to ids so that order can be compared directly.
 */
#include "server/missions/HOGLoadStoriesDataAction.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/FeaturedStoryVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"
#include "server/vo/UserUnlockedItemsVO.h"
#include "src/server/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class HOGModelTests : public PlayerFixture {
protected:
    // Both chapter switches start on, so dispositions 4 and 6 yield lists unless a test installs
    // other rules. The clock is pinned to kNow because offer expiry is compared with server time.
    HOGModelTests()
    {
        auto rules = std::make_shared<GameRulesVO>();
        rules->m_featured_chapters_enabled = true;
        rules->m_TC_chapters_enabled = true;
        game()->setTheGameRules(rules);
        game()->m_currentServerTime = kNow;
    }

    // Fixed reference time; the expiry test places its end dates at, one before and one after this
    // value to hit both sides of the boundary.
    static constexpr int kNow = 1300000000;

    // A mission as the reply carries it: (mid, reputation text, sort order, unlock cost, crystals).
    static Value mission(int mid, const char* reputation, int sortOrder = 1, const char* unlockCost = "0",
        int crystals = 0, const char* scene = nullptr)
    {
        // Ids, sort order and unlock cost travel as text while crystal_cost is a number, so
        // decoding has to cope with both. An empty reputation text differs from "0": together with
        // a price it makes the mission premium.
        Dictionary members { { "mid", std::to_string(mid) }, { "name", "mission_" + std::to_string(mid) },
            { "reputation", reputation }, { "sort_order", std::to_string(sortOrder) }, { "unlock_cost", unlockCost },
            { "crystal_cost", crystals } };
        // Without a scene the key is left out entirely, which lets the prefetch test cover a
        // mission that contributes no entry.
        if (scene) {
            members.set("scene",
                typed(
                    "SceneVO", { { "name", scene }, { "background_path", std::string("scenes/") + scene + ".swf" } }));
        }
        return Value::object("MissionVO", members);
    }
    // Disposition decides the routing: 1 goes to the main list, 3 to the blitz missions, 4 to
    // featured, 6 to time crystals. A chapter with 0 joins none of these but stays in the story
    // list.
    static Value story(int stid, int disposition, std::vector<Value> missions)
    {
        return Value::object("StoryVO",
            Dictionary { { "stid", stid }, { "disposition", disposition }, { "name", "story_" + std::to_string(stid) },
                { "missions", Value::array(std::move(missions)) } });
    }
    // Goes through decoding rather than filling fields by hand, so the records have the shape that
    // a server reply would give them.
    static std::shared_ptr<StoryVO> chapter(int stid, int disposition, std::vector<Value> missions)
    {
        return decoded(story(stid, disposition, std::move(missions))).recordAs<StoryVO>();
    }
    static std::shared_ptr<MissionVO> missionRecord(const Value& sent) { return decoded(sent).recordAs<MissionVO>(); }

    // An unset list and an empty one both come out as an empty vector here, so tests that care
    // about the difference check has_value() or empty() separately.
    static std::vector<int> stids(const std::optional<HOGModel::StoryList>& list)
    {
        std::vector<int> out;
        for (const auto& s : list.value_or(HOGModel::StoryList {}))
            out.push_back(s->stid);
        return out;
    }
    // A mission without an id shows up as an empty string instead of being dropped, so it would
    // still make a comparison fail.
    static std::vector<std::string> mids(const HOGModel::MissionList& list)
    {
        std::vector<std::string> out;
        for (const auto& m : list)
            out.push_back(m->mid.value_or(""));
        return out;
    }

    // Stories must be appended before the later steps, which work on what the model already holds.
    // Afterwards blitz chapters are gone from the story list and their missions sit in the blitz
    // list. Calling this twice on one model would add to the chapter lists, since configuring does
    // not clear them.
    void fill(const HOGModel::StoryList& stories)
    {
        auto model = missions();
        model->appendStories(stories);
        model->configureStories();
        model->loadBlitzData();
    }
};

TEST_F(HOGModelTests, ChaptersAreRoutedByDispositionAndTheRulesSwitches)
{
    struct Case {
        const char* name;
        bool featured, crystal;
        std::vector<int> main;
        // An empty optional means the model must have no list at all, which is what a disabled
        // switch gives, as opposed to a list without chapters.
        std::optional<std::vector<int>> featuredList, crystalList;
    };
    const Case cases[] = {
        { "both enabled: locked chapters first", true, true, { 101, 102 }, std::vector<int> { 105, 104 },
            std::vector<int> { 106, 107 } },
        { "featured disabled", false, true, { 101, 102 }, std::nullopt, std::vector<int> { 106, 107 } },
        { "both disabled", false, false, { 101, 102 }, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh set of models per case is needed because configuring appends: chapters from the
        // previous case would otherwise still be in the lists. The session is pointed at the same
        // set so that both sides see one state.
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        m_serverSession->objects().models = m_models;
        auto rules = std::make_shared<GameRulesVO>();
        rules->m_featured_chapters_enabled = c.featured;
        rules->m_TC_chapters_enabled = c.crystal;
        game()->setTheGameRules(rules);
        game()->addUnlockItem(UserUnlockedItemsVO::kTypeStory, 104); // a bought featured chapter
        game()->addUnlockItem(UserUnlockedItemsVO::kTypeStory, 107);
        // The dispositions are interleaved on purpose. Among the crystal chapters 107 arrives
        // before 106, yet 107 is unlocked, so the expected order is 106, 107; likewise 104 arrives
        // first but ends up behind 105.
        fill({ chapter(101, 1, {}), chapter(104, 4, {}), chapter(103, 3, {}), chapter(105, 4, {}), chapter(107, 6, {}),
            chapter(102, 1, {}), chapter(106, 6, {}), chapter(108, 0, {}) });
        auto model = missions();
        EXPECT_EQ(stids(model->m_mainStoriesArray()), c.main);
        EXPECT_EQ(model->m_featuredStoriesArray().has_value(), c.featuredList.has_value());
        if (c.featuredList) {
            EXPECT_EQ(stids(model->m_featuredStoriesArray()), *c.featuredList);
        }
        EXPECT_EQ(model->m_timeCrystalsArray().has_value(), c.crystalList.has_value());
        if (c.crystalList) {
            EXPECT_EQ(stids(model->m_timeCrystalsArray()), *c.crystalList);
        }
        // Every chapter but the blitz one stays in the story list, in reply order.
        EXPECT_EQ(stids(model->_stories()), (std::vector<int> { 101, 104, 105, 107, 102, 106, 108 }));
    }
}

TEST_F(HOGModelTests, AChapterBoughtLaterMovesBehindTheLockedOnesWhenSorted)
{
    fill({ chapter(104, 4, {}), chapter(105, 4, {}), chapter(109, 4, {}) });
    auto model = missions();
    EXPECT_EQ(stids(model->m_featuredStoriesArray()), (std::vector<int> { 104, 105, 109 }));
    game()->addUnlockItem(UserUnlockedItemsVO::kTypeStory, 104);
    // Unlocking by itself does not reorder the list; the old order holds until the sort is called.
    EXPECT_EQ(stids(model->m_featuredStoriesArray()), (std::vector<int> { 104, 105, 109 }));
    model->sortFeaturedStoriesArray();
    // The locked chapters 105 and 109 keep their relative order while the newly unlocked 104 goes
    // to the end.
    EXPECT_EQ(stids(model->m_featuredStoriesArray()), (std::vector<int> { 105, 109, 104 }));
    EXPECT_EQ(HOGModel::reorderStories({ chapter(104, 4, {}) }).size(), 1u);
}

// The chapter lists can be set whole; configuring appends to what was set, never clears it.
TEST_F(HOGModelTests, TheChapterListsCanBeSetAndConfiguringAppendsToThem)
{
    auto model = missions();
    // Set before fill(), so each preset chapter is expected ahead of the one that configuring
    // adds, as in 90, 101.
    model->setM_mainStoriesArray(HOGModel::StoryList { chapter(90, 1, {}) });
    model->setM_featuredStoriesArray(HOGModel::StoryList { chapter(91, 4, {}) });
    model->setM_timeCrystalsArray(HOGModel::StoryList { chapter(92, 6, {}) });
    fill({ chapter(101, 1, {}), chapter(104, 4, {}), chapter(106, 6, {}) });
    EXPECT_EQ(stids(model->m_mainStoriesArray()), (std::vector<int> { 90, 101 }));
    EXPECT_EQ(stids(model->m_featuredStoriesArray()), (std::vector<int> { 91, 104 }));
    EXPECT_EQ(stids(model->m_timeCrystalsArray()), (std::vector<int> { 92, 106 }));
    // Clearing with nullopt and setting an empty list stay distinguishable: the first leaves no
    // value, the second a value with nothing in it.
    model->setM_featuredStoriesArray(std::nullopt);
    model->setM_timeCrystalsArray(HOGModel::StoryList {});
    EXPECT_FALSE(model->m_featuredStoriesArray().has_value());
    EXPECT_TRUE(model->m_timeCrystalsArray()->empty());
}

TEST_F(HOGModelTests, BlitzMissionsFormOneListOrderedByReputation)
{
    // An entry of another type inside the missions array; it carries a mid, so the type is what
    // must keep 1999 out of the blitz list.
    Value notAMission = Value::object("RewardVO", Dictionary { { "mid", "1999" } });
    fill({ chapter(101, 1, { mission(1003, "40", 10), mission(1001, "", 9), mission(1002, "15", 2) }),
        chapter(103, 3, { mission(1102, "60"), mission(1101, "10"), notAMission }),
        chapter(110, 3, { mission(1103, "10"), mission(1104, "5") }) });
    auto model = missions();
    // Two blitz chapters merge into one list with reputations 5, 10, 10, 60. Comparison is by
    // number, since as text "5" would come after "10". The tie keeps arrival order, 1101 before
    // 1103.
    EXPECT_EQ(mids(model->_blitzMissions()), (std::vector<std::string> { "1104", "1101", "1103", "1102" }));
    EXPECT_EQ(stids(model->_stories()), (std::vector<int> { 101 }));
    // The main chapter's missions by their sort order's value: 2, 9, 10.
    EXPECT_EQ(mids(model->_stories()[0]->missionRecords()), (std::vector<std::string> { "1002", "1001", "1003" }));

    // Lookups: blitz missions by id, never by name.
    ASSERT_NE(model->getMissionVO(1101), nullptr);
    EXPECT_EQ(model->getMissionVOWithName("mission_1101"), nullptr);
    ASSERT_NE(model->getMissionVOWithName("mission_1003"), nullptr);
    EXPECT_EQ(model->getStoryIdWithMissionId(1003), "101");
    // A blitz mission can be found by id, but its chapter has left the story list, so the story
    // lookup answers with an empty string.
    EXPECT_EQ(model->getStoryIdWithMissionId(1101), "");
    // Mission 1005 is not in chapter 101; it just names that chapter and sort order 10. The answer
    // is 1001 with order 9, not 1003, which shares order 10, so the predecessor must be strictly
    // lower.
    Value previous = Value::object(
        "MissionVO", Dictionary { { "mid", "1005" }, { "parent_stid", "101" }, { "sort_order", "10" } });
    auto afterNine = missionRecord(previous);
    ASSERT_NE(model->getPreviousMissionRespectToCurrentMission(*afterNine), nullptr);
    EXPECT_EQ(model->getPreviousMissionRespectToCurrentMission(*afterNine)->mid, "1001");
    // Mission 1002 has the lowest sort order of its chapter, 2, so nothing comes before it.
    EXPECT_EQ(model->getPreviousMissionRespectToCurrentMission(*model->getMissionVO(1002)), nullptr);
}

TEST_F(HOGModelTests, ARandomBlitzIsOneTheReputationAllows)
{
    fill({ chapter(103, 3, { mission(1101, "10"), mission(1102, "10"), mission(1103, "60"), mission(1104, "90") }) });
    auto model = missions();
    std::uint32_t draw = 0;
    // The source reads the local variable by reference, so assigning draw in the loop decides the
    // next pick.
    model->setRandomSource([&] { return draw; });
    struct Case {
        int reputation;
        std::uint32_t draw;
        const char* expected; // none: no mission
    };
    // The draw is reduced modulo the number of missions whose reputation is reached. At 10 two
    // qualify and 7 % 2 = 1 gives 1102; at 60 three qualify and 5 % 3 = 2 gives 1103. The last
    // draw exceeds a signed 32-bit int and must stay unsigned: 4000000003 % 4 = 3 gives 1104.
    const Case cases[] = { { 9, 0, nullptr }, { 10, 0, "1101" }, { 10, 1, "1102" }, { 10, 7, "1102" },
        { 59, 4, "1101" }, { 60, 5, "1103" }, { 1000, 4000000003u, "1104" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reputation) + " draws " + std::to_string(c.draw));
        draw = c.draw;
        auto picked = model->getRandomBlitz(c.reputation);
        if (!c.expected) {
            EXPECT_EQ(picked, nullptr);
            continue;
        }
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->mid, c.expected);
    }
}

TEST_F(HOGModelTests, WhatIsPlayable)
{
    struct Case {
        const char* name;
        Value mission;
        int maxReputation;
        bool unlocked, cheat, playable;
    };
    // The rules by precedence: the cheat opens everything, then an unlocked item opens its
    // mission, and a crystal or premium mission stays closed without one. What remains compares
    // the required reputation with the player's maximum, where equality is enough.
    const Case cases[] = {
        { "reputation reached", mission(1, "10"), 10, false, false, true },
        { "reputation short", mission(1, "10"), 9, false, false, false },
        { "reputation short but unlocked", mission(1, "10"), 9, true, false, true },
        { "premium: locked", mission(1, "", 1, "5"), 100, false, false, false },
        { "premium: unlocked", mission(1, "", 1, "5"), 100, true, false, true },
        { "a price with a reputation is no premium", mission(1, "10", 1, "5"), 10, false, false, true },
        { "crystal scene: locked whatever the reputation", mission(1, "0", 1, "0", 3), 1000, false, false, false },
        { "crystal scene: unlocked", mission(1, "0", 1, "0", 3), 0, true, false, true },
        { "the scene cheat opens everything", mission(1, "500", 1, "5", 3), 0, false, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlocks pile up in the game model, so without clearing, mission 1 would stay unlocked
        // for the cases after the first unlocked one.
        game()->unlockedItemsArray.clear();
        if (c.unlocked)
            game()->addUnlockItem(UserUnlockedItemsVO::kTypeMission, 1);
        game()->isSceneCheatEnabled = c.cheat;
        player()->setMaxReputation(c.maxReputation);
        EXPECT_EQ(missions()->isPlayable(*missionRecord(c.mission)), c.playable);
    }
    EXPECT_TRUE(HOGModel::isPremium(*missionRecord(mission(1, "", 1, "5"))));
    // A reputation of "0" with no price is an ordinary mission open to all, not a premium one.
    EXPECT_FALSE(HOGModel::isPremium(*missionRecord(mission(1, "0", 1, "0"))));
    EXPECT_TRUE(HOGModel::isCrystalScene(*missionRecord(mission(1, "0", 1, "0", 1))));
}

TEST_F(HOGModelTests, TimeCrystalOffersExpireAfterTheirEndDate)
{
    auto offer = [](int stid, int end, int priority) {
        return decoded(Value::object("CrystalStoryVO",
                           Dictionary { { "stid", std::to_string(stid) }, { "end_date", std::to_string(end) },
                               { "priority", priority } }))
            .recordAs<CrystalStoryVO>();
    };
    auto model = missions();
    EXPECT_TRUE(model->isAllTCChaptersExpired()); // no offers at all
    EXPECT_TRUE(model->isTCStoryExpired(105));

    // The two expiry questions treat the boundary differently. An offer ending exactly now is
    // still open when asked for by id, but it does not count as running when asking whether all
    // have expired, which needs an end later than now.
    model->setM_timeCrystals(std::vector { offer(105, kNow, 2), offer(106, kNow - 1, 1) });
    EXPECT_EQ(model->m_timeCrystals()->front()->m_stid, 106); // by priority
    EXPECT_FALSE(model->isTCStoryExpired(105)); // ends now: still open
    EXPECT_TRUE(model->isTCStoryExpired(106));
    EXPECT_TRUE(model->isTCStoryExpired(999)); // no offer counts as ended
    EXPECT_TRUE(model->isAllTCChaptersExpired()); // none ends after now

    model->setM_timeCrystals(std::vector { offer(105, kNow + 1, 1) });
    EXPECT_FALSE(model->isAllTCChaptersExpired());
    // Moving the clock alone flips both answers, so expiry is worked out at the time of the call
    // rather than stored when the offers are set.
    game()->m_currentServerTime = kNow + 2;
    EXPECT_TRUE(model->isAllTCChaptersExpired());
    EXPECT_TRUE(model->isTCStoryExpired(105));
}

TEST_F(HOGModelTests, AStoryQuestOnAnyMissionMakesTheChapterActive)
{
    auto withQuest = chapter(101, 1, { mission(1001, "0"), mission(1002, "15") });
    EXPECT_FALSE(missions()->isStoryQuestActive(*withQuest));
    // The quest is placed on the second mission, so looking at the first one alone would not be
    // enough.
    m_storyQuests->missions.insert(1002);
    EXPECT_TRUE(missions()->isStoryQuestActive(*withQuest));
}

TEST_F(HOGModelTests, ScenesArePrefetchedSixtySecondsAfterTheStoriesLoad)
{
    game()->currentMission = missionRecord(mission(1001, "0", 1, "0", 0, "scene_tea_house"));
    game()->nextMissionToBeUnlocked = missionRecord(mission(1002, "15", 2, "0", 0, "scene_lotus_pond"));
    fill({ chapter(101, 1, { mission(1001, "0", 1, "0", 0, "scene_tea_house"), mission(1009, "0", 2) }),
        chapter(103, 3, { mission(1101, "10", 1, "0", 0, "scene_silk_market") }) });
    missions()->prefetchScenes();
    // Stops just short of the 60 seconds to show that nothing is requested early; the next 0.1
    // completes the delay.
    advance(59.9);
    EXPECT_TRUE(m_prefetcher->requests.empty());
    advance(0.1);
    ASSERT_EQ(m_prefetcher->requests.size(), 1u);
    const Value& entries = m_prefetcher->requests[0];
    std::vector<std::string> names;
    for (const Value& entry : entries.items())
        names.push_back(entry["sceneName"].asString());
    // Current, next, blitz, then the chapters' missions; duplicates stay; a mission without scene none.
    EXPECT_EQ(names,
        (std::vector<std::string> { "scene_tea_house", "scene_lotus_pond", "scene_silk_market", "scene_tea_house" }));
    // The url comes from the scene's background path with its .swf ending replaced by .zip.
    EXPECT_EQ(entries.at(0)["url"], Value("scenes/scene_tea_house.zip"));
    EXPECT_EQ(entries.at(0)["useURL"], Value(false));
    // Two more delay periods bring no further request, so the timer fires once and does not
    // repeat.
    advance(120);
    EXPECT_EQ(m_prefetcher->requests.size(), 1u);
}

TEST_F(HOGModelTests, APrefetchListIsScheduledOnlyWhenItHoldsSomething)
{
    missions()->prefetchScenes();
    // With no current or next mission and no stories there is nothing to fetch, and no timer is
    // created. A current mission alone is then enough to schedule one.
    EXPECT_EQ(missions()->prefetchTimer(), nullptr);
    game()->currentMission = missionRecord(mission(1001, "0", 1, "0", 0, "scene_tea_house"));
    missions()->prefetchScenes();
    advance(60);
    ASSERT_EQ(m_prefetcher->requests.size(), 1u);
    EXPECT_EQ(m_prefetcher->requests[0].size(), 1u);
}

TEST_F(HOGModelTests, TheStoriesJobFillsTheModelAndFindsTheNextMission)
{
    player()->setUserId("10001");
    // Reputation 20 lies between the requirements 15 and 40, which makes 1003 the next mission to
    // be unlocked.
    player()->setReputation(20);
    auto delegate = std::make_shared<HeardDelegate>();
    run(HOGLoadStoriesDataAction::kStartupActionId, HOGLoadStoriesDataAction::kClassName, delegate, Value());
    // The call is held until answered, so its arguments can be checked before any stories reach
    // the model.
    auto call = heldCall("stories.get_stories");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->arguments(), Value::dictionary({ { "user_id", "10001" } }));
    auto featured = [](int stid, const char* priority) {
        return typed("FeaturedStoryVO", { { "stid", std::to_string(stid) }, { "priority", priority } });
    };
    answer(call,
        { { "dataVO",
            typed("StoriesVO",
                { { "stories",
                      Value::array({ story(101, 1,
                                         { mission(1001, "0", 1, "0", 0, "scene_tea_house"),
                                             mission(1002, "15", 2, "0", 0, "scene_lotus_pond"),
                                             mission(1003, "40", 3, "0", 0, "scene_silk_market") }),
                          story(103, 3, { mission(1101, "10", 1, "0", 0, "scene_harbour") }), story(104, 4, {}) }) },
                    { "featured_stories", Value::array({ featured(104, "3"), featured(109, "1") }) } }) } });
    ASSERT_EQ(delegate->completed.size(), 1u);
    EXPECT_EQ(delegate->completed[0].first, 2000);
    auto model = missions();
    EXPECT_EQ(stids(model->_stories()), (std::vector<int> { 101, 104 }));
    EXPECT_EQ(mids(model->_blitzMissions()), (std::vector<std::string> { "1101" }));
    ASSERT_TRUE(model->m_featuredStories());
    // Offers are ordered by priority even though it arrives as text: 109 with "1" precedes 104
    // with "3". An offer may name a chapter that is not among the stories sent, as 109 does here.
    EXPECT_EQ(model->m_featuredStories()->front()->m_stid, 109);
    EXPECT_FALSE(model->m_timeCrystals()); // not in the reply
    ASSERT_NE(game()->nextMissionToBeUnlocked, nullptr);
    EXPECT_EQ(game()->nextMissionToBeUnlocked->mid, "1003");
    EXPECT_EQ(m_screens->reputationUpdates, 1);
    // Nothing here calls prefetchScenes(), so the load itself must have scheduled the prefetch.
    ASSERT_NE(model->prefetchTimer(), nullptr);
    EXPECT_TRUE(model->prefetchTimer()->isValid());
}

TEST_F(HOGModelTests, AFailedStoriesLoadShowsTheLoadingFailedPopupOnly)
{
    auto delegate = std::make_shared<HeardDelegate>();
    run(HOGLoadStoriesDataAction::kStartupActionId, HOGLoadStoriesDataAction::kClassName, delegate, Value());
    answerError(heldCall("stories.get_stories"), 500, "fatal");
    // A failed call must reach the delegate once, raise a single popup and leave the story list
    // empty.
    EXPECT_EQ(delegate->failed.size(), 1u);
    ASSERT_EQ(m_popups->popups().size(), 1u);
    EXPECT_EQ(m_popups->popups()[0].kind, RecordingPopupPresenter::Kind::LoadingFailed);
    EXPECT_TRUE(missions()->_stories().empty());
}

} // namespace
} // namespace tessaly::test
