/*
 * Builds the world a scene play runs in, with the slow or outward parts under the test's control.
 * Server actions are registered as held ones that the test ends itself, item texts wait for a
 * delivery, and sounds, music and play modes go into lists. A test calls playToStart(), or
 * startHOGScene() and then deliver() for each part in an order of its own, and reads the
 * recordings. Device settings, resource folders and sessions are shared state, so the constructor
 * saves or replaces them and the destructor undoes that.
 */
#pragma once

#include "SceneTestSupport.h"
#include "foundation/NotificationCenter.h"
#include "hog/HogRegistration.h"
#include "hog/play/ScenePlayMode.h"
#include "hog/play/TakeItEasyPopup.h"
#include "hog/scene/HOGLoadSceneAssetAction.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/MovieClipHandle.h"
#include "hog/scene/SceneItemsVO.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneScrollView.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "server/ServerSession.h"
#include "server/actionInterface/Action.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelRegistration.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManagerDelegate.h"
#include "server/vo/GameRulesVO.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "support/HeldAction.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"
#include "ui/ResourcePaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// A play mode that records what the coordinator asks of it.
class RecordingPlayMode : public ScenePlayMode {
public:
    explicit RecordingPlayMode(int mode)
        : mode(mode)
    {
    }
    void initializeView() override { calls.push_back("initializeView"); }
    void updateBottomHud() override { calls.push_back("updateBottomHud"); }
    void populateHiddenObjects() override { calls.push_back("populateHiddenObjects"); }
    void objectFoundInstance(const std::string&, const std::shared_ptr<MovieClip>& clip, int x, int y) override
    {
        // A null or unnamed clip leaves its name empty: it gives "found  3,4" with two spaces,
        // where a clip named "cup" gives "found cup 3,4".
        calls.push_back("found " + (clip ? clip->_name().value_or("") : std::string()) + " " + std::to_string(x) + ","
            + std::to_string(y));
    }
    void showSceneComplete(const Value&) override { calls.push_back("showSceneComplete"); }
    // The number the coordinator asked the factory for; nothing here acts on it.
    int mode;
    std::vector<std::string> calls;
};

class RecordingAd : public IInterstitialAd {
public:
    void preCacheInterstitial() override { ++preCached; }
    void showInterstitial() override { ++shown; }
    int preCached = 0;
    int shown = 0;
};

// The scene play's world with its outside ends recorded: a fresh view manager on a root view, the
// models, held actions, the layouts and pictures, and fresh singletons of the play.
class ScenePlayFixture : public ManualClockFixture {
protected:
    // Each name gets a HeldAction in place of the real action; held() and deliver() look them up
    // by these same strings.
    static constexpr const char* kHeldNames[]
        = { "HOGLoadSceneDataAction", "HOGLoadSceneAssetAction", "HOGStartSceneAction", "GetMissionScoreAction",
              "AbortSceneAction", "SceneProgressAction", "SceneProgressBlitzAction" };

