#pragma once

#include "foundation/Result.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "support/DevServerFixture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace tessaly {
class GameRoot;
class RunLoop;
class WindowHost;
} // namespace tessaly

namespace tessaly::test {

class ScopedManualRunLoop;
class TempHome;

struct GameSessionOptions {
    // Time moves only when a step moves it. Off: the machine's clock (benchmarks).
    bool manualClock = true;
    // "ipad", "phone" (retina) or "phone1x".
    std::string device = "ipad";
    // Draw the garden through OpenGL ES; off when a test needs no pictures.
    bool withGL = true;
    // Fatal popups are dismissed at once, as the headless executable does.
    bool autoDismissFatalPopups = false;
    // The documents wipe and the launch ping on threads of their own, as the game runs them.
    bool backgroundWork = false;
    // "zh_cn" or "zh_tw" chooses the edition as "--edition" does; empty leaves it to the locale.
    std::string edition;
    // Members of the bundle's application settings ("Settings.plist").
    Value applicationSettings;
    // For a server the session starts itself.
    DevServerOptions server;
    // runToReady() puts away what the ready garden opens over itself (the newspaper).
    bool closeStartPopups = true;
    // An application home the test keeps across sessions (a relaunch on the same home); empty:
    // the session makes a temporary one of its own.
    std::shared_ptr<TempHome> home;
};

// The whole client in this process: the composition root on the headless window driver, a
// temporary application home and a local server, driven by the script player's own steps (from
// a script or called from C++). The end-to-end tests and the launch benchmark stand on it.
//
//   GameSession session;
//   ASSERT_TRUE(session.boot());
//   ASSERT_TRUE(session.runToReady());
//   ASSERT_TRUE(session.step("tap id:settingsButton"));
class GameSession {
public:
    // With `server` the session uses that running server (a DevServerFixture's) and that main run
    // loop; without, it starts its own server and installs its own loop.
    explicit GameSession(GameSessionOptions options = {}, DevServerProcess* server = nullptr);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Starts the server when the session owns it, opens the headless window and prepares the
    // client; nothing is sent until start().
    Status boot();
    // The script's "start": the application launches and the start-up phases begin.
    Status start();
    // start(), the wait for "system_ready" and, unless told otherwise, "close-start-popups";
    // answers the real seconds from start to ready.
    Result<double> runToReady(double gameSeconds = 300);

    // One step of the script player: `step("wait view id:alert within 10")`.
    Status step(std::string_view line);
    ScriptOutcome runScript(std::string_view text);
    ScriptOutcome runScriptFile(const std::filesystem::path& path);

    ScriptPlayer& player() { return *m_player; }
    ScriptContext& context() { return *m_context; }
    DevServerProcess& server() { return *m_server; }
    WindowHost& host() { return *m_host; }
    GameRoot& root() { return *m_root; }
    RunLoop& loop();
    const std::filesystem::path& home() const;
    // What "state" printed, one JSON line each.
    std::string output() const { return m_out.str(); }
    // The status a fatal popup ended the process with (the process goes on for the test).
    std::optional<int> exitStatus() const { return *m_exitStatus; }

private:
    GameSessionOptions m_options;
    std::unique_ptr<DevServerProcess> m_ownServer;
    DevServerProcess* m_server;
    std::unique_ptr<ScopedManualRunLoop> m_manualLoop;
    std::shared_ptr<RunLoop> m_previousLoop;
    bool m_replacedLoop = false;
    std::shared_ptr<TempHome> m_home;
    std::unique_ptr<WindowHost> m_host;
    std::unique_ptr<GameRoot> m_root;
    std::ostringstream m_out;
    std::unique_ptr<ScriptContext> m_context;
    std::unique_ptr<ScriptPlayer> m_player;
    std::shared_ptr<std::optional<int>> m_exitStatus = std::make_shared<std::optional<int>>();
    bool m_hookInstalled = false;
    std::function<void(int)> m_previousExitHook;
};

// A test with a running local server on the manual clock and a game session joined to it.
class GameSessionFixture : public DevServerFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual GameSessionOptions sessionOptions() const { return {}; }

    GameSession& session() { return *m_session; }
    // Ends the game before the test does, as quitting would (the local server stays up).
    void endSession() { m_session.reset(); }

private:
    std::unique_ptr<GameSession> m_session;
};

} // namespace tessaly::test
