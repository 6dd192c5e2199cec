#pragma once

#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "server/modelInterface/IMissionStories.h"
#include "server/modelInterface/IModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class CrystalStoryVO;
class FeaturedStoryVO;
class MissionVO;
class StoryVO;

// The hidden-object content: the chapters with their missions, the blitz missions, the featured
// and time-crystal chapter offers and the scene prefetch. Filled once from the stories reply
// (appendStories, the two offer setters, configureStories, loadBlitzData, prefetchScenes), then
// answers lookups and tests. Posts no notifications. Main thread only.
class HOGModel : public IModel, public IMissionStories {
public:
    static constexpr const char* kClassName = "HOGModel";
    // Seconds after the stories load before the scene archives are prefetched.
    static constexpr double kPrefetchDelay = 60;

    using StoryList = std::vector<std::shared_ptr<StoryVO>>;
    using MissionList = std::vector<std::shared_ptr<MissionVO>>;
    using RandomSource = std::function<std::uint32_t()>;

    HOGModel();
    ~HOGModel() override;

    // The model the registry holds, or none (traced) when it has no HOGModel.
    static std::shared_ptr<HOGModel> shared();

    // IMissionStories
    StoryList _stories() const override { return m_stories; }
    void set_stories(StoryList stories) { m_stories = std::move(stories); }

    // Filling, in this order, once.
    void appendStories(const StoryList& stories);
    // Each keeps its list sorted by ascending priority (none stays none).
    void setM_featuredStories(std::optional<std::vector<std::shared_ptr<FeaturedStoryVO>>> offers);
    void setM_timeCrystals(std::optional<std::vector<std::shared_ptr<CrystalStoryVO>>> offers);
    void configureStories();
    void loadBlitzData();
    // Schedules the prefetch of every mission's scene 60 s later (nothing for an empty list).
    void prefetchScenes();

    // Lookups.
    std::shared_ptr<MissionVO> getMissionVO(std::int32_t missionId) const;
    std::shared_ptr<MissionVO> getMissionVOWithName(std::string_view name) const;
    std::string getStoryIdWithMissionId(std::int32_t missionId) const;
    std::shared_ptr<StoryVO> getStoryVOForMission(const MissionVO& mission) const;
    std::shared_ptr<MissionVO> getPreviousMissionRespectToCurrentMission(const MissionVO& mission) const;
    std::shared_ptr<FeaturedStoryVO> getFeaturedStoryWithStid(std::int32_t storyId) const;
    std::shared_ptr<CrystalStoryVO> getTCStoryWithStid(std::int32_t storyId) const;

    // Tests.
    bool isTCStoryExpired(std::int32_t storyId) const;
    bool isAllTCChaptersExpired() const;
    bool isStoryQuestActive(const StoryVO& story) const;
    static bool isCrystalScene(const MissionVO& mission);
    static bool isPremium(const MissionVO& mission);
    bool isPlayable(const MissionVO& mission) const;

    // A blitz mission the player's reputation allows, picked at random; none when none does.
    std::shared_ptr<MissionVO> getRandomBlitz(std::int32_t reputation) const;
    // Replaces the uniform 32-bit random numbers (tests); null restores the default.
    void setRandomSource(RandomSource source);

    // {"sceneName", "url", "useURL": NO} for the mission's scene; null without one.
    static Value getScenePretchDataFromMissionVO(const std::shared_ptr<MissionVO>& mission);
    void addSceneAssetData(const std::string& key, Value data) { m_sceneAssetDictionary.set(key, std::move(data)); }

    // Locked chapters first, then unlocked ones, each in order; fewer than 2 come back as they are.
    static StoryList reorderStories(const StoryList& stories);
    void sortFeaturedStoriesArray();
    void sortTCStoriesArray();

    const MissionList& _blitzMissions() const { return m_blitzMissions; }
    void set_blitzMissions(MissionList missions) { m_blitzMissions = std::move(missions); }
    const Value& _sceneAssetDictionary() const { return m_sceneAssetDictionary; }
    void set_sceneAssetDictionary(Value dictionary) { m_sceneAssetDictionary = std::move(dictionary); }
    const std::optional<std::vector<std::shared_ptr<FeaturedStoryVO>>>& m_featuredStories() const
    {
        return m_featuredOffers;
    }
    const std::optional<std::vector<std::shared_ptr<CrystalStoryVO>>>& m_timeCrystals() const
    {
        return m_crystalOffers;
    }
    const std::optional<StoryList>& m_mainStoriesArray() const { return m_mainChapters; }
    const std::optional<StoryList>& m_featuredStoriesArray() const { return m_featuredChapters; }
    const std::optional<StoryList>& m_timeCrystalsArray() const { return m_timeCrystalChapters; }
    // The three chapter lists may be replaced whole; configureStories appends to what they hold.
    void setM_mainStoriesArray(std::optional<StoryList> chapters) { m_mainChapters = std::move(chapters); }
    void setM_featuredStoriesArray(std::optional<StoryList> chapters) { m_featuredChapters = std::move(chapters); }
    void setM_timeCrystalsArray(std::optional<StoryList> chapters) { m_timeCrystalChapters = std::move(chapters); }

    // The pending prefetch, for tests and the developer console; none when none is scheduled.
    const TimerRef& prefetchTimer() const { return m_prefetchTimer; }

private:
    StoryList m_stories;
    MissionList m_blitzMissions;
    Value m_sceneAssetDictionary = Value::dictionary();
    std::optional<std::vector<std::shared_ptr<FeaturedStoryVO>>> m_featuredOffers;
    std::optional<std::vector<std::shared_ptr<CrystalStoryVO>>> m_crystalOffers;
    std::optional<StoryList> m_mainChapters;
    std::optional<StoryList> m_featuredChapters;
    std::optional<StoryList> m_timeCrystalChapters;
    RandomSource m_random;
    TimerRef m_prefetchTimer;
};

} // namespace tessaly
