/*
 * Gives quest popup tests a small client: view manager, models, sessions and a quest popup host
 * that records what reaches it. The constructor saves the global settings, resource folders and
 * bundle, sets its own, then builds models, server session and views in that order; the destructor
 * ends the sessions and puts the globals back. What the code under test does comes back as entries
 * in public lists on the host and protected ones on the fixture, which tests read and clear. A
 * test that changes the device calls makeViews again, which replaces the view manager and the
 * quest session but keeps the models, host and main view controller.
 */
#pragma once

#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "quests/CharacterConversationController.h"
#include "quests/IQuestPopupHost.h"
#include "quests/QuestObject.h"
#include "quests/QuestRegistration.h"
#include "quests/QuestRewardVO.h"
#include "quests/QuestSession.h"
#include "server/ProgramRegion.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "shell/IMainViewController.h"
#include "shell/SharedNames.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "support/LoggedPanel.h"
#include "support/ManualClockFixture.h"
#include "ui/ResourcePaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// The quest popups' way out, recorded.
class RecordingQuestPopupHost : public IQuestPopupHost {
public:
    std::string decideWhichUrl(const std::string& key) const override { return "http://cdn.example/" + key; }
    bool isSocialLoggedIn() override { return loggedIn; }
    std::vector<Value> findBoards() override { return boards; }
    void postToBoard(const Post& post) override { posts.push_back(post); }
    void showPostPreview(const Post& post, const std::string& linkTitle) override
    {
        // Both lists grow together, so a preview and its title share an index.
        previews.push_back(post);
        previewTitles.push_back(linkTitle);
    }
    // Keeps the shared pointer itself, so a test can check that the very same mission object
    // arrived.
    void gotoBlitzSceneForMission(const std::shared_ptr<MissionVO>& mission) override { blitzes.push_back(mission); }

    bool loggedIn = false;
    std::vector<Value> boards { Value("wall-1"), Value("wall-2") };
    std::vector<Post> posts, previews;
    std::vector<std::string> previewTitles;
    std::vector<std::shared_ptr<MissionVO>> blitzes;
};

// A main view controller that reports its view as loaded from the start. Tests switch tutorial
// mode through the public flag.
class QuestPopupMain : public IMainViewController {
public:
    bool isTutorialMode() const override { return tutorial; }
    bool isViewLoaded() const override { return true; }
    std::shared_ptr<View> view() override { return m_view; }
    bool tutorial = false;

private:
    std::shared_ptr<View> m_view = std::make_shared<View>(Rect(0, 0, 1024, 768));
};

// The quest popups and the dialogue over their real layouts and the demo content's pictures: a
// fresh view manager with its layers, fresh models, a recording host, recorded sounds, tutorial
// posts and the popups they open.
class QuestPopupFixture : public ManualClockFixture {
protected:
    // Popup names that makeViews registers with a logging panel, so opening one adds to the opened
    // list and builds no real popup.
    static constexpr const char* kRecordedPopups[]
        = { "NewScenePopUp", "NotEnoughEnergyPopUp", names::kSocialPopUp, "SocialPostPreviewPopup" };

    QuestPopupFixture()
    {
        // Taken before the setters below, since the destructor restores exactly this state.
        m_settings = ProgramSettings::snapshot();
        ProgramSettings::setIsPadDevice(true);
        ProgramSettings::setIsLowResolutionPhone(false);
        ProgramSettings::setLanguageFolder("zh_tw/");
        // A copy made before the two folders are added, so that setting it back removes them
        // again.
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        // install hands back the bundle it replaces, which is kept for the destructor.
        m_previousBundle = Bundle::install(std::make_shared<Bundle>(TESSALY_BUNDLE_PICTURES_DIR, Value()));
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        // Built only now because it takes the model manager, whose models are registered on the
        // line above.
        m_serverSession.emplace(ServerSession::Parts { .models = m_models });
        makeViews();
        // Must follow makeViews, which creates the shell on its first call; before that m_shell is
        // null.
        m_shell->parts().mainViewController = main;
        m_tutorialObserver = NotificationCenter::defaultCenter().observe(
            "TutorialStepNotification", nullptr, [this](const Notification& n) {
                // Each post becomes "step,mode": a TutorialStep of 3 with a StepMode of 1 is
                // recorded as "3,1".
                tutorialPosts.push_back(std::to_string(longLongValueOf(n.userInfo["TutorialStep"])) + ","
                    + std::to_string(longLongValueOf(n.userInfo["StepMode"])));
            });
    }
    ~QuestPopupFixture() override
    {
        // The quest session goes first, then the shell and the server session, the reverse of how
        // they were made. All three end while the test's bundle, folders and settings are still in
        // place.
        m_quests.reset();
        m_shell.reset();
        m_serverSession.reset();
        Bundle::install(m_previousBundle);
        ResourcePaths::setFolders(m_folders);
        ProgramSettings::restore(m_settings);
    }

