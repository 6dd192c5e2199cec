/*
 * Gives popup tests a live view manager without a running game. SetUp saves the process-wide
 * settings, resource folders and exit hook, replaces them with test values and joins the manager
 * to a window; TearDown puts them back. Tests open popups by name, then read what happened from
 * the recorded sounds, pages and exits and from the static records the probe panels share.
 */
#pragma once

#include "app/AppRegistration.h"
#include "server/Backend/ProcessExit.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/BasePanel.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "support/ScopedManualRunLoop.h"
#include "ui/ResourcePaths.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// A panel that counts its lives and remembers its data, registered under any name.
class ProbePanel : public BasePanel {
public:
    // Counts over the whole process. SetUp clears made but not this, so a probe that outlives its
    // test would upset the counts of later ones.
    static inline int alive = 0;
    static inline std::vector<std::string> made;

    ProbePanel() { ++alive; }
    ~ProbePanel() override { --alive; }
    bool initWithDict(const Value& d) override
    {
        data = d;
        made.push_back(className());
        setView(std::make_shared<View>(Rect { 0, 0, 100, 100 }));
        // Returning false makes the manager drop the panel, though its name is in made by then.
        // Data without keys, such as an empty Value, is accepted.
        return !d.isKeyed() || !d["refuse"].asBool();
    }
    bool init() override
    {
        made.push_back(className());
        setView(std::make_shared<View>(Rect { 0, 0, 100, 100 }));
        return true;
    }
    Value data;
};

// A fresh view manager on a 1024 x 768 window with the game's popups and the probes registered,
// the layouts found in the source tree, exits recorded instead of made, sounds and page views
// recorded.
class PopupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings = ProgramSettings::snapshot();
        ProgramSettings::setIsPadDevice(true);
        ProgramSettings::setIsLowResolutionPhone(false);
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_TEST_RESOURCES_DIR);
        manager = std::make_shared<ViewManager>();
        registerAppPopups(*manager);
        for (const char* name : { "ProbeA", "ProbeB", "ProbeC", "SocialPopUp" })
            manager->registerPopupClass(name, [] { return std::make_shared<ProbePanel>(); });
        ViewManager::Hooks hooks;
        hooks.playSound = [this](const std::string& sound) { sounds.push_back(sound); };
        hooks.trackPageview = [this](const std::string& page) { pages.push_back(page); };
        manager->setHooks(hooks);
        // From here ViewManager::sharedInstance() answers with this manager, which code that takes
        // no manager argument depends on.
        m_shell = std::make_unique<ShellSession>(ShellSession::Parts { .viewManager = manager });
        window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
        manager->setRootView(*window);
        m_previousExit = ProcessExit::setHook([this](int status) { exits.push_back(status); });
        GenericPopUp::resetExitOnDismiss();
        ProbePanel::made.clear();
    }

    void TearDown() override
    {
        ProcessExit::setHook(m_previousExit);
        GenericPopUp::resetExitOnDismiss();
        window.reset();
        m_shell.reset();
        manager.reset();
        // Pumped after the window, session and manager are let go but before the folders and
        // settings go back, so work still waiting on the loop runs under the test's own settings.
        loop.loop().pump();
        ResourcePaths::setFolders(m_folders);
        ProgramSettings::restore(m_settings);
    }

    std::shared_ptr<GenericPopUp> generic() const
    {
        return std::dynamic_pointer_cast<GenericPopUp>(manager->getPopupIfOpen(GenericPopUp::kClassName));
    }

    ScopedManualRunLoop loop;
    std::shared_ptr<ViewManager> manager;
    std::shared_ptr<Window> window;
    std::vector<std::string> sounds, pages;
    std::vector<int> exits;

private:
    ProgramSettings::Snapshot m_settings;
    std::vector<std::filesystem::path> m_folders;
    std::unique_ptr<ShellSession> m_shell;
    ProcessExit::Hook m_previousExit;
};

} // namespace tessaly::test
