/*
 * Builds the surroundings in which a test can run the garden's top and bottom bars without a
 * server or a full application. The constructor nests a server session, a shell session and a
 * garden session over fresh models, and the destructor ends them in reverse before putting the
 * process-wide settings and picture folders back. Tests set the models through the helpers, drive
 * the bars through the shared-instance calls, move the manual clock, and read the results from the
 * bars, from the host's call log, from the opened popups and from the held actions.
 */
#pragma once

#include "foundation/NotificationCenter.h"
#include "garden/hud/GardenSession.h"
#include "garden/hud/IGardenBarsHost.h"
#include "garden/hud/ISOBottomHudController.h"
#include "garden/hud/ISOTopHudController.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MissionVO.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "support/HeldAction.h"
#include "support/LoggedPanel.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"
#include "ui/ResourcePaths.h"
#include "window/Application.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// The bars' outside ends, recorded.
class RecordingBarsHost : public IGardenBarsHost {
public:
    bool isTutorialMode() const override { return tutorial; }
    bool iPad() const override { return pad; }
    // The scale is logged with its first three characters and cut, not rounded: 0.5 gives "zoom
    // 0.5" and 1.25 gives "zoom 1.2".
    void zoom(float scale) override { calls.push_back("zoom " + std::to_string(scale).substr(0, 3)); }
    void playSound(const std::string& sound) override { calls.push_back("sound " + sound); }
    void launchBuldingPanel(int tab) override { calls.push_back("drawer " + std::to_string(tab)); }
    void startSelectPanel() override { calls.push_back("scenes"); }
    std::string deviceName() const override { return device; }
    std::vector<Building> placedBuildings() const override { return buildings; }
    int getMessagesCount() const override { return messages; }
    int gardenOwnershipState() const override { return ownership; }

    // These answers are read anew at each call, so a test may change them while the bars stand.
    // The pad answer is separate from the pad setting in ProgramSettings, which the fixture turns
    // on and a change here leaves alone.
    bool tutorial = false;
    bool pad = true;
    std::string device = "张三的设备";
    std::vector<Building> buildings;
    int messages = 0;
    int ownership = kOwnGarden;
    // One log for all the recorded calls, so a test can check their order across kinds.
    std::vector<std::string> calls;
};

// The bars over their real layouts and pictures, a fresh view manager on a root view, fresh
// models, a held garden-name call, and the recording host; both bars made anew for each test.
class HudFixture : public ManualClockFixture {
protected:
    static constexpr const char* kRecordedPopups[] = { "MonetizationView", "NeedMoreCrystalPopup",
        "NotEnoughEnergyPopUp", "MoreGamesViewController", "GardenNamePopup", "ShareAppPopUp" };

    HudFixture()
    {
        // The settings and the folders are each saved before their first change; a later snapshot
        // would carry this fixture's values into the following tests.
        m_settings = ProgramSettings::snapshot();
        ProgramSettings::setIsPadDevice(true);
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        m_serverSession.emplace(ServerSession::Parts { .models = m_models });
        auto rules = std::make_shared<GameRulesVO>();
        // Seconds per energy point, the interval the tests count with unless setInterval changes
        // it.
        rules->energyAutoRegainTime = 300;
        game()->setTheGameRules(rules);
        m_actions = std::make_shared<ActionManager>();
        // The garden-name action stays open until the test ends it, which lets a test see what the
        // bar does while the call is pending and after it fails.
        m_actions->registerAction(
            names::kSetGardenInfoAction, [] { return std::make_shared<HeldAction>(names::kSetGardenInfoAction); });
        m_serverSession->objects().actions = m_actions;
        // The list of started actions is static and outlives a test, so it is emptied here and
        // again at the end; otherwise counts would include an earlier test's calls.
        HeldAction::started().clear();

        m_views = std::make_shared<ViewManager>();
        // Each popup name makes a panel that writes to this fixture's list instead of the real
        // popup, so a test can tell what a button opened and with which data.
        for (const char* name : kRecordedPopups)
            m_views->registerPopupClass(name, [this, name] { return std::make_shared<LoggedPanel>(opened, name); });
        m_shell = std::make_unique<ShellSession>(ShellSession::Parts { .viewManager = m_views });
        m_root = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
        m_views->setRootView(*m_root);
        // The host was already made by its member initializer, so it can be handed over here.
        // Fixture and session share one object, and what a test changes on it reaches the bars.
        m_garden = std::make_unique<GardenSession>([&] {
            GardenSession::Parts parts;
            parts.views = m_views;
            parts.barsHost = host;
            return parts;
        }());
        Application::shared().cancelAllLocalNotifications();
        // Comes last because it goes through the garden session, which must exist by then.
        resetBars();
    }
    ~HudFixture() override
    {
        // The bars leave while the sessions they were made under still stand; after the garden
        // session's reset this call would dereference null.
        resetBars();
        HeldAction::started().clear();
        Application::shared().cancelAllLocalNotifications();
        m_garden.reset();
        m_shell.reset();
        m_serverSession.reset();
        ResourcePaths::setFolders(m_folders);
        ProgramSettings::restore(m_settings);
    }

