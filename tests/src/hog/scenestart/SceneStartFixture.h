/*
 * Sets up the scene coordinator, HOGManager, with test doubles at its edges, so a test can start a
 * load, answer it by hand and read what came out. The constructor builds the models, the action
 * manager and the view manager, hands them to a server session and a shell session, then calls
 * freshManager() to start the garden and scene sessions. Started actions and opened popups land in
 * static lists, other effects in fixture members. The garden's site list is shared: the
 * coordinator reaches it through one interface and the game model through another, so both see the
 * same buildings.
 */
#pragma once

#include "foundation/NotificationCenter.h"
#include "garden/hud/BuildingDrawerController.h"
#include "garden/hud/GardenSession.h"
#include "garden/hud/ISOBottomHudController.h"
#include "hog/HogRegistration.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/IHOGGardenLink.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/actionInterface/Action.h"
#include "server/actionInterface/ActionManager.h"
#include "server/boot/StartupDone.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/IWorldBuildings.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelRegistration.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"
#include "server/vo/UserUnlockedItemsVO.h"
#include "shell/BasePanel.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "support/HeldAction.h"
#include "support/ManualClockFixture.h"
#include "ui/ResourcePaths.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// A popup opened by name that records its class and data.
class RecordedPopup : public BasePanel {
public:
    // Both ways of initialising end in initWithDict(), so a popup opened without data is recorded
    // too, with a null Value as its data.
    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override
    {
        BasePanel::initWithDict(data);
        setView(std::make_shared<View>(Rect { { 0, 0 }, { 10, 10 } }));
        // One popup class stands for several registered names and its factory passes none on, so
        // the name kept here is whatever className() gives at this moment.
        opened().push_back({ className(), data });
        return true;
    }
    struct Opened {
        std::string className;
        Value data;
    };
    // The list is a function-local static and outlives a single test, so the fixture empties it
    // both when it is built and when it is destroyed.
    static std::vector<Opened>& opened()
    {
        static std::vector<Opened> list;
        return list;
    }
};

// The garden as the coordinator sees it, recorded.
class RecordingGarden : public IHOGGardenLink {
public:
    std::vector<Construction> constructions() const override { return sites; }
    // Logs the building's mdid, not its index: with mdid 12 at index 1, finishConstruction(1) logs
    // "finish 12" and sets that site's activeState to 1. An index past the end throws from at()
    // before anything is logged.
    void finishConstruction(std::size_t index) override
    {
        calls.push_back("finish " + std::to_string(sites.at(index).mdid));
        sites.at(index).activeState = 1;
    }
    std::shared_ptr<View> topHudView() const override { return top; }
    std::shared_ptr<View> bottomHudView() const override { return bottom; }
    void updateReputation() override { calls.push_back("updateReputation"); }
    void updateReputationGainWithAddedValue() override { calls.push_back("updateReputationGain"); }
    void hideBottomHud() override { calls.push_back("hideBottomHud"); }
    void setTapMeBannerVisibility(bool visible) override
    {
        calls.push_back(visible ? "banner shown" : "banner hidden");
    }
    void buildingDrawerReleased() override { ++drawerReleases; }
    // A mission without a mid is still logged, as "newspaper " with nothing after the space.
    void removeMission(const MissionVO& mission) override { calls.push_back("newspaper " + mission.mid.value_or("")); }
    // Returns the real drawer controller, not a recorder. Its host comes from GardenSession, which
    // is why freshManager() starts a garden session before the scene session.
    std::shared_ptr<IBuildingDrawer> makeBuildingDrawer(std::weak_ptr<ViewManager> views) override
    {
        return BuildingDrawerController::create(std::move(views), GardenSession::buildingDrawerHost());
    }

    // Written by finishConstruction() and read by both constructions() and
    // RecordingWorldBuildings, so a finished site shows up as finished on both sides.
    std::vector<Construction> sites;
    // Calls of different kinds share one list, so a test can check their order. Drawer releases
    // are only counted and have no place in that order.
    std::vector<std::string> calls;
    int drawerReleases = 0;
    std::shared_ptr<View> top = std::make_shared<View>(Rect { { 0, 0 }, { 1024, 80 } });
    // The bar ends at the root view's lower edge: 668 + 100 = 768, the height given to m_root.
    std::shared_ptr<View> bottom = std::make_shared<View>(Rect { { 0, 668 }, { 1024, 100 } });
};

// The game model's view of the same buildings, for the finish-all price.
class RecordingWorldBuildings : public IWorldBuildings {
public:
    explicit RecordingWorldBuildings(std::shared_ptr<RecordingGarden> garden)
        : m_garden(std::move(garden))
    {
    }
    // Rebuilt from the garden's sites on each call, in the same order, so a price worked out after
    // finishConstruction() uses the new state. The remaining time is narrowed to float here.
    std::vector<IWorldBuildings::Construction> buildingConstructions() const override
    {
        std::vector<IWorldBuildings::Construction> list;
        for (const auto& c : m_garden->sites)
            list.push_back({ c.activeState, c.kind, static_cast<float>(c.timeRemain) });
        return list;
    }

private:
    std::shared_ptr<RecordingGarden> m_garden;
};