    // A view manager laid out for the device set now (the layers take the screen's width).
    void makeViews()
    {
        auto views = std::make_shared<ViewManager>();
        ViewManager::Hooks hooks;
        hooks.playSound = [this](const std::string& sound) { sounds.push_back(sound); };
        // This hook only raises a counter, so such an offer leaves nothing in the opened list.
        hooks.showEnergyPopupFromHogToISO = [this] { energyOffers++; };
        views->setHooks(std::move(hooks));
        for (const char* name : kRecordedPopups)
            views->registerPopupClass(name, [this, name] { return std::make_shared<LoggedPanel>(opened, name); });
        if (m_shell)
            m_shell->parts().viewManager = views;
        else
            m_shell = std::make_unique<ShellSession>(ShellSession::Parts { .viewManager = views });
        // The popups' session anew on this view manager: the dialogue they open draws on it, and
        // the popups reach its quests, its host and the recording main view controller.
        m_quests.reset();
        // The old session is reset beforehand because a plain assignment would build the new one
        // while the old one was still alive.
        m_quests = std::make_unique<QuestSession>(QuestSession::Parts { .views = views, .popupHost = host });
        // Comes after the session is made, because links() reads the managers out of it.
        registerQuestPopups(*views, links());
        // The width is asked for at this moment, so the device must be set before makeViews is
        // called. The fixture holds the root view, as setRootView is handed only a reference.
        m_root = std::make_shared<View>(Rect { 0, 0, ViewManager::screenWidthPoints(), 768 });
        views->setRootView(*m_root);
    }

    QuestPopupLinks links() const
    {
        return { .quests = m_quests->questManager(), .hud = m_quests->questUIManager(), .host = host, .main = main };
    }

    std::shared_ptr<GameModel> game() { return m_models->getModelAs<GameModel>(GameModel::kClassName); }
    std::shared_ptr<UserModel> user() { return m_models->getModelAs<UserModel>(UserModel::kClassName); }
    // Ask again after makeViews: a pointer taken earlier still refers to the previous view
    // manager.
    std::shared_ptr<ViewManager> views() { return ViewManager::sharedInstance(); }

    static std::shared_ptr<QuestRewardVO> reward(
        std::string qrid, std::string type, std::string value, Value definition = Value())
    {
        auto r = std::make_shared<QuestRewardVO>();
        r->qrid = std::move(qrid);
        r->reward_type = std::move(type);
        r->reward_value = std::move(value);
        r->reward_definition = std::move(definition);
        return r;
    }
    static std::shared_ptr<QuestObject> quest(
        std::string name, std::vector<std::shared_ptr<QuestRewardVO>> rewards, std::string title = "茶館的秘密")
    {
        auto q = std::make_shared<QuestObject>();
        // Fixed, so two quests made here share an id and differ only by what the caller passes.
        q->questId = "7";
        q->questName = std::move(name);
        q->title = std::move(title);
        // Rewards are keyed by qrid, and one without it goes under the empty key. A repeated id
        // keeps the later reward: ids "1", "2", "1" leave two entries, with the third reward under
        // "1". The pointers must not be null.
        for (auto& r : rewards)
            q->rewardsDictionary[r->qrid.value_or("")] = r;
        return q;
    }

    // Initialised before the constructor body runs, so makeViews can already pass the host and
    // main on.
    std::shared_ptr<RecordingQuestPopupHost> host = std::make_shared<RecordingQuestPopupHost>();
    std::shared_ptr<QuestPopupMain> main = std::make_shared<QuestPopupMain>();
    std::vector<std::string> opened, sounds, tutorialPosts;
    int energyOffers = 0;

    // The reference is good only until the next makeViews, which destroys this session and makes
    // another.
    QuestSession& questSession() { return *m_quests; }

private:
    ProgramSettings::Snapshot m_settings;
    std::vector<std::filesystem::path> m_folders;
    std::shared_ptr<Bundle> m_previousBundle;
    std::shared_ptr<ModelManager> m_models;
    // Optional because it can be built only inside the constructor body, and so that the
    // destructor can end it at a chosen point.
    std::optional<ServerSession> m_serverSession;
    std::unique_ptr<ShellSession> m_shell;
    std::shared_ptr<View> m_root;
    // The popups' session: their host, and the dialogue they open, end with the test.
    std::unique_ptr<QuestSession> m_quests;
    // Declared last and so destroyed first among the members, ahead of the tutorialPosts list its
    // callback writes to.
    ObserverToken m_tutorialObserver;
};

} // namespace tessaly::test