    explicit ScenePlayFixture(bool pad = true)
    {
        // Taken before the device flag changes, as the destructor restores this copy; the folders
        // below are saved before the two additions for the same reason.
        m_settings = ProgramSettings::snapshot();
        ProgramSettings::setIsPadDevice(pad);
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        registerSceneModels(*m_models);
        m_serverSession.emplace(ServerSession::Parts { .models = m_models });
        game()->setTheGameRules(std::make_shared<GameRulesVO>());
        m_actions = std::make_shared<ActionManager>();
        for (const char* name : kHeldNames)
            m_actions->registerAction(name, [name] { return std::make_shared<HeldAction>(name); });
        m_serverSession->objects().actions = m_actions;
        // The list of started actions is static, so what an earlier test left there would
        // otherwise be found by held().
        HeldAction::started().clear();

        m_views = std::make_shared<ViewManager>();
        ViewManager::Hooks hooks;
        hooks.playSound = [this](const std::string& sound) { sounds.push_back(sound); };
        m_views->setHooks(hooks);
        m_views->registerPopupClass(GenericPopUp::kClassName, [] { return std::make_shared<GenericPopUp>(); });
        registerHogPopups(*m_views);
        m_shell = std::make_unique<ShellSession>(ShellSession::Parts { .viewManager = m_views });
        m_root = std::make_shared<View>(Rect { { 0, 0 }, { ViewManager::screenWidthPoints(), 768 } });
        m_views->setRootView(*m_root);

        // The coordinator lives in the scene session, so the session opens before the
        // collaborators are set. A test that calls resetSingletons() itself gets a new coordinator
        // and must hand it collaborators again.
        resetSingletons();
        manager()->setCollaborators(collaborators());
    }
    ~ScenePlayFixture() override
    {
        // The scene session goes first: the coordinator holds lambdas that use this fixture and
        // its views, and the shell and server session must outlast it.
        m_scenes.reset();
        HeldAction::started().clear();
        m_shell.reset();
        m_serverSession.reset();
        ResourcePaths::setFolders(m_folders);
        ProgramSettings::restore(m_settings);
    }

    // The test's scene session ends (the coordinator, the bars and the scene with it) and a fresh
    // one opens.
    void resetSingletons()
    {
        m_scenes.reset();
        m_scenes.emplace(SceneSession::Parts {});
    }

    HOGManager::Collaborators collaborators()
    {
        HOGManager::Collaborators c;
        c.views = m_views;
        // Each mode made is kept in modes as well, so a test can read its calls after the
        // coordinator has let it go; modes.back() is the latest.
        c.makePlayMode = [this](int mode, std::weak_ptr<ViewManager>) {
            auto made = std::make_shared<RecordingPlayMode>(mode);
            modes.push_back(made);
            return made;
        };
        // Read at each call, so a test may change tutorial after the collaborators are set.
        c.isTutorialMode = [this] { return tutorial; };
        c.rootView = [this] { return m_root; };
        // Nothing is loaded here. The scene name and the delegate are kept, and deliver("texts")
        // tells the delegate later.
        c.downloadItemTexts = [this](const std::string& scene, std::weak_ptr<UITextManagerDelegate> delegate) {
            textsAskedFor.push_back(scene);
            textDelegate = delegate;
        };
        c.activeFriendUserId = [] { return std::optional<std::string>("20077"); };
        c.hideBlitzExclamation = [this] { ++blitzMarksHidden; };
        c.showGardenBars = [this] { ++gardenBarsShown; };
        // Three kinds of music call share one list, so their order relative to each other is kept:
        // "muted", then "track x", then "stream y".
        c.setMusicMuted = [this](bool muted) { music.push_back(muted ? "muted" : "unmuted"); };
        c.playMusicTrack = [this](const std::string& track) { music.push_back("track " + track); };
        c.streamMusic = [this](const std::string& path) { music.push_back("stream " + path); };
        return c;
    }

    std::shared_ptr<HOGManager> manager() { return HOGManager::sharedInstance(); }
    std::shared_ptr<GameModel> game() { return m_models->getModelAs<GameModel>(GameModel::kClassName); }
    std::shared_ptr<SceneModel> sceneModel() { return m_models->getModelAs<SceneModel>(SceneModel::kClassName); }

    // The names of the held actions started so far.
    static std::vector<std::string> startedNames()
    {
        // Ended actions are included, unlike in held().
        std::vector<std::string> names;
        for (const auto& action : HeldAction::started())
            names.push_back(action->name);
        return names;
    }
    // The first held action of that name still running, or none.
    static std::shared_ptr<HeldAction> held(const std::string& name)
    {
        // Starting order decides: if one name was started twice, the second is returned only once
        // the first has ended.
        for (const auto& action : HeldAction::started())
            if (action->name == name && !action->hasEnded())
                return action;
        return nullptr;
    }

