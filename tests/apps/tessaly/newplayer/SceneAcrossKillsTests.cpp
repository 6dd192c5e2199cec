// A scene left by a killed client, in real processes: the game is killed outright while a scene it
// started by touch plays, once the server has taken the scene's energy. The relaunch on the same
// home offers the unfinished scene at once; "continue" plays it again without taking the energy a
// second time, "exit" gives it up (the newspaper opens, and no later launch offers it). A blitz
// round killed in a neighbour's garden comes back as that neighbour's round. Beside the kills, what
// a scene costs in tools and crystals, with the ledger of the bars, tools, crystals and unfinished
// scene after each stage and relaunch.
#include "NewPlayerRun.h"

#include "hog/scene/HOGLoadSceneDataAction.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <map>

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

    // A later launch opens the newspaper, with no offer of the left scene.
    void expectNoOfferAtTheNextLaunch()
    {
        ASSERT_TRUE(m_server->clearLog());
        const ProcessRun third = launch("third", "scene_after.script");
        ASSERT_EQ(third.status, 0) << third.err;
        const Json later = lastState(third.out, "popups");
        EXPECT_NE(later.dump().find("NewsPaper"), std::string::npos) << third.out;
        EXPECT_EQ(later.dump().find(kLeftSceneOffer), std::string::npos) << third.out;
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

// Every ledger of a run agreed: the bars, tools, crystals and the unfinished scene with its owner
// are what the server holds. Answers the ledgers by name.
std::map<std::string, Json> agreedLedgers(const std::string& out)
{
    std::map<std::string, Json> byName;
    for (Json& line : jsonLines(out)) {
        if (!line.contains("ledger"))
            continue;
        const Json& ledger = line["ledger"];
        EXPECT_TRUE(ledger["agreed"].get<bool>()) << ledger.dump();
        byName[ledger["name"].get<std::string>()] = ledger;
    }
    return byName;
}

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
        const std::vector<Json> states = jsonLines(relaunch.out);
        ASSERT_FALSE(states.empty()) << relaunch.out;
        EXPECT_EQ(states.front()["popups"], Json::array({ kLeftSceneOffer }));
        EXPECT_EQ(callsOf(kLeftSceneStart), 1u) << "the scene starts again";
        EXPECT_EQ(callsOf(kLeftSceneAbort), 0u);
        // The offer and the play it started are the server's unfinished scene, the player's own.
        const std::map<std::string, Json> checked = agreedLedgers(relaunch.out);
        ASSERT_EQ(checked.count("offered"), 1u) << relaunch.out;
        ASSERT_EQ(checked.count("resumed"), 1u) << relaunch.out;
        EXPECT_EQ(checked.at("offered")["client"]["unfinishedScene"], 1001);
        EXPECT_EQ(checked.at("resumed")["client"]["unfinishedScene"], 1001);
        EXPECT_EQ(checked.at("resumed")["client"]["unfinishedSceneOwner"], 0);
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
        ASSERT_NO_FATAL_FAILURE(expectNoOfferAtTheNextLaunch());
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

// Killed mid-blitz in a neighbour's garden (the round's start taken), the next launch offers the
// round and its button loads the neighbour's round again ("start_scene.loadblitz" under the
// neighbour's id), paid once; a round that cannot be loaded again is given up with the scene's
// notice, the game goes on, and no later launch offers it.
TEST_F(LeftSceneRun, AKilledBlitzRoundIsLoadedAgainAsTheNeighboursAndAFailedLoadGivesItUp)
{
    const long long energyBefore = serverEnergy();
    ASSERT_GT(energyBefore, 0);
    const auto killMidBlitz = [this](const char* name, const char* script) {
        const ProcessRun killed = launch(name, script, killOnceStarted(*this));
        EXPECT_GE(killed.secondsAfterSignal, 0) << "the round never started\n" << killed.out << killed.err;
        EXPECT_EQ(killed.status, -1) << "the game ended before it was killed\n" << killed.err;
        auto loads = m_server->requestsFor(HOGLoadSceneDataAction::kBlitzCommand);
        EXPECT_TRUE(loads && loads->size() == 1u) << "one blitz load";
        return loads && !loads->empty() ? (*loads)[0]["arguments"] : Json();
    };

    const Json load = killMidBlitz("killed", "blitz_killed.script");
    ASSERT_TRUE(load.is_object()) << load.dump();
    EXPECT_EQ(load["uid"], "10002") << "the neighbour's round";
    const long long energyPaid = serverEnergy();
    ASSERT_LT(energyPaid, energyBefore) << "the start took no energy";
    auto player = m_server->playerState();
    ASSERT_TRUE(player) << player.error();
    EXPECT_EQ((*player)["saved_mission"], Json({ { "mid", load["mid"] }, { "uid", "10002" } }));
    ASSERT_TRUE(m_server->clearLog());

    // Resumed: the neighbour's round again, its start not paid twice, its end the neighbour's.
    const ProcessRun resumed = launch("resumed", "blitz_resumed.script");
    ASSERT_EQ(resumed.status, 0) << resumed.out << resumed.err;
    EXPECT_EQ(jsonLines(resumed.out).front()["popups"], Json::array({ kLeftSceneOffer }));
    auto reloads = m_server->requestsFor(HOGLoadSceneDataAction::kBlitzCommand);
    ASSERT_TRUE(reloads) << reloads.error();
    ASSERT_EQ(reloads->size(), 1u);
    EXPECT_EQ((*reloads)[0]["arguments"], load);
    EXPECT_EQ(callsOf(HOGLoadSceneDataAction::kLoadCommand), 0u) << "never the player's own scene load";
    EXPECT_EQ(callsOf(kLeftSceneStart), 1u);
    auto ended = m_server->requestsFor("scene_progress.end");
    ASSERT_TRUE(ended && ended->size() == 1u) << "the round's end is saved";
    EXPECT_EQ((*ended)[0]["arguments"]["user_id"], "10002");
    EXPECT_EQ(serverEnergy(), energyPaid) << "the energy is taken once";
    const std::map<std::string, Json> checked = agreedLedgers(resumed.out);
    for (const char* name : { "offered", "resumed", "played-out" })
        EXPECT_EQ(checked.count(name), 1u) << name;
    if (checked.count("resumed")) {
        EXPECT_EQ(checked.at("resumed")["client"]["unfinishedScene"], std::stoll(load["mid"].get<std::string>()));
        EXPECT_EQ(checked.at("resumed")["client"]["unfinishedSceneOwner"], 10002);
    }
    if (checked.count("played-out")) {
        EXPECT_EQ(checked.at("played-out")["server"]["unfinishedScene"], 0);
    }

    // Killed again, and the round's load refused at the relaunch: the game does not end.
    ASSERT_TRUE(m_server->clearLog());
    killMidBlitz("killed-again", "blitz_killed_again.script");
    ASSERT_TRUE(m_server->clearLog());
    ASSERT_TRUE(m_server->addFault({ { "kind", "errorVO" }, { "command", HOGLoadSceneDataAction::kBlitzCommand },
        { "code", 404 }, { "times", 1 } }));
    const ProcessRun failed = launch("failed", "blitz_resume_failed.script");
    ASSERT_EQ(failed.status, 0) << failed.ending() << "\n" << failed.out << failed.err;
    EXPECT_EQ(callsOf(kLeftSceneAbort), 1u) << "the round is given up at the server";
    EXPECT_EQ(agreedLedgers(failed.out).count("given-up"), 1u);
    player = m_server->playerState();
    ASSERT_TRUE(player) << player.error();
    EXPECT_TRUE((*player)["saved_mission"].is_null()) << (*player)["saved_mission"].dump();

    ASSERT_TRUE(m_server->clearFaults());
    ASSERT_NO_FATAL_FAILURE(expectNoOfferAtTheNextLaunch());
    EXPECT_TRUE(noUnknownCommands(*m_server));
}

// The magnifier used by touch is gone on the server as on the scene's bar, and a later launch
// shows none left; the ledgers after the use, the play and the relaunch agree on every tool.
TEST_F(LeftSceneRun, AHintToolUsedInASceneIsGoneOnTheServerAndAfterARelaunch)
{
    ASSERT_TRUE(m_server->controlJson("/_control/player", { { "name", "tools" } }));
    const ProcessRun played = launch("played", "hint_used.script");
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    const std::map<std::string, Json> checked = agreedLedgers(played.out);
    ASSERT_EQ(checked.count("before"), 1u) << played.out;
    ASSERT_EQ(checked.count("played"), 1u) << played.out;
    EXPECT_EQ(checked.at("before")["client"]["goggles"], 1);
    EXPECT_EQ(checked.at("played")["client"]["goggles"], 0);
    EXPECT_EQ(callsOf("scene_progress.updateHintUsed"), 1u);

    const ProcessRun relaunch = launch("relaunch", "ledger_relaunch.script");
    ASSERT_EQ(relaunch.status, 0) << relaunch.out << relaunch.err;
    const std::map<std::string, Json> after = agreedLedgers(relaunch.out);
    ASSERT_EQ(after.count("relaunched"), 1u) << relaunch.out;
    EXPECT_EQ(after.at("relaunched")["client"]["goggles"], 0);
}

// A time-crystal scene's start takes its crystals on the server, and the client's count follows
// the reply: the ledgers before, during and after the play and after a relaunch agree, 3 fewer.
TEST_F(LeftSceneRun, ATimeCrystalScenesCrystalsAreTakenWhenItStarts)
{
    const ProcessRun played = launch("played", "crystal_scene.script");
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    const std::map<std::string, Json> checked = agreedLedgers(played.out);
    ASSERT_EQ(checked.count("before"), 1u) << played.out;
    ASSERT_EQ(checked.count("started"), 1u) << played.out;
    ASSERT_EQ(checked.count("played"), 1u) << played.out;
    const long long before = checked.at("before")["server"]["crystals"].get<long long>();
    ASSERT_GE(before, 3);
    EXPECT_EQ(checked.at("started")["client"]["crystals"], before - 3);
    EXPECT_EQ(checked.at("played")["client"]["crystals"], before - 3);

    const ProcessRun relaunch = launch("relaunch", "ledger_relaunch.script");
    ASSERT_EQ(relaunch.status, 0) << relaunch.out << relaunch.err;
    const std::map<std::string, Json> after = agreedLedgers(relaunch.out);
    ASSERT_EQ(after.count("relaunched"), 1u) << relaunch.out;
    EXPECT_EQ(after.at("relaunched")["client"]["crystals"], before - 3);
}

INSTANTIATE_TEST_SUITE_P(Relaunch, SceneAcrossKills,
    ::testing::Values(LeftSceneCase { "continued", "scene_resumed.script", true },
        LeftSceneCase { "abandoned", "scene_abandoned.script", false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly::test::newplayer
