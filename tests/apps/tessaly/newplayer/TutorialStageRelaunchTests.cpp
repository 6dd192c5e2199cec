// A player who left the tutorial at each stage it saves comes back in a new process and finishes it
// by touch: stages "11" and "12" start again at the welcome, "14" at the quest button, "16" at
// the guide after the statue, "17" (the rules' last) plays without the tutorial. Stage "15", whose
// statue a first run must have bought, is relaunched after a real first run and finished there
// (TutorialResumeRunTests). Each run ends in a playable garden, and its bars agree with the
// server's record from the start (ledger) to the end.
#include "NewPlayerRun.h"

#include "support/TessalyProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tessaly::test::newplayer {
namespace {

namespace fs = std::filesystem;

constexpr double kStageRunSeconds = 600;

// From step 28 on: the guide twice, the quest reward, the more-neighbours popup.
constexpr const char* kFromStepTwentyEight = "tutorial-wait 28 within 10\n"
                                             "advance 1\n"
                                             "tap id:tutorialNext\n"
                                             "tutorial-wait 29 within 5\n"
                                             "advance 1\n"
                                             "tap id:questReward.close\n"
                                             "tutorial-wait 30 within 5\n"
                                             "advance 1\n"
                                             "tap id:addNeighbours.close\n"
                                             "advance 12\n";

struct StageCase {
    const char* stage;
    // What the player plays after the start; empty: the walk from the section `from` on.
    const char* rest;
    const char* from = "";
};

void PrintTo(const StageCase& c, std::ostream* out)
{
    *out << "stage " << c.stage;
}

class TutorialStageRelaunch : public ProcessRunFixture, public ::testing::WithParamInterface<StageCase> {
protected:
    // The content's new player, saved at `stage`, as "players/stageNN.json" of the server.
    void seedStage(const std::string& stage)
    {
        std::ifstream in(DevServerProcess::demoContentFolder() / "players" / "tutorial.json");
        Json player = Json::parse(in, nullptr, false);
        ASSERT_TRUE(player.is_object());
        player["user"]["tutorial_stage"] = stage;
        // The server's own content folder comes before the demo content it also serves.
        const fs::path players = m_server->contentFolder() / "players";
        fs::create_directories(players);
        std::ofstream(players / ("stage" + stage + ".json")) << player.dump();
    }

    // A script's pictures go to the run's folder, not to the tree's.
    static void picturesToShots(std::string& script)
    {
        for (std::size_t p = script.find("pictures/"); p != std::string::npos; p = script.find("pictures/", p))
            script.replace(p, 9, "shots/");
    }

    static std::string walk()
    {
        std::ifstream in(fs::path(TESSALY_E2E_SCRIPTS) / "tutorial-walk.script");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_P(TutorialStageRelaunch, ANewProcessFinishesTheTutorialByTouch)
{
    const StageCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(seedStage(c.stage));
    std::string script;
    if (*c.rest) {
        script = "server player stage" + std::string(c.stage)
            + "\nstart\nwait notification system_ready\nledger relaunched\n" + c.rest;
    } else if (*c.from) {
        const std::string whole = walk();
        const std::size_t at = whole.find(c.from);
        ASSERT_NE(at, std::string::npos);
        script = "server player stage" + std::string(c.stage) + "\nserver clock 1300000000\nstart\n"
            + "wait notification system_ready\nledger relaunched\n" + whole.substr(at);
        picturesToShots(script);
    } else {
        script = walk();
        const std::string seeded = "server player tutorial";
        const std::size_t at = script.find(seeded);
        ASSERT_NE(at, std::string::npos);
        script.replace(at, seeded.size(), "server player stage" + std::string(c.stage));
        picturesToShots(script);
    }
    // The bars agree with the server at the end too: what the rest of the tutorial paid was paid.
    script += "state tutorial\nstate hud\nledger end\n";
    const fs::path folder = m_scratch.path() / ("stage" + std::string(c.stage));
    fs::create_directories(folder / "shots");
    std::ofstream(folder / "walk.script") << script;
    const ProcessRun run = runTessaly(folder,
        { "--environment", m_server->environmentUrl(), "--home", home().string(), "--edition", "zh_cn", "--script",
            (folder / "walk.script").string() },
        kStageRunSeconds);
    ASSERT_EQ(run.status, 0) << run.err;

    Json tutorial, hud;
    for (Json& state : jsonLines(run.out)) {
        if (state.contains("tutorial"))
            tutorial = state["tutorial"];
        if (state.contains("hud"))
            hud = state["hud"];
    }
    EXPECT_EQ(tutorial["mode"], false) << "the tutorial is over";
    EXPECT_TRUE(tutorial["overlay"].is_null());
    EXPECT_TRUE(tutorial["bubble"].is_null());
    EXPECT_EQ(hud["bottom"]["shown"], true);
    EXPECT_TRUE(noUnknownCommands(*m_server));
}

INSTANTIATE_TEST_SUITE_P(Stages, TutorialStageRelaunch,
    ::testing::Values(StageCase { "11", "" }, StageCase { "12", "" },
        StageCase { "14", "", "# ---- 16 the quest button" }, StageCase { "16", kFromStepTwentyEight },
        StageCase { "17", "advance 3\n" }),
    [](const auto& info) { return std::string("stage") + info.param.stage; });

} // namespace
} // namespace tessaly::test::newplayer
