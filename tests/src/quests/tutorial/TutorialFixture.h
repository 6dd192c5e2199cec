/*
 * Builds the surroundings a tutorial step needs and turns what the tutorial does to the game into
 * plain lists a test can compare. A test posts a step through the notification center; the
 * tutorial manager then calls the host the fixture gave it or opens popups by name, and the test
 * reads the host's lists, the popup log or the held server calls. The view manager is made first,
 * then the shell session, then the quest session, and teardown releases them in the opposite
 * order. Settings and resource folders are shared between tests, so they are saved before the
 * first change and put back last.
 */
#pragma once

// The tutorial's step machine over a real view manager on a window of the device's width: the
// player fixture's held gateway (the stage saves are read from it), the tutorial's texts from a
// small file, the demo content's bundle pictures, recorded stand-ins for the popups the steps open
// and a recording host for the main view controller, the camera and analytics.

#include "AssetManager/RecordingResourceStream.h"
#include "foundation/StringUtils.h"
#include "quests/ITutorialHost.h"
#include "quests/QuestRegistration.h"
#include "quests/QuestSession.h"
#include "quests/TutorialConversationController.h"
#include "quests/TutorialManager.h"
#include "quests/TutorialViewController.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "src/server/player/PlayerFixture.h"
#include "ui/ResourcePaths.h"
#include "ui/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::test {

// What the tutorial asked of the game.
class RecordingTutorialHost : public ITutorialHost {
public:
    bool isTutorialMode() const override { return tutorialMode; }
    void setIsTutorialMode(bool on) override
    {
        tutorialMode = on;
        calls.push_back(on ? "tutorialMode on" : "tutorialMode off");
    }
    void startGameplayLoop() override
    {
        // The interval in the entry is worked out here from the mode flag, so the order of calls
        // shows: turning the mode off first records "gameplayLoop 1.0", starting the loop first
        // records "gameplayLoop 0.2".
        calls.push_back(std::string("gameplayLoop ") + (tutorialMode ? "0.2" : "1.0"));
    }
    void setRefreashQuestLater(bool on) override { calls.push_back(on ? "refreshLater on" : "refreshLater off"); }
    void panCamera(int dx, int dy) override { pans.emplace_back(dx, dy); }
    void setZoom(float value) override
    {
        zoomFactor = value;
        // Keeps three characters and cuts rather than rounds: 1.0 gives "1.000000" and is logged
        // as "zoom 1.0", while 1.39 would read "zoom 1.3".
        calls.push_back("zoom " + std::to_string(value).substr(0, 3));
    }
    float zoom() const override { return zoomFactor; }
    void refreshTapToFinishPopovers() override { calls.push_back("tapToFinish"); }
    std::optional<Rect> tutorialBuildingFrame() const override { return buildingFrame; }
    std::optional<Rect> tutorialPreviewFrame() const override { return previewFrame; }
    void refreashQuests() override { calls.push_back("refreshQuests"); }
    void hideHOGScene() override { calls.push_back("hideHOGScene"); }
    void reportTutorialStep(int step) override { reported.push_back(step); }
    void trackPageview(const std::string& name) override
    {
        // The name is stored before the hook runs, so a hook that looks at the list already finds
        // the current page view in it.
        pageViews.push_back(name);
        if (onPageview)
            onPageview(name);
    }

    bool tutorialMode = true;
    // Both frames start empty, meaning there is nothing to point at, until a test fills them in.
    std::optional<Rect> buildingFrame;
    std::optional<Rect> previewFrame;
    float zoomFactor = 1.0f;
    // One list for several kinds of call, so a test can check their order against each other.
    // Pans, reported steps and page views have lists of their own, and their order relative to
    // these entries is not kept.
    std::vector<std::string> calls;
    std::vector<std::pair<int, int>> pans;
    std::vector<int> reported;
    std::vector<std::string> pageViews;
    std::function<void(const std::string&)> onPageview;
};

// A popup the steps open by name: its name and data go into a shared list.
class RecordedTutorialPanel : public BasePanel {
public:
    // The log is held by reference and must outlive the panel.
    RecordedTutorialPanel(std::vector<std::pair<std::string, Value>>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    bool initWithDict(const Value& data) override
    {
        m_log.emplace_back(m_name, data);
        return true;
    }
    bool init() override
    {
        // Opening without data logs a null Value, so the entry still appears under the panel's
        // name.
        m_log.emplace_back(m_name, Value());
        return true;
    }

private:
    std::vector<std::pair<std::string, Value>>& m_log;
    std::string m_name;
};

class TutorialFixture : public PlayerFixture {
protected:
    explicit TutorialFixture(bool pad = true)
    {
        // The snapshot has to come before the setters below, or the destructor would restore the
        // test's values instead of the earlier ones.
        m_settings = ProgramSettings::snapshot();
        ProgramSettings::setIsPadDevice(pad);
        ProgramSettings::setIsLowResolutionPhone(false);
        ProgramSettings::setLanguageFolder("zh_cn/");
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        m_serverSession->objects().modelServices = ModelServices { stream, nullptr, nullptr };
        m_serverSession->objects().texts = std::make_shared<UITextManager>();
        UITextManager::existing()->initialize();
        deliverTexts("text_manager_tutorial.xml", kTutorialTexts);
        deliverTexts("text_manager_panel.xml", kPanelTexts);
        deliverTexts("text_manager_ui.xml", kUiTexts);
        registerQuestActions(*m_actions);

        views = std::make_shared<ViewManager>();
        // The factory keeps a copy of the pointer, not of the text. That holds after the loop
        // because the names are string literals, which live as long as the program.
        for (const char* name :
            { "WelcomePopUp", "QuestReminderPopUp", "QuestRewardPopUp", "AddMoreNeighborPopUp", "GardenNamePopUp" })
            views->registerPopupClass(
                name, [this, name] { return std::make_shared<RecordedTutorialPanel>(popups, name); });
        m_shell = std::make_unique<ShellSession>(ShellSession::Parts { .viewManager = views });
        m_quests = std::make_unique<QuestSession>(QuestSession::Parts { .views = views });
        // A pad window is 1024 points wide and a phone window 1152; both are 768 high.
        window = std::make_shared<Window>(Rect { 0, 0, pad ? 1024.0 : 1152.0, 768 });
        views->setRootView(*window);

        // Needs the quest session made above, since it reads that session's objects. The host
        // already exists here, because member initializers run before the constructor's body.
        resetTutorial();
        player()->setUserId("u62");
        player()->setIngameCash(500);
    }

