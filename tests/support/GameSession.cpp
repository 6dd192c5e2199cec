/*
 * Builds a playable client inside the test process and drives it through script lines. boot() sets
 * things up in dependency order: run loop and server (unless a server was handed in), device,
 * home, window, root, exit hook, and the script player last. start() and runToReady() are then
 * just lines given to step(), and the destructor takes the parts down in roughly the reverse
 * order. A failed boot() leaves the parts made so far, which the destructor copes with.
 */
#include "support/GameSession.h"

#include "app/GameRoot.h"
#include "app/GameViewController.h"
#include "foundation/RunLoop.h"
#include "script/steps/GameScriptSteps.h"
#include "server/Backend/ProcessExit.h"
#include "support/ScopedManualRunLoop.h"
#include "support/TempHome.h"
#include "support/TestSessions.h"
#include "window/DeviceProfile.h"
#include "window/WindowHost.h"

#include <chrono>

namespace tessaly::test {

// Declared by hand because the engine headers its definition needs cannot be included here; the
// name and parameters must match that definition or the link fails.
void clearSessionWorld(); // GameSessionWorld.cpp

namespace {

ScreenKind screenFor(const DeviceProfile& device)
{
    if (device.isPad)
        return ScreenKind::Pad;
    // Only a scale of exactly 2 counts as retina; a pad has already returned whatever its scale.
    return device.scale == 2 ? ScreenKind::RetinaPhone : ScreenKind::Phone;
}

} // namespace

GameSession::GameSession(GameSessionOptions options, DevServerProcess* server)
    : m_options(std::move(options))
    , m_server(server)
{
    // The game answers every ask from its own sessions.
    endTestSessions();
}

GameSession::~GameSession()
{
    // When boot() failed before installing the hook, m_previousExitHook is empty, and setting it
    // would wipe out the hook in place.
    if (m_hookInstalled)
        ProcessExit::setHook(std::move(m_previousExitHook));
    // The player was built on a reference to the context, and its start step uses the root and the
    // window, so it goes before all of them.
    m_player.reset();
    m_context.reset();
    // The world lives as long as the process; its buildings hold art of this session's caches,
    // which go with the root. A later session in the same process starts from an empty garden.
    if (m_root)
        clearSessionWorld();
    m_root.reset();
    m_host.reset();
    // Drops only this session's share: a home the test passed in the options survives for a
    // relaunch.
    m_home.reset();
    if (m_ownServer)
        m_ownServer->stop();
    m_manualLoop.reset();
    if (m_replacedLoop)
        RunLoop::setMain(m_previousLoop);
}

RunLoop& GameSession::loop()
{
    return RunLoop::main();
}

const std::filesystem::path& GameSession::home() const
{
    // Needs a boot() that got as far as the home; m_home is null before.
    return m_home->root();
}

Status GameSession::boot()
{
    if (!m_server) {
        if (m_options.manualClock) {
            m_manualLoop = std::make_unique<ScopedManualRunLoop>();
        } else {
            m_previousLoop = RunLoop::setMain(std::make_shared<RunLoop>());
            m_replacedLoop = true;
        }
        m_ownServer = std::make_unique<DevServerProcess>(m_options.server);
        if (Status started = m_ownServer->start(); !started)
            return Status::failure("the local server did not start: " + started.error());
        // Set only after a successful start, so a failed one leaves m_server null. It merely
        // points into m_ownServer.
        m_server = m_ownServer.get();
    }

    // The name is checked after the server has started; on an unknown one the destructor stops
    // that server.
    auto device = DeviceProfile::named(m_options.device);
    if (!device)
        return Status::failure("no device named \"" + m_options.device + "\"");
    m_home = m_options.home ? m_options.home : std::make_shared<TempHome>();
    m_host = std::make_unique<WindowHost>(std::make_unique<HeadlessDriver>(), *device);
    if (Status opened = m_host->open(); !opened)
        return opened;

    GameRoot::Options rootOptions;
    rootOptions.environmentURL = m_server->environmentUrl();
    rootOptions.device = screenFor(*device);
    rootOptions.home = m_home->root();
    rootOptions.withGL = m_options.withGL;
    rootOptions.autoDismissFatalPopups = m_options.autoDismissFatalPopups;
    rootOptions.backgroundWork = m_options.backgroundWork;
    rootOptions.applicationSettings = m_options.applicationSettings;
    rootOptions.edition = m_options.edition;
    m_root = std::make_unique<GameRoot>(rootOptions);
    if (Status prepared = m_root->prepare(); !prepared)
        return Status::failure("the client did not prepare: " + prepared.error());

    // A fatal popup's dismissal ends the process; here it ends only the session's game.
    auto exitStatus = m_exitStatus;
    // The hook captures the shared status, not `this`, so a copy of it that outlives the session
    // still writes to live memory. A later exit overwrites the earlier status.
    m_previousExitHook = ProcessExit::setHook([exitStatus](int status) { *exitStatus = status; });
    m_hookInstalled = true;

    m_context = std::make_unique<ScriptContext>();
    m_context->setOutput(m_out);
    m_player = std::make_unique<ScriptPlayer>(*m_context);
    GameScriptSteps::Parts parts;
    parts.host = m_host.get();
    parts.environmentName = GameRoot::kLocalEnvironment;
    parts.environmentUrl = m_server->environmentUrl();
    parts.popups = m_root->popups();
    // Launching waits for the script's start step. The step succeeds as soon as launch() returns,
    // which does not mean the game is ready; runToReady() waits for that separately.
    parts.start = [this] {
        m_root->launch(m_host->window());
        return Status();
    };
    GameScriptSteps::attach(*m_player, std::move(parts));
    return {};
}

Status GameSession::start()
{
    return step("start");
}

Result<double> GameSession::runToReady(double gameSeconds)
{
    // Real time on a steady clock, whatever clock the game runs on. Closing the start popups is
    // inside the measured span when that option is on.
    const auto begin = std::chrono::steady_clock::now();
    if (Status started = start(); !started)
        return Result<double>::failure(started.error());
    // std::to_string writes six decimals, so the default limit reaches the script as "300.000000".
    if (Status ready = step("wait notification system_ready within " + std::to_string(gameSeconds)); !ready)
        return Result<double>::failure(ready.error());
    if (m_options.closeStartPopups) {
        if (Status closed = step("close-start-popups"); !closed)
            return Result<double>::failure(closed.error());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

Status GameSession::step(std::string_view line)
{
    // boot() makes the player near its end, so a null player also covers a boot that failed
    // earlier.
    if (!m_player)
        return Status::failure("the session has not booted");
    return m_player->step(line);
}

ScriptOutcome GameSession::runScript(std::string_view text)
{
    if (!m_player)
        return { 1, 0, "the session has not booted" };
    return m_player->runText(text);
}

ScriptOutcome GameSession::runScriptFile(const std::filesystem::path& path)
{
    if (!m_player)
        return { 1, 0, "the session has not booted" };
    return m_player->runFile(path);
}

void GameSessionFixture::SetUp()
{
    DevServerFixture::SetUp();
    // The server must already be running, hence the base SetUp() first. Calling sessionOptions()
    // here rather than in a constructor lets a derived fixture's override take effect.
    m_session = std::make_unique<GameSession>(sessionOptions(), &server());
    Status booted = m_session->boot();
    ASSERT_TRUE(booted.ok()) << booted.error();
}

void GameSessionFixture::TearDown()
{
    // The session borrows the fixture's server, so it must end before the base stops it. After
    // endSession() this reset does nothing.
    m_session.reset();
    DevServerFixture::TearDown();
}

} // namespace tessaly::test
