/*
 * Prepares process-wide state for popup tests, records what the popups cause, and puts the
 * resource folders, bundle and console hook back at the end. The device settings come first
 * because the view layout depends on them, and the observers and console hook come last. Effects
 * land in plain vectors of strings, which a test compares after driving a popup. A test that
 * changes the device calls makeViews again, which swaps the view manager inside the same shell
 * session.
 */
#pragma once

#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "garden/hud/SetGardenInfoAction.h"
#include "quests/QuestRegistration.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/SharedNames.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "src/server/player/PlayerFixture.h"
#include "support/LoggedPanel.h"
#include "ui/ResourcePaths.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// The tutorial's popups over their real layouts and the demo content's pictures and forbidden
// words, on the player fixture's held gateway with the real garden-info action: a fresh view
// manager with its layers, the generic popup and the social popup recorded, every tutorial post
// and every garden-layer switch recorded, the console's debug lines kept.
class TutorialPopupFixture : public PlayerFixture {
protected:
    TutorialPopupFixture()
    {
        ProgramSettings::setIsPadDevice(true);
        ProgramSettings::setIsLowResolutionPhone(false);
        ProgramSettings::setLanguageFolder("zh_cn/");
        // Copied before the two folders are added, so the destructor can restore the whole list.
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
        m_previousBundle = Bundle::install(std::make_shared<Bundle>(TESSALY_BUNDLE_PICTURES_DIR, Value()));
        m_actions->registerAction<SetGardenInfoAction>(SetGardenInfoAction::kClassName);
        makeViews();
        auto& centre = NotificationCenter::defaultCenter();
        m_tutorialObserver = centre.observe("TutorialStepNotification", nullptr, [this](const Notification& n) {
            // Records "step,mode", so step 3 with mode 1 reads "3,1". Conversion to text would
            // hide whether the step was sent as a number or a string, so a string gets the suffix:
            // "3,1 (text)".
            tutorialPosts.push_back(stringValueOf(n.userInfo["TutorialStep"]) + ","
                + stringValueOf(n.userInfo["StepMode"]) + (n.userInfo["TutorialStep"].isString() ? " (text)" : ""));
        });
        // Both observers write to one vector, which keeps the order of switching off and on.
        m_inactivateObserver = centre.observe(ViewManager::kInactivateIsoLayer, nullptr,
            [this](const Notification&) { layerSwitches.push_back(ViewManager::kInactivateIsoLayer); });
        m_activateObserver = centre.observe(ViewManager::kActivateIsoLayer, nullptr,
            [this](const Notification&) { layerSwitches.push_back(ViewManager::kActivateIsoLayer); });
        // Keeps lines of every log level, and starts only here, so output from the setup above is
        // not recorded.
        m_previousCapture
            = ConsoleLog::setCaptureHook([this](LogLevel, const std::string& line) { consoleLines.push_back(line); });
    }
    ~TutorialPopupFixture() override
    {
        // The hook captures this fixture, so it goes first. The shell is released next, while the
        // bundle and folders its views were built with are still installed.
        ConsoleLog::setCaptureHook(m_previousCapture);
        m_shell.reset();
        Bundle::install(m_previousBundle);
        ResourcePaths::setFolders(m_folders);
    }

    // A view manager laid out for the device set now (the layers take the screen's width).
    void makeViews()
    {
        auto views = std::make_shared<ViewManager>();
        ViewManager::Hooks hooks;
        hooks.playSound = [this](const std::string& sound) { sounds.push_back(sound); };
        views->setHooks(std::move(hooks));
        // The name is captured by value because the factory runs after the loop variable is gone.
        for (const char* name : { GenericPopUp::kClassName, names::kSocialPopUp })
            views->registerPopupClass(name, [this, name] { return std::make_shared<LoggedPanel>(opened, name); });
        registerQuestPopups(*views, {});
        // The first call creates the session; later calls only replace its view manager.
        if (m_shell)
            m_shell->parts().viewManager = views;
        else
            m_shell = std::make_unique<ShellSession>(ShellSession::Parts { .viewManager = views });
        // The root is passed on by reference, so the fixture holds it for as long as the views
        // need it.
        m_root = std::make_shared<View>(Rect { 0, 0, ViewManager::screenWidthPoints(), 768 });
        views->setRootView(*m_root);
    }

    std::shared_ptr<ViewManager> views() { return ViewManager::sharedInstance(); }
    bool isOpen(const char* className) const { return ViewManager::sharedInstance()->isPopupVisible(className); }
    // Matches a whole line exactly, not a part of one.
    bool logged(const std::string& line) const
    {
        return std::find(consoleLines.begin(), consoleLines.end(), line) != consoleLines.end();
    }

    // Declared before the observer tokens, so these outlive them and no callback can write to a
    // destroyed vector.
    std::vector<std::string> opened, sounds, tutorialPosts, layerSwitches, consoleLines;

private:
    std::vector<std::filesystem::path> m_folders;
    std::shared_ptr<Bundle> m_previousBundle;
    std::unique_ptr<ShellSession> m_shell;
    std::shared_ptr<View> m_root;
    ObserverToken m_tutorialObserver, m_inactivateObserver, m_activateObserver;
    ConsoleLog::CaptureHook m_previousCapture;
};

} // namespace tessaly::test