    ~TutorialFixture() override
    {
        // Runs while the quest session still exists, as it reaches through it. The popup log is a
        // member and so outlives this whole body, which keeps the panels' reference to it valid
        // while the view manager goes.
        resetTutorial();
        m_quests.reset();
        window.reset();
        m_shell.reset();
        views.reset();
        loop().pump();
        m_serverSession->objects().texts.reset();
        ResourcePaths::setFolders(m_folders);
        ProgramSettings::restore(m_settings);
    }

    // Releases the manager, bubble and overlay, then hands the host to the shared manager again,
    // so a test can call this midway to start afresh and still record into the same lists.
    void resetTutorial()
    {
        auto& objects = m_quests->objects();
        QuestSession::release(objects.tutorial);
        QuestSession::release(objects.tutorialBubble);
        QuestSession::release(objects.tutorialOverlay);
        if (host)
            TutorialManager::sharedInstance()->setHost(host);
    }

    void deliverTexts(const std::string& file, const char* body)
    {
        // Adds the declaration and root element, so the text constants hold only the inner
        // elements. The path repeats the language folder set in the constructor:
        // "text_manager_ui.xml" is delivered as "xml/zh_cn/text_manager_ui.xml".
        const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>") + body + "</root>";
        stream->deliver("xml/zh_cn/" + file, { xml.begin(), xml.end() });
    }

    static std::shared_ptr<TutorialManager> manager() { return TutorialManager::sharedInstance(); }

    static void post(const Value& step, const Value& mode)
    {
        NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, step }, { names::kStepModeKey, mode } }));
    }

    // The stages of the held "user.updateTutorialStage" calls, in order, each as "uid:stage".
    std::vector<std::string> stageCalls()
    {
        // With the user id set in the constructor, a save of stage 13 reads "u62:13". Other held
        // commands are skipped.
        std::vector<std::string> list;
        for (const auto& call : m_net->heldCalls())
            if (call->command() == "user.updateTutorialStage")
                list.push_back(call->arguments().at(0).asString() + ":" + call->arguments().at(1).asString());
        return list;
    }

    static bool bubbleUp()
    {
        // Asks for the instance only if one was made, so the check does not create a bubble
        // itself. A bubble that exists but is not attached to a parent view counts as down.
        auto bubble = TutorialConversationController::getInstanceIfMade();
        return bubble && bubble->isViewLoaded() && bubble->view()->superview();
    }
    static bool overlayUp()
    {
        auto overlay = TutorialViewController::getInstanceIfMade();
        return overlay && overlay->superview();
    }

    static constexpr const char* kTutorialTexts
        = "<TutorialStep_2_AlisterWelcome><title>欢迎</title><desc>欢迎来到花园</desc></TutorialStep_2_AlisterWelcome>"
          "<TutorialStep_7_SceneSelectArrow><title>选择场景</title></TutorialStep_7_SceneSelectArrow>"
          "<TutorialStep_18_Quest1><qTitle>第一件文物</qTitle><action1Text>购买</action1Text>"
          "<action2Text>声望</action2Text></TutorialStep_18_Quest1>";
    static constexpr const char* kPanelTexts
        = "<TutorialConversationController><a3>继续</a3></TutorialConversationController>";
    static constexpr const char* kUiTexts = "<GetMoreNeighborPopup><title>邀请邻居</title><desc>邻居越多越好</desc>"
                                            "</GetMoreNeighborPopup>";

    std::shared_ptr<RecordingResourceStream> stream = std::make_shared<RecordingResourceStream>();
    std::shared_ptr<RecordingTutorialHost> host = std::make_shared<RecordingTutorialHost>();
    std::shared_ptr<ViewManager> views;
    std::shared_ptr<Window> window;
    // Entries stand in the order the popups were initialized, each with the registered name and
    // the data it was given.
    std::vector<std::pair<std::string, Value>> popups;

private:
    ProgramSettings::Snapshot m_settings;
    std::vector<std::filesystem::path> m_folders;
    std::unique_ptr<ShellSession> m_shell;
    // The tutorial's session: its manager, bubble and overlay draw on the fixture's view manager.
    std::unique_ptr<QuestSession> m_quests;
};

} // namespace tessaly::test
