/*
 * Builds the world that scene selection tests run in, with the outside services and some popups
 * replaced by recorders. The constructor registers recording popups and held actions on the play
 * fixture's managers, sets a player and a current mission, and puts the quest double into the
 * server session's game services. Panels then reach the recording services through the scene
 * session member, and a test reads back what was asked from the call list and the list of opened
 * popups. The story, offer, unlock and rule helpers make the data a test stores in the models
 * before it opens a panel.
 */
#pragma once

#include "ScenePlayFixture.h"
#include "hog/HogRegistration.h"
#include "hog/play/ISceneSelectServices.h"
#include "hog/scene/SceneSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IStoryQuests.h"
#include "server/player/UserModel.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/FeaturedStoryVO.h"
#include "server/vo/StoryVO.h"
#include "server/vo/UserUnlockedItemsVO.h"

#include "server/vo/MissionVO.h"
#include "server/vo/SceneVO.h"
#include "shell/SharedNames.h"
#include <set>

#include <map>
#include <string>
#include <vector>

namespace tessaly::test {

// Records what scene selection asks of the friends, quests and construction sides.
class RecordingSelectServices : public ISceneSelectServices {
public:
    // Hands out a copy, so a test changes a neighbour through the map. An unknown uid gives
    // nullopt.
    std::optional<SceneNeighbor> getNeighborObject(std::int32_t uid) override
    {
        auto found = neighbours.find(uid);
        return found == neighbours.end() ? std::nullopt : std::optional<SceneNeighbor>(found->second);
    }
    std::optional<SceneNeighbor> checkIfTheMissionIsChallenged(std::int32_t mid) override
    {
        // Two lookups, mid to uid and then uid to neighbour, so a challenger needs an entry in
        // neighbours as well; without one the answer is nullopt, as for a mission nobody
        // challenged.
        auto found = challengers.find(mid);
        return found == challengers.end() ? std::nullopt : getNeighborObject(found->second);
    }
    std::vector<SceneChallenge> challengeList() override { return challenges; }
    void acceptFriendRequest(const std::string& id, int type) override
    {
        calls.push_back("accept " + id + " " + std::to_string(type));
    }
    void sendChallenge(std::int32_t uid, std::int32_t mid) override
    {
        calls.push_back("challenge " + std::to_string(uid) + " " + std::to_string(mid));
    }
    void addChallengedMission(std::int32_t uid, const std::string& mid) override
    {
        // Indexing creates a default neighbour for an unknown uid, and getNeighborObject finds it
        // from then on. The change shows in neighbours and adds nothing to calls.
        neighbours[uid].challengedMissions.push_back(mid);
    }
    void parseGetAllFriends(const Value&) override { calls.push_back("parseGetAllFriends"); }
    void showPostPreview(const WallPostInfo& post) override { calls.push_back("preview " + post.linkBody); }
    // The mission model's quest side, as the game answers.
    bool isAnyStoryQuestByMID(std::int32_t mid) override
    {
        // Goes through the installed services, so the answer follows whatever quests are current;
        // with none installed no mission has a quest.
        const auto& quests = GameServices::current().quests;
        return quests && quests->isAnyStoryQuestByMID(mid);
    }
    int remainingNumberOfQuestForMission(std::int32_t) override { return 3; }
    bool showOutroFor(std::int32_t, std::function<void()> closed) override
    {
        // Returning false drops the callback and records nothing. With an outro the callback waits
        // in outroClosed until a test runs it, which plays the part of the outro being closed.
        if (!hasOutro)
            return false;
        outroClosed = std::move(closed);
        calls.push_back("outro");
        return true;
    }
    void sendFinishAllConstruction() override { calls.push_back("finishAllConstruction"); }

    std::map<std::int32_t, SceneNeighbor> neighbours;
    std::map<std::int32_t, std::int32_t> challengers; // mid -> uid
    std::vector<SceneChallenge> challenges;
    bool hasOutro = false;
    std::function<void()> outroClosed;
    std::vector<std::string> calls;
};

class SetQuests : public IStoryQuests {
public:
    // A mission has a story quest exactly when its mid is in the set, so a test picks the quests
    // by filling it.
    bool isAnyStoryQuestByMID(std::int32_t mid) const override { return missions.count(mid) > 0; }
    std::set<std::int32_t> missions;
};

// A panel that records the data it was opened with, under its class name.
class RecordedPanel : public BasePanel {
public:
    bool initWithDict(const Value& data) override
    {
        opened().push_back({ className(), data });
        setView(std::make_shared<View>(Rect { { 0, 0 }, { 10, 10 } }));
        return true;
    }
    bool init() override { return initWithDict(Value()); }
    // One list for all recorded panels of the process. It outlives panel and fixture, so the
    // fixture constructor has to clear it or a test would see the popups of the one before.
    static std::vector<std::pair<std::string, Value>>& opened()
    {
        static std::vector<std::pair<std::string, Value>> list;
        return list;
    }
};

// The scene play's world plus mastery thresholds 0/1000/2500/4000/6000, a current mission with
// energy cost 5, a player and recorded outside services and popups.
class SceneSelectFixture : public ScenePlayFixture {
protected:
    explicit SceneSelectFixture(bool pad = true)
        : ScenePlayFixture(pad)
    {
        RecordedPanel::opened().clear();
        for (const char* name :
            { "NotEnoughEnergyPopUp", "NeedMoreCrystalPopup", "TimeCrystalLockedScenePopup", names::kSocialPopUp })
            m_views->registerPopupClass(name, [] { return std::make_shared<RecordedPanel>(); });
        for (const char* name : { "UpdateTutorialStageAction", "GetAllFriendsAction", "HOGShopBuyItemDataAction" })
            m_actions->registerAction(name, [name] { return std::make_shared<HeldAction>(name); });
        game()->initializeMasteryLevels(
            Value::dictionary({ { "bronze", 1000 }, { "silver", 2500 }, { "gold", 4000 }, { "platinum", 6000 } }));
        mission = makeMission("9001", "mission_fx", "fx_scene");
        // The same object as the fixture's mission, so a test that edits mission changes the
        // current mission too.
        game()->currentMission = mission;
        user()->setUserId("500");
        user()->setEnergy(20);
        // Starts from a copy of the current services and replaces just the quests, so the others
        // stay as they were.
        GameServices installed = GameServices::current();
        installed.quests = quests;
        m_serverSession->objects().gameServices = installed;
        // Offer end dates are measured against this clock: an offer ending at 200000 is running,
        // one ending at 1000 is over.
        game()->m_currentServerTime = 100000;
    }
    // Runs before the base is destroyed, while the server session it reaches into still exists.
    ~SceneSelectFixture() override { m_serverSession->objects().gameServices.reset(); }