    // A scene record of that mode with the items of "fx_scene".
    void loadSceneRecord(int mode, int sid = 901)
    {
        auto record = std::make_shared<SceneItemsVO>();
        record->sceneId = sid;
        record->gameMode = mode;
        // Seven items in a fixed order that tests rely on: index 3 is lamp_4, which one test
        // replaces by a dummy.
        for (const char* name : { "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "fan_6", "junk_7" }) {
            auto item = std::make_shared<ItemVO>();
            item->name = name;
            item->objectName = ItemVO::getObjectNameFromItemVOName(name);
            record->items.push_back(item);
        }
        sceneModel()->loadScene(*record);
        sceneModel()->setSceneItemsVO(record);
    }

    // The art load's result for a fixture scene ("fx_scene" unless told).
    Value fixtureArt(std::string_view scene = content::FixtureScenes::kScene)
    {
        // The tree is stored in m_tree before it is wrapped, so the clips a test finds there are
        // the ones handed over as art. A second call replaces it.
        m_tree = readFixture(scene);
        Value art = Value::dictionary();
        art.set(HOGLoadSceneAssetAction::kRootKey, MovieClipHandle::wrap(m_tree.root));
        std::vector<Value> touchable;
        for (const auto& clip : m_tree.touchable)
            touchable.push_back(MovieClipHandle::wrap(clip));
        art.set(HOGLoadSceneAssetAction::kTouchableKey, Value::array(std::move(touchable)));
        return art;
    }

    static Value sceneRequest()
    {
        return Value::dictionary({ { "sceneName", "fx_scene" }, { "mid", "9001" }, { "sceneURL", "" } });
    }

    // The four parts of a play, each delivered by name: "data", "art", "texts", "ack".
    void deliver(const std::string& part, int mode = 1)
    {
        // The model is filled before the action succeeds, so whoever reacts to the success finds
        // the record there. The mode matters to this part alone. "data", "art" and "ack" need
        // their action started and still running, as held() returns null otherwise.
        if (part == "data") {
            loadSceneRecord(mode);
            held("HOGLoadSceneDataAction")->success(Value());
        } else if (part == "art") {
            held("HOGLoadSceneAssetAction")->success(fixtureArt());
        } else if (part == "texts") {
            // If the delegate is gone or no texts were asked for, this does nothing.
            if (auto delegate = textDelegate.lock())
                delegate->isXmlLoaded();
        } else if (part == "ack") {
            held("HOGStartSceneAction")->success(Value::dictionary({ { "status", true } }));
        }
    }

    // Starts a normal play and brings in all four parts.
    void playToStart(int mode = 1)
    {
        // The start must come first: the four parts answer what it sets going.
        manager()->startHOGScene(sceneRequest());
        for (const char* part : { "data", "art", "texts", "ack" })
            deliver(part, mode);
    }

    bool tutorial = false;
    std::vector<std::string> sounds;
    std::vector<std::string> music;
    std::vector<std::string> textsAskedFor;
    std::weak_ptr<UITextManagerDelegate> textDelegate;
    std::vector<std::shared_ptr<RecordingPlayMode>> modes;
    int blitzMarksHidden = 0;
    int gardenBarsShown = 0;
    SceneTree m_tree;
    std::shared_ptr<View> m_root;
    std::shared_ptr<ViewManager> m_views;
    std::shared_ptr<ModelManager> m_models;
    std::shared_ptr<ActionManager> m_actions;
    // The registry and the actions above, and what a derived fixture adds, as the shared ones.
    std::optional<ServerSession> m_serverSession;

private:
    TempHome m_home;
    ProgramSettings::Snapshot m_settings;
    std::vector<std::filesystem::path> m_folders;
    std::unique_ptr<ShellSession> m_shell;
    // The coordinator's session, ending with the test.
    std::optional<SceneSession> m_scenes;
};

} // namespace tessaly::test