// The coordinator with its outside ends recorded: models, held actions, a view manager on a root
// view whose popups record, the loading-failed popup recorded, a recording garden.
class SceneStartFixture : public ManualClockFixture {
protected:
    // Actions registered under these names stay pending until a test calls success() or fail() on
    // them. The first six are the start-up loads.
    static constexpr const char* kHeldNames[]
        = { "HOGLoadBootstrapDataAction", "HOGGetDecorationTextManager", "ISOLoadDecorationDataAction",
              "HOGLoadStoriesDataAction", "RequestsGetAction", "ABTestDataLoadAction", "MuseumUpgradeDecoration" };
    // Popups that open as RecordedPopup, so tests read their name and data from the recorded list.
    static constexpr const char* kPopupNames[] = { "NewScenePopUp", "NotEnoughGoldSilverPopUp", "NotEnoughEnergyPopUp",
        "EditModePopUp", "PlacementPopover", "BuildingStatusController" };

    // The order matters: game() looks its model up in m_models, so registration comes before the
    // rules are set, and freshManager() comes last because the coordinator needs the models,
    // actions, views and services in place.
    SceneStartFixture()
    {
        // Taken before anything else, so the destructor can put back the settings as they were
        // before the test.
        m_settings = ProgramSettings::snapshot();
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        registerSceneModels(*m_models);
        m_serverSession.emplace(ServerSession::Parts { .models = m_models });
        game()->setTheGameRules(std::make_shared<GameRulesVO>());
        m_actions = std::make_shared<ActionManager>();
        // The lambda copies the pointer, not the text, which is fine because the names are string
        // literals that last as long as the program.
        for (const char* name : kHeldNames)
            m_actions->registerAction(name, [name] { return std::make_shared<HeldAction>(name); });
        m_serverSession->objects().actions = m_actions;
        HeldAction::started().clear();
        RecordedPopup::opened().clear();

        m_views = std::make_shared<ViewManager>();
        for (const char* name : kPopupNames)
            m_views->registerPopupClass(name, [] { return std::make_shared<RecordedPopup>(); });
        m_shell = std::make_unique<ShellSession>(ShellSession::Parts { .viewManager = m_views });
        m_root = std::make_shared<View>(Rect { { 0, 0 }, { ViewManager::screenWidthPoints(), 768 } });
        m_views->setRootView(*m_root);

        // Starts from the current services and replaces just the world, so the other model
        // services stay as they were. The popup presenter is swapped in the same way below.
        ModelServices modelServices = ModelServices::current();
        modelServices.world = std::make_shared<RecordingWorldBuildings>(garden);
        m_serverSession->objects().modelServices = modelServices;
        ServerServices services = ServerServices::current();
        services.popups = m_popups;
        m_serverSession->objects().services = services;

        freshManager();
    }
    // Tears down by hand because the members' own order would be wrong: m_serverSession is
    // declared last and would be destroyed first, under the live scene, garden and shell sessions.
    // The settings go back once those sessions have ended.
    ~SceneStartFixture() override
    {
        endSessions();
        HeldAction::started().clear();
        RecordedPopup::opened().clear();
        m_serverSession->objects().services.reset();
        m_serverSession->objects().modelServices.reset();
        m_shell.reset();
        m_serverSession.reset();
        ProgramSettings::restore(m_settings);
    }

    // A new coordinator (and scene singletons) joined to the recorders.
    void freshManager()
    {
        // Ends the old sessions before new ones start, so two coordinators never overlap. The
        // recorders are not cleared: a test that calls this again empties the lists it checks.
        endSessions();
        m_gardenSession.emplace(GardenSession::Parts {});
        HOGManager::Collaborators c;
        c.views = m_views;
        // The lambdas read the fixture's flags when they are called, so a test may change tutorial
        // or pad after freshManager() and the coordinator still sees the new value.
        c.isTutorialMode = [this] { return tutorial; };
        c.rootView = [this] { return m_root; };
        HOGManager::StartupCollaborators s;
        s.garden = garden;
        s.isPad = [this] { return pad; };
        // Logs the publisher id and the zone as one string, such as "pub-7 zone-pad", which shows
        // which zone was picked for the device.
        s.makeAd = [this](const std::string& pubId, const std::string& zone) {
            adsMade.push_back(pubId + " " + zone);
            return std::make_shared<NullAd>();
        };
        s.scheduleLocalNotification
            = [this](const HOGManager::LocalNotificationRequest& request) { reminders.push_back(request); };
        s.reportConsumption = [this](const std::vector<std::string>& report) { reports.push_back(report); };
        s.trackPageview = [this](const std::string& page) { pages.push_back(page); };
        s.hidePopover = [this](const std::string& name) { hiddenPopovers.push_back(name); };
        m_scenes.emplace(SceneSession::Parts { .collaborators = std::move(c), .startup = std::move(s), .hosts = {} });
    }