    std::shared_ptr<HOGModel> hogModel() { return m_models->getModelAs<HOGModel>(HOGModel::kClassName); }

    // A chapter of `count` missions with mids stid*100+1...; the first needs no reputation.
    static std::shared_ptr<StoryVO> makeStory(int stid, int count, int reputationStep = 0)
    {
        auto story = std::make_shared<StoryVO>();
        story->stid = stid;
        story->name = "story_" + std::to_string(stid);
        std::vector<Value> missions;
        for (int i = 0; i < count; ++i) {
            // Chapter 10 with two missions gets the mids 1001 and 1002, named m1001 and m1002,
            // with scenes scene_1001 and scene_1002. More than 100 missions would run into the
            // mids of the next chapter.
            auto made = makeMission(std::to_string(stid * 100 + i + 1), "m" + std::to_string(stid * 100 + i + 1),
                "scene_" + std::to_string(stid * 100 + i + 1));
            // A step of 500 gives demands of 0, 500, 1000 and so on; the default step of 0 leaves
            // each mission without one.
            made->reputation = i * reputationStep;
            made->parent_stid = std::to_string(stid);
            missions.push_back(Value::object("MissionVO", {}, made));
        }
        story->missions = Value::array(missions);
        return story;
    }
    void unlock(int type, int id)
    {
        auto item = std::make_shared<UserUnlockedItemsVO>();
        item->itemType = type;
        item->itemId = id;
        game()->unlockedItemsArray.push_back(item);
    }
    static std::shared_ptr<CrystalStoryVO> crystalOffer(int stid, int endDate)
    {
        auto offer = std::make_shared<CrystalStoryVO>();
        offer->m_stid = stid;
        offer->m_endDate = endDate;
        return offer;
    }
    static std::shared_ptr<FeaturedStoryVO> featuredOffer(int stid, int endDate)
    {
        auto offer = std::make_shared<FeaturedStoryVO>();
        offer->m_stid = stid;
        offer->m_endDate = endDate;
        return offer;
    }
    void enableChapters(bool crystal, bool featured)
    {
        // Changes a copy and installs it, so a holder of the old rules keeps its values. The game
        // must already have rules, since they are dereferenced here.
        auto rules = std::make_shared<GameRulesVO>(*game()->gameRules);
        rules->m_TC_chapters_enabled = crystal;
        rules->m_featured_chapters_enabled = featured;
        game()->setTheGameRules(rules);
    }

    static std::shared_ptr<MissionVO> makeMission(
        const std::string& mid, const std::string& name, const std::string& scene, int energy = 5)
    {
        auto made = std::make_shared<MissionVO>();
        made->mid = mid;
        made->name = name;
        made->energy_cost = std::to_string(energy);
        auto record = std::make_shared<SceneVO>();
        record->name = scene;
        record->background_path = "Scenes/" + scene + ".zip";
        made->scene = Value::object("SceneVO", {}, record);
        return made;
    }

    std::shared_ptr<UserModel> user() { return m_models->getModelAs<UserModel>(UserModel::kClassName); }
    std::vector<std::string> opened() const
    {
        std::vector<std::string> names;
        for (const auto& [name, data] : RecordedPanel::opened())
            names.push_back(name);
        return names;
    }

    // Has to stay declared above m_hosts: members are built in declaration order, and m_hosts
    // copies this pointer.
    std::shared_ptr<RecordingSelectServices> services = std::make_shared<RecordingSelectServices>();
    std::shared_ptr<MissionVO> mission;

private:
    // The selection and the panels reach the recorded services.
    SceneSession m_hosts { SceneSession::Hosts { .sceneSelect = services } };

protected:
    std::shared_ptr<SetQuests> quests = std::make_shared<SetQuests>();
};

} // namespace tessaly::test
