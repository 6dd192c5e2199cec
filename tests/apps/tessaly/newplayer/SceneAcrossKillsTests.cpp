// A scene left by a killed client, in real processes: the game is killed outright while a scene it
// started by touch plays, once the server has taken the scene's energy. The relaunch on the same
// home offers the unfinished scene at once; "continue" plays it again without taking the energy a
// second time, "exit" gives it up (the newspaper opens, and no later launch offers it).
#include "NewPlayerRun.h"

#include "support/TessalyProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

namespace tessaly::test::newplayer {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLeftSceneStart = "start_scene.start";
constexpr const char* kLeftSceneAbort = "scene_progress.abortScene";
constexpr const char* kLeftSceneOffer = "GenericPopUp";
// A headless run draws every tick on the software GL driver; the bound only meets a hung run.
constexpr double kSceneRunSeconds = 600;

struct LeftSceneCase {
    const char* name;
    const char* relaunchScript;
    // The relaunch plays the scene again (continue) or gives it up (exit).
    bool resumes;
};

void PrintTo(const LeftSceneCase& c, std::ostream* out)
{
    *out << c.name;
}

class LeftSceneRun : public ProcessRunFixture {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.stateFile = m_scratch.path() / "server-state.json";
        return options;
    }

    ProcessRun launch(const std::string& name, const std::string& script, const ProcessOptions& options = {})
    {
        const fs::path folder = m_scratch.path() / name;
        fs::create_directories(folder);
        return runTessaly(folder,
            { "--environment", m_server->environmentUrl(), "--home", home().string(), "--edition", "zh_cn", "--script",
                (runFolder() / script).string() },
            kSceneRunSeconds, options);
    }

    long long serverEnergy()
    {
        auto player = m_server->playerState();
        return player && player->is_object() ? numberOf((*player)["user"]["energy"]) : -1;
    }

    std::size_t callsOf(const char* command)
    {
        auto calls = m_server->requestsFor(command);
        return calls ? calls->size() : 0;
    }

    // Killed outright once the server has answered a scene's start.
    static ProcessOptions killOnceStarted(LeftSceneRun& run)
    {
        ProcessOptions options;
        options.signal = SIGKILL;
        options.signalWhen = [&run] { return run.callsOf(kLeftSceneStart) >= 1; };
        return options;
    }
};

class SceneAcrossKills : public LeftSceneRun, public ::testing::WithParamInterface<LeftSceneCase> { };

TEST_P(SceneAcrossKills, AKilledScenesEnergyIsTakenOnceAndTheSceneIsOfferedAgain)
{
    const LeftSceneCase& c = GetParam();
    const long long energyBefore = serverEnergy();
    ASSERT_GT(energyBefore, 0);

    const ProcessRun killed = launch("killed", "scene_killed.script", killOnceStarted(*this));
    ASSERT_GE(killed.secondsAfterSignal, 0) << "the scene never started\n" << killed.out << killed.err;
    EXPECT_EQ(killed.status, -1) << "the game ended before it was killed\n" << killed.err;
    const long long energyPaid = serverEnergy();
    ASSERT_LT(energyPaid, energyBefore) << "the start took no energy";
    ASSERT_TRUE(m_server->clearLog());

    const ProcessRun relaunch = launch("relaunch", c.relaunchScript);
    ASSERT_EQ(relaunch.status, 0) << relaunch.out << relaunch.err;
    const Json popups = lastState(relaunch.out, "popups");
    const Json hud = lastState(relaunch.out, "hud");
    if (c.resumes) {
        // Offered at once, over the garden and before the newspaper.
        const std::vector<Json> states = stateLines(relaunch.out);
        ASSERT_FALSE(states.empty()) << relaunch.out;
        EXPECT_EQ(states.front()["popups"], Json::array({ kLeftSceneOffer }));
        EXPECT_EQ(callsOf(kLeftSceneStart), 1u) << "the scene starts again";
        EXPECT_EQ(callsOf(kLeftSceneAbort), 0u);
    } else {
        EXPECT_EQ(callsOf(kLeftSceneAbort), 1u) << "the scene is given up at the server";
        EXPECT_EQ(callsOf(kLeftSceneStart), 0u);
        EXPECT_NE(popups.dump().find("NewsPaper"), std::string::npos) << relaunch.out;
        EXPECT_EQ(popups.dump().find(kLeftSceneOffer), std::string::npos) << relaunch.out;
    }
    EXPECT_EQ(serverEnergy(), energyPaid) << "the energy is taken once";
    EXPECT_EQ(hud["top"]["energy"], energyPaid) << "the bar shows what the server holds";
    EXPECT_TRUE(noUnknownCommands(*m_server));

    if (!c.resumes) {
        // Given up, it is not offered again.
        ASSERT_TRUE(m_server->clearLog());
        const ProcessRun third = launch("third", "scene_after.script");
        ASSERT_EQ(third.status, 0) << third.err;
        const Json later = lastState(third.out, "popups");
        EXPECT_NE(later.dump().find("NewsPaper"), std::string::npos) << third.out;
        EXPECT_EQ(later.dump().find(kLeftSceneOffer), std::string::npos) << third.out;
        EXPECT_EQ(serverEnergy(), energyPaid);
    }
}

// Inside the tutorial's scene the tutorial, not the offer, brings the player back: the relaunch
// resumes at the saved stage ("12", the welcome) and the finger plays into the scene again, whose
// start takes no energy a second time.
TEST_F(LeftSceneRun, TheTutorialsSceneKilledInsideIsPaidOnceWhenTheRelaunchPlaysItAgain)
{
    ASSERT_TRUE(m_server->controlJson("/_control/player", { { "name", "tutorial" } }));
    const long long energyBefore = serverEnergy();
    ASSERT_GT(energyBefore, 0);
    const ProcessRun killed = launch("killed", "tutorial_scene_killed.script", killOnceStarted(*this));
    ASSERT_GE(killed.secondsAfterSignal, 0) << "the scene never started\n" << killed.out << killed.err;
    const long long energyPaid = serverEnergy();
    ASSERT_LT(energyPaid, energyBefore) << "the start took no energy";
    ASSERT_TRUE(m_server->clearLog());

    const ProcessRun relaunch = launch("relaunch", "tutorial_scene_relaunch.script");
    ASSERT_EQ(relaunch.status, 0) << relaunch.out << relaunch.err;
    EXPECT_EQ(callsOf(kLeftSceneStart), 1u) << "the scene starts again";
    EXPECT_EQ(lastState(relaunch.out, "tutorial")["step"], 9) << relaunch.out;
    EXPECT_EQ(serverEnergy(), energyPaid) << "the energy is taken once";
    EXPECT_EQ(lastState(relaunch.out, "hud")["top"]["energy"], energyPaid);
    EXPECT_TRUE(noUnknownCommands(*m_server));
}

INSTANTIATE_TEST_SUITE_P(Relaunch, SceneAcrossKills,
    ::testing::Values(LeftSceneCase { "continued", "scene_resumed.script", true },
        LeftSceneCase { "abandoned", "scene_abandoned.script", false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly::test::newplayer