    // The test's scene and garden sessions end, and the coordinator, the bars and the scene with
    // them.
    void endSessions()
    {
        // The scene session ends first, since its coordinator was started on top of the garden
        // session.
        m_scenes.reset();
        m_gardenSession.reset();
    }

    // Does nothing when used; tests need only a non-null wrapper to see that one was made.
    class NullAd : public IInterstitialAd {
    public:
        void preCacheInterstitial() override { }
        void showInterstitial() override { }
    };

    // Asks for the shared instance on each call, so after freshManager() it gives the new
    // coordinator. Don't keep the result across that call.
    std::shared_ptr<HOGManager> manager() { return HOGManager::sharedInstance(); }
    std::shared_ptr<GameModel> game() { return m_models->getModelAs<GameModel>(GameModel::kClassName); }
    std::shared_ptr<UserModel> user() { return m_models->getModelAs<UserModel>(UserModel::kClassName); }
    std::shared_ptr<HOGModel> missions() { return m_models->getModelAs<HOGModel>(HOGModel::kClassName); }

    // Null when nothing has started, so check the result before using it if the start itself is in
    // question.
    static std::shared_ptr<HeldAction> lastStarted()
    {
        return HeldAction::started().empty() ? nullptr : HeldAction::started().back();
    }

    // Chapters of missions given as (mid, reputation), one vector per chapter.
    void setMissions(const std::vector<std::vector<std::pair<std::string, int>>>& chapters)
    {
        std::vector<std::shared_ptr<StoryVO>> stories;
        for (const auto& chapter : chapters) {
            auto story = std::make_shared<StoryVO>();
            // Made an array before the loop, so a chapter given as an empty vector still has a
            // mission list, just an empty one.
            story->missions = Value::array();
            for (const auto& [mid, reputation] : chapter) {
                auto mission = std::make_shared<MissionVO>();
                mission->mid = mid;
                mission->reputation = reputation;
                // The mission travels as the record attached to the Value, with empty fields
                // beside it; listedMids() reads it back through recordAs().
                story->missions.append(Value::object("MissionVO", Dictionary {}, mission));
            }
            stories.push_back(story);
        }
        missions()->set_stories(std::move(stories));
    }
    // Takes the mid as a number, while setMissions() takes it as text. Repeated calls append
    // repeated records.
    void unlock(int mid)
    {
        auto item = std::make_shared<UserUnlockedItemsVO>();
        item->itemType = UserUnlockedItemsVO::kTypeMission;
        item->itemId = mid;
        game()->unlockedItemsArray.push_back(item);
    }
    // The player's reputation moved from `from` to `to` (both kept in the model's history).
    void reputation(int from, int to)
    {
        // Set before beginEdit(), so the edit covers exactly one change, from the old value to the
        // new one.
        user()->setReputation(from);
        user()->beginEdit();
        user()->setReputation(to);
        user()->update();
    }
    std::vector<std::string> openedNames() const
    {
        std::vector<std::string> names;
        for (const auto& popup : RecordedPopup::opened())
            names.push_back(popup.className);
        return names;
    }
    // The mids listed under "missions" of an opened popup's data.
    static std::vector<std::string> listedMids(const Value& data)
    {
        std::vector<std::string> mids;
        const Value& list = data["missions"];
        // The array check comes first, so data without a mission list gives an empty result.
        // Entries that hold no MissionVO are skipped, and a mission without a mid is listed as "".
        for (std::size_t i = 0; list.isArray() && i < list.size(); ++i)
            if (auto mission = list.at(i).recordAs<MissionVO>())
                mids.push_back(mission->mid.value_or(""));
        return mids;
    }

    bool tutorial = false;
    bool pad = true;
    // A start-up load's report, counted in startupReports.
    int startupReports = 0;
    // Counts calls and does not cap them, so a load that reported twice would show as 2. The
    // callback points at the fixture and must not outlive it.
    StartupDone report()
    {
        return StartupDone([this] { ++startupReports; });
    }
    std::shared_ptr<RecordingGarden> garden = std::make_shared<RecordingGarden>();
    std::shared_ptr<RecordingPopupPresenter> m_popups = std::make_shared<RecordingPopupPresenter>();
    std::vector<std::string> adsMade;
    std::vector<HOGManager::LocalNotificationRequest> reminders;
    std::vector<std::vector<std::string>> reports;
    std::vector<std::string> pages;
    std::vector<std::string> hiddenPopovers;
    std::shared_ptr<View> m_root;
    std::shared_ptr<ViewManager> m_views;

private:
    ProgramSettings::Snapshot m_settings;
    std::shared_ptr<ModelManager> m_models;
    std::shared_ptr<ActionManager> m_actions;
    std::unique_ptr<ShellSession> m_shell;
    // The coordinator's and the garden bar's sessions, ending with the test.
    std::optional<SceneSession> m_scenes;
    std::optional<GardenSession> m_gardenSession;
    std::optional<ServerSession> m_serverSession;
};

} // namespace tessaly::test
