/*
 * Holds the hidden-object chapters, offers and blitz missions and answers questions about them.
 * Filling sorts one story list by disposition into chapter lists, moves the blitz missions into a
 * list ordered by reputation and then schedules a delayed scene prefetch from what is left. The
 * lookups are linear walks that return the first match. Unlocks, server time and the scene cheat
 * are read from the game model at each call, so an answer can change while the lists stay the
 * same.
 */
#include "server/missions/HOGModel.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IScenePrefetcher.h"
#include "server/modelInterface/IStoryQuests.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/FeaturedStoryVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/SceneVO.h"
#include "server/vo/StoryVO.h"

#include <algorithm>
#include <random>

namespace tessaly {

namespace {

std::vector<std::string> hogProperties()
{
    return { "_stories", "_blitzMissions", "_sceneAssetDictionary", "m_featuredStories", "m_timeCrystals",
        "m_mainStoriesArray", "m_featuredStoriesArray", "m_timeCrystalsArray" };
}

std::shared_ptr<GameModel> hogGameModel()
{
    return ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
}

std::int32_t hogIntOf(const std::optional<std::string>& text)
{
    return intValue(text.value_or(""));
}

// Without a game model the story counts as locked.
bool isUnlocked(const StoryVO& story)
{
    auto game = hogGameModel();
    return game && game->isStoryUnlocked(story.stid);
}

std::uint32_t defaultRandom()
{
    // Seeded once, at the first draw, and shared by all callers from then on.
    static std::mt19937 generator { std::random_device {}() };
    return static_cast<std::uint32_t>(generator());
}

template <class Offer> void sortByPriority(std::vector<std::shared_ptr<Offer>>& offers)
{
    // Nulls go first because the comparison dereferences both sides. The stable sort keeps offers
    // of equal priority in the order they came.
    offers.erase(std::remove(offers.begin(), offers.end(), nullptr), offers.end());
    std::stable_sort(offers.begin(), offers.end(), [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
}

} // namespace

HOGModel::HOGModel()
    : IModel(kClassName, hogProperties())
{
}

HOGModel::~HOGModel()
{
    // The scheduled block holds its own list and not the model, so this is not needed for memory
    // safety; it keeps a prefetch from running for a model that is gone.
    if (m_prefetchTimer)
        m_prefetchTimer->invalidate();
}

std::shared_ptr<HOGModel> HOGModel::shared()
{
    auto model = ModelManager::getModelManagerInstance()->getModelAs<HOGModel>(kClassName);
    if (!model)
        TRACE_LINE(kTraceErr, "no mission model");
    return model;
}

// Filling

void HOGModel::appendStories(const StoryList& stories)
{
    // Adds to the stories already held without looking for duplicates, so passing the same list
    // twice doubles it. Nulls are dropped here because the walks over m_stories dereference each
    // entry unchecked.
    for (const auto& story : stories) {
        if (story)
            m_stories.push_back(story);
    }
}

void HOGModel::setM_featuredStories(std::optional<std::vector<std::shared_ptr<FeaturedStoryVO>>> offers)
{
    m_featuredOffers = std::move(offers);
    if (m_featuredOffers)
        sortByPriority(*m_featuredOffers);
}

void HOGModel::setM_timeCrystals(std::optional<std::vector<std::shared_ptr<CrystalStoryVO>>> offers)
{
    m_crystalOffers = std::move(offers);
    if (m_crystalOffers)
        sortByPriority(*m_crystalOffers);
}

void HOGModel::configureStories()
{
    TRACE_SCOPE(kTraceInfo, "stories={}", m_stories.size());
    if (m_stories.empty())
        return;
    auto game = hogGameModel();
    const auto& rules = game ? game->gameRules : nullptr;
    // Without a game model or its rules both offer kinds count as switched off, and only main
    // chapters are filed.
    const bool featuredEnabled = rules && rules->m_featured_chapters_enabled;
    const bool crystalEnabled = rules && rules->m_TC_chapters_enabled;
    StoryList featuredLocked, featuredUnlocked, crystalLocked, crystalUnlocked;
    for (const auto& story : m_stories) {
        switch (story->disposition) {
        case StoryVO::kDispositionFeatured:
            if (featuredEnabled)
                (isUnlocked(*story) ? featuredUnlocked : featuredLocked).push_back(story);
            break;
        case StoryVO::kDispositionTimeCrystal:
            if (crystalEnabled)
                (isUnlocked(*story) ? crystalUnlocked : crystalLocked).push_back(story);
            break;
        case StoryVO::kDispositionMain:
            // Created at the first main chapter, so the list stays none when the stories have no
            // such chapter.
            if (!m_mainChapters)
                m_mainChapters.emplace();
            m_mainChapters->push_back(story);
            break;
        // Blitz stories land here too; loadBlitzData collects their missions later.
        default: break;
        }
    }
    // Locked chapters go before unlocked ones, each group in story order: locked 5, unlocked 3,
    // locked 8 are appended as 5, 8, 3. The list is created even when both groups are empty, so an
    // enabled kind without chapters is an empty list while a disabled one is left untouched.
    auto appendTo = [](std::optional<StoryList>& list, const StoryList& locked, const StoryList& unlocked) {
        if (!list)
            list.emplace();
        list->insert(list->end(), locked.begin(), locked.end());
        list->insert(list->end(), unlocked.begin(), unlocked.end());
    };
    if (featuredEnabled)
        appendTo(m_featuredChapters, featuredLocked, featuredUnlocked);
    if (crystalEnabled)
        appendTo(m_timeCrystalChapters, crystalLocked, crystalUnlocked);
}

void HOGModel::loadBlitzData()
{
    TRACE_SCOPE(kTraceInfo, "stories={}", m_stories.size());
    // The list is rebuilt from the blitz stories, which leave m_stories at the end of this method.
    // A second call without new stories would therefore end with no blitz missions.
    m_blitzMissions.clear();
    for (const auto& story : m_stories) {
        if (story->disposition == StoryVO::kDispositionBlitz) {
            for (const auto& mission : story->missionRecords())
                m_blitzMissions.push_back(mission);
        } else {
            // By the integer value of sort_order: compared as texts, "10" would come before "9".
            story->sortMissionsBySortOrder();
        }
    }
    // getRandomBlitz stops at the first mission above the player's reputation, so this ascending
    // order is a condition for its result. set_blitzMissions does not sort, and its caller has to
    // keep the order.
    std::stable_sort(m_blitzMissions.begin(), m_blitzMissions.end(),
        [](const auto& a, const auto& b) { return a->reputation < b->reputation; });
    // Must come after the missions are copied out above. From here on, walks over m_stories do not
    // meet blitz missions.
    m_stories.erase(std::remove_if(m_stories.begin(), m_stories.end(),
                        [](const auto& story) { return story->disposition == StoryVO::kDispositionBlitz; }),
        m_stories.end());
}

Value HOGModel::getScenePretchDataFromMissionVO(const std::shared_ptr<MissionVO>& mission)
{
    if (!mission)
        return Value();
    auto scene = mission->sceneRecord();
    // A scene without a name has nowhere to be filed.
    if (!scene || !scene->name)
        return Value();
    // A scene without a background path still makes an entry, with a null url.
    return Value::dictionary({
        { "sceneName", *scene->name },
        { "url", scene->background_path ? Value(*scene->background_path) : Value() },
        { "useURL", false },
    });
}

void HOGModel::prefetchScenes()
{
    TRACE_SCOPE(kTraceInfo, "prefetchScenes");
    Value entries = Value::array();
    auto add = [&](const std::shared_ptr<MissionVO>& mission) {
        Value entry = getScenePretchDataFromMissionVO(mission);
        if (!entry.isNull())
            entries.append(entry);
    };
    // The entries keep this order: current mission, next mission to unlock, blitz missions, then
    // the chapters. Duplicates are not dropped, so a mission reached by two of these routes
    // appears twice.
    if (auto game = hogGameModel()) {
        add(game->currentMission);
        add(game->nextMissionToBeUnlocked);
    }
    for (const auto& mission : m_blitzMissions)
        add(mission);
    for (const auto& story : m_stories) {
        for (const auto& mission : story->missionRecords())
            add(mission);
    }
    if (entries.size() == 0)
        return;
    // A new call replaces the pending prefetch instead of adding a second one. When there is
    // nothing to prefetch, the return above leaves an earlier timer running.
    if (m_prefetchTimer)
        m_prefetchTimer->invalidate();
    // The list, not the model, is captured: the prefetch belongs to the scene archive manager.
    m_prefetchTimer = RunLoop::main().performAfterDelay(kPrefetchDelay, [entries] {
        // Looked up when the timer fires, not when it is set, so the manager in place at that
        // moment is the one used.
        if (const auto& scenes = GameServices::current().scenes)
            scenes->prefetchSceneWithUrls(entries);
        else
            TRACE_LINE(kTraceWarn, "no scene archive manager: nothing prefetched");
    });
}

// Lookups

std::shared_ptr<MissionVO> HOGModel::getMissionVO(std::int32_t missionId) const
{
    for (const auto& story : m_stories) {
        for (const auto& mission : story->missionRecords()) {
            if (hogIntOf(mission->mid) == missionId)
                return mission;
        }
    }
    // Needed as a second pass because loadBlitzData removes the blitz stories from the list walked
    // above.
    for (const auto& mission : m_blitzMissions) {
        if (hogIntOf(mission->mid) == missionId)
            return mission;
    }
    return nullptr;
}

std::shared_ptr<MissionVO> HOGModel::getMissionVOWithName(std::string_view name) const
{
    // Only the chapters are searched, so a blitz mission is not found by name after loadBlitzData.
    for (const auto& story : m_stories) {
        for (const auto& mission : story->missionRecords()) {
            if (mission->name == name)
                return mission;
        }
    }
    return nullptr;
}

std::string HOGModel::getStoryIdWithMissionId(std::int32_t missionId) const
{
    for (const auto& story : m_stories) {
        for (const auto& mission : story->missionRecords()) {
            if (hogIntOf(mission->mid) == missionId)
                return std::to_string(story->stid);
        }
    }
    // The empty text stands for an unknown mission and also for a blitz mission, whose story is no
    // longer in the list.
    return "";
}

std::shared_ptr<StoryVO> HOGModel::getStoryVOForMission(const MissionVO& mission) const
{
    const std::int32_t storyId = hogIntOf(mission.parent_stid);
    for (const auto& story : m_stories) {
        if (story->stid == storyId)
            return story;
    }
    return nullptr;
}

std::shared_ptr<MissionVO> HOGModel::getPreviousMissionRespectToCurrentMission(const MissionVO& mission) const
{
    auto story = getStoryVOForMission(mission);
    if (!story)
        return nullptr;
    // Held in 64 bits so that adding 1 to the largest 32-bit sort_order below cannot overflow.
    const std::int64_t order = hogIntOf(mission.sort_order);
    for (const auto& candidate : story->missionRecords()) {
        // Only the direct predecessor counts: for sort_order "4" the mission with "3" is returned,
        // and when "3" is absent the answer is null even if "2" exists.
        if (static_cast<std::int64_t>(hogIntOf(candidate->sort_order)) + 1 == order)
            return candidate;
    }
    return nullptr;
}

std::shared_ptr<FeaturedStoryVO> HOGModel::getFeaturedStoryWithStid(std::int32_t storyId) const
{
    if (!m_featuredOffers)
        return nullptr;
    for (const auto& offer : *m_featuredOffers) {
        if (offer->m_stid == storyId)
            return offer;
    }
    return nullptr;
}

std::shared_ptr<CrystalStoryVO> HOGModel::getTCStoryWithStid(std::int32_t storyId) const
{
    if (!m_crystalOffers)
        return nullptr;
    for (const auto& offer : *m_crystalOffers) {
        if (offer->m_stid == storyId)
            return offer;
    }
    return nullptr;
}

// Tests

bool HOGModel::isTCStoryExpired(std::int32_t storyId) const
{
    auto offer = getTCStoryWithStid(storyId);
    const std::int64_t endDate = offer ? offer->m_endDate : 0;
    auto game = hogGameModel();
    const std::int64_t now = game ? game->m_currentServerTime : 0;
    // An id without an offer has end date 0, so it counts as expired once the server time is above
    // 0. With an end date of 500, time 500 is not yet expired and 501 is.
    return endDate < now;
}

bool HOGModel::isAllTCChaptersExpired() const
{
    // Having no offers, or none loaded, counts as all expired.
    if (!m_crystalOffers || m_crystalOffers->empty())
        return true;
    auto game = hogGameModel();
    const std::int64_t now = game ? game->m_currentServerTime : 0;
    return std::none_of(m_crystalOffers->begin(), m_crystalOffers->end(),
        [&](const auto& offer) { return static_cast<std::int64_t>(offer->m_endDate) > now; });
}

bool HOGModel::isStoryQuestActive(const StoryVO& story) const
{
    const auto& quests = GameServices::current().quests;
    if (!quests)
        return false;
    for (const auto& mission : story.missionRecords()) {
        if (quests->isAnyStoryQuestByMID(hogIntOf(mission->mid)))
            return true;
    }
    return false;
}

bool HOGModel::isCrystalScene(const MissionVO& mission)
{
    return mission.m_crystalCost > 0;
}

bool HOGModel::isPremium(const MissionVO& mission)
{
    // Both parts are needed: reputation 0 with an unlock_cost of "5" is premium, while reputation
    // 3 with the same cost is not.
    return mission.reputation == 0 && hogIntOf(mission.unlock_cost) > 0;
}

bool HOGModel::isPlayable(const MissionVO& mission) const
{
    auto game = hogGameModel();
    if (game && game->isSceneCheatEnabled)
        return true;
    const bool unlocked = game && game->isMissionUnlocked(hogIntOf(mission.mid));
    // A crystal scene is decided by its unlock alone; returning here keeps the reputation test
    // below from opening it.
    if (isCrystalScene(mission))
        return unlocked;
    auto player = ModelManager::getModelManagerInstance()->getModelAs<UserModel>(UserModel::kClassName);
    const std::int32_t maxReputation = player ? player->maxReputation() : 0;
    // Goes by the highest reputation, not the current one. Premium missions are excluded because
    // their required reputation is 0, which would open them to players who have not unlocked them.
    if (maxReputation >= mission.reputation && !isPremium(mission))
        return true;
    return unlocked;
}

std::shared_ptr<MissionVO> HOGModel::getRandomBlitz(std::int32_t reputation) const
{
    // Counts the leading missions within reach, relying on the ascending order. With reputations
    // 1, 2, 2, 5 and a player at 2 the count is 3, and a draw of 7 picks index 7 % 3 = 1.
    std::uint32_t count = 0;
    for (const auto& mission : m_blitzMissions) {
        if (mission->reputation > reputation)
            break;
        ++count;
    }
    // Also keeps the remainder below from dividing by zero.
    if (count == 0)
        return nullptr;
    const std::uint32_t draw = m_random ? m_random() : defaultRandom();
    return m_blitzMissions[draw % count];
}

void HOGModel::setRandomSource(RandomSource source)
{
    m_random = std::move(source);
}

// Ordering by purchase

HOGModel::StoryList HOGModel::reorderStories(const StoryList& stories)
{
    if (stories.size() < 2)
        return stories;
    StoryList locked, unlocked;
    for (const auto& story : stories)
        (isUnlocked(*story) ? unlocked : locked).push_back(story);
    locked.insert(locked.end(), unlocked.begin(), unlocked.end());
    return locked;
}

void HOGModel::sortFeaturedStoriesArray()
{
    // The unlock state is read again, so a chapter unlocked since the list was made moves behind
    // the locked ones. A list that is none stays none.
    if (m_featuredChapters)
        m_featuredChapters = reorderStories(*m_featuredChapters);
}

void HOGModel::sortTCStoriesArray()
{
    if (m_timeCrystalChapters)
        m_timeCrystalChapters = reorderStories(*m_timeCrystalChapters);
}

} // namespace tessaly