    // The test's bars leave; the next ask makes new ones.
    void resetBars()
    {
        auto& bars = m_garden->bars();
        // Both bars are released under one hold of the lock, so no other holder of it finds one
        // gone and the other still there.
        std::lock_guard guard(bars.lock);
        GardenSession::release(bars.top);
        GardenSession::release(bars.bottom);
    }

    std::shared_ptr<GameModel> game() { return m_models->getModelAs<GameModel>(GameModel::kClassName); }
    std::shared_ptr<UserModel> user() { return m_models->getModelAs<UserModel>(UserModel::kClassName); }
    // Asks again at each call, so after resetBars it gives the new bar; a pointer kept from before
    // would still mean the old one.
    std::shared_ptr<ISOTopHudController> top() { return ISOTopHudController::sharedInstance(); }
    std::shared_ptr<ISOBottomHudController> bottom() { return ISOBottomHudController::getSharedInstance(); }

    // Writes the model outside an edit, so a standing bar is not told; tests follow with
    // updateISOTopHud or let a tick pass. The elapsed seconds are those already counted towards
    // the next point: 250 of an interval of 300 leaves 50.
    void setEnergy(int energy, int maximum, int elapsed = 0)
    {
        user()->setMaxEnergy(maximum);
        user()->setEnergy(energy);
        user()->setEnergyElapsedTime(elapsed);
    }
    // Changes the rules object the constructor installed; with 0 seconds no countdown starts.
    void setInterval(int seconds) { game()->gameRules->energyAutoRegainTime = seconds; }
    void setNextMission(int reputation, std::string name = "m_garden")
    {
        auto mission = std::make_shared<MissionVO>();
        mission->reputation = reputation;
        mission->name = std::move(name);
        game()->nextMissionToBeUnlocked = mission;
    }
    // Level rows: level i + 1 is reached at required[i].
    void setLevels(const std::vector<int>& required)
    {
        // Emptied first, so a second call replaces the table. With 0, 100 and 300, an experience
        // of 150 is level 2, a quarter of the way from 100 to 300.
        game()->levelDefinitionArray.clear();
        for (std::size_t i = 0; i < required.size(); ++i) {
            auto row = std::make_shared<LevelDefinitionVO>();
            row->level = Value::integer(static_cast<long long>(i + 1));
            row->required_xp = std::to_string(required[i]);
            game()->levelDefinitionArray.push_back(row);
        }
    }
    // Ticks of the energy timer until energy rises (0 when it did not within `limit`).
    int ticksUntilEnergyRises(int limit)
    {
        const int start = user()->energy();
        for (int tick = 1; tick <= limit; ++tick) {
            // One second at a time, so the count is exact. It stops at the first rise and leaves
            // the clock there, letting a second call measure the next point. An interval of 2 with
            // nothing elapsed gives 3: two ticks counted, and the third adds the point.
            advance(1.0);
            if (user()->energy() > start)
                return tick;
        }
        return 0;
    }
    // Looks the expected text up in the panel's own table, so tests need not repeat the wording;
    // the reputation texts are in another table, named by the second argument.
    static std::string text(int key, const std::string& panel = ISOTopHudController::kLayoutName)
    {
        return BasePanel::panelText(key, panel);
    }

    std::shared_ptr<RecordingBarsHost> host = std::make_shared<RecordingBarsHost>();
    // The recording panels write into this list, so it is declared before the view manager and is
    // destroyed after it.
    std::vector<std::string> opened;
    TempHome m_home;
    ProgramSettings::Snapshot m_settings;
    std::vector<std::filesystem::path> m_folders;
    std::shared_ptr<ModelManager> m_models;
    std::shared_ptr<ActionManager> m_actions;
    // The registry and the actions above, as the shared ones.
    std::optional<ServerSession> m_serverSession;
    std::shared_ptr<ViewManager> m_views;
    std::unique_ptr<ShellSession> m_shell;
    std::shared_ptr<View> m_root;
    // The test's session: its hosts, and the bars it makes.
    std::unique_ptr<GardenSession> m_garden;
};

} // namespace tessaly::test
