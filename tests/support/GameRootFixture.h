#pragma once

// The whole client as the executable joins it (GameRoot) on a headless window and the manual
// clock, against the local server. Header only: the test programs that use it link the game.

#include "app/GameRoot.h"
#include "app/GameViewController.h"
#include "foundation/NotificationCenter.h"
#include "garden/world/IsoManager.h"
#include "isoEngine/World.h"
#include "server/Backend/ProcessExit.h"
#include "server/Logger/TraceLog.h"
#include "store/PaymentTransactionObserver.h"
#include "support/ConsoleCapture.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

class GameRootFixture : public DevServerFixture {
protected:
    void SetUp() override
    {
        DevServerFixture::SetUp();
        TraceLogInit(kTraceInfo, false, nullptr, 50, 3);
        m_previousHook = ProcessExit::setHook([this](int status) { exits.push_back(status); });
        Screen::main().configure({ 1024, 768 }, 1);
        m_window = std::make_shared<Window>(Screen::main().bounds());
    }
    void TearDown() override
    {
        endGame();
        ProcessExit::setHook(m_previousHook);
        DevServerFixture::TearDown();
    }

    // Prepares and launches the game; `readyPosts` counts its "system_ready".
    void launch(bool withGL, ScreenKind device = ScreenKind::Pad)
    {
        GameRoot::Options options;
        options.device = device;
        options.environmentURL = server().environmentUrl();
        options.home = m_home.root();
        options.withGL = withGL;
        options.autoDismissFatalPopups = true;
        options.backgroundWork = false;
        options.audible = audible;
        m_root = std::make_unique<GameRoot>(options);
        ASSERT_TRUE(m_root->prepare().ok());
        m_ready = NotificationCenter::defaultCenter().observe(
            PaymentTransactionObserver::kSystemReady, nullptr, [this](const Notification&) { ++readyPosts; });
        beforeLaunch();
        m_root->launch(*m_window);
    }
    // Runs once the game is prepared, before its start-up begins.
    virtual void beforeLaunch() { }

    // Ends the game as the program's exit does. The world lives as long as the process; its fence
    // and buildings hold art of this game's caches, which go with the root: they go first, so a
    // later game in the same process starts from an empty garden.
    void endGame()
    {
        if (m_root && World::madeInstance()) {
            IsoManager::sharedInstance()->removeFence();
            World::madeInstance()->removeAllBuilding();
        }
        m_root.reset();
    }

    // Serves the network while the game's clock moves in start-up ticks, until `done` holds
    // (bounded in real time).
    bool runUntil(const std::function<bool()>& done, double seconds = 30) { return tickUntil(done, seconds); }

    // The game-server commands the local server received, in order.
    std::vector<std::string> commandsSent()
    {
        std::vector<std::string> commands;
        auto log = server().requestsTo("/amf");
        EXPECT_TRUE(log.ok());
        if (log.ok())
            for (const auto& entry : *log)
                commands.push_back(entry.value("command", std::string()));
        return commands;
    }

    ConsoleCapture m_console;
    TempHome m_home;
    std::shared_ptr<Window> m_window;
    std::unique_ptr<GameRoot> m_root;
    ObserverToken m_ready;
    int readyPosts = 0;
    // Whether the game plays to a sound device (the window's) or silently (the headless program's).
    bool audible = true;
    std::vector<int> exits;
    ProcessExit::Hook m_previousHook;
};

} // namespace tessaly::test
