// A new player's tutorial ended and picked up again in real processes: a first launch plays to a
// saved stage against the local server, and a second launch (a new process on the same home and
// server) resumes where the stage says: after "14" at the quest button, after "15" with the
// camera moved, waiting over the rising statue, then at its tap-to-finish.
#include "NewPlayerRun.h"

#include "support/TessalyProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tessaly::test::newplayer {
namespace {

namespace fs = std::filesystem;

constexpr const char* kResumeStageCall = "user.updateTutorialStage";
constexpr const char* kResumeStatueDid = "1107"; // "egyptian_standing_anubis"
// A headless run draws every tick on the software GL driver; the bound only meets a hung run.
constexpr double kResumeRunSeconds = 600;

Json rectJson(double x, double y, double width, double height)
{
    return { { "x", x }, { "y", y }, { "width", width }, { "height", height } };
}

// The states a run printed under `name`, in order.
std::vector<Json> statesNamed(const ProcessRun& run, const std::string& name)
{
    std::vector<Json> named;
    for (Json& state : jsonLines(run.out))
        if (state.contains(name))
            named.push_back(std::move(state[name]));
    return named;
}

// The placed statue records of a garden state.
std::vector<Json> statues(const Json& garden)
{
    std::vector<Json> found;
    for (const Json& placed : garden.value("placed", Json::array()))
        if (placed.value("did", std::string()) == kResumeStatueDid)
            found.push_back(placed);
    return found;
}

class TutorialResumeRun : public ProcessRunFixture {
protected:
    // The game on the shared home (iPad, simplified Chinese), working in a folder of its own.
    ProcessRun launch(const std::string& name, const char* script)
    {
        const fs::path folder = m_scratch.path() / name;
        fs::create_directories(folder);
        return runTessaly(folder,
            { "--environment", m_server->environmentUrl(), "--home", home().string(), "--edition", "zh_cn", "--script",
                (runFolder() / script).string() },
            kResumeRunSeconds);
    }

    // The stages the client saved, in order, each checked to carry the player's user id.
    std::vector<std::string> savedStages()
    {
        std::vector<std::string> stages;
        auto calls = m_server->requestsFor(kResumeStageCall);
        if (!calls) {
            ADD_FAILURE() << calls.error();
            return stages;
        }
        for (const Json& call : *calls) {
            const Json& arguments = call["arguments"];
            EXPECT_EQ(arguments.size(), 2u) << arguments.dump();
            if (arguments.size() != 2)
                continue;
            EXPECT_EQ(arguments[0], serverUserId()) << "the stage call carries the user id";
            stages.push_back(arguments[1].get<std::string>());
        }
        return stages;
    }

    Json serverUserId()
    {
        auto player = m_server->playerState();
        return player && player->is_object() ? (*player)["user"].value("uid", Json()) : Json();
    }

    std::string serverStage()
    {
        auto player = m_server->playerState();
        if (!player || !player->is_object())
            return {};
        const Json& stage = (*player)["user"].value("tutorial_stage", Json());
        return stage.is_string() ? stage.get<std::string>() : stage.dump();
    }
};

TEST_F(TutorialResumeRun, AfterStageFourteenANewProcessStartsAtTheQuestButton)
{
    const ProcessRun first = launch("first", "tutorial_to_stage14.script");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(savedStages(), (std::vector<std::string> { "11", "12", "13", "14" }));
    ASSERT_EQ(serverStage(), "14");
    ASSERT_TRUE(m_server->clearLog());

    const ProcessRun second = launch("second", "tutorial_resume_stage14.script");
    ASSERT_EQ(second.status, 0) << second.err;
    const std::vector<Json> tutorial = statesNamed(second, "tutorial");
    ASSERT_EQ(tutorial.size(), 2u) << second.out;

    // Step 16 first: the overlay over the quest button, in tutorial mode, nothing saved yet.
    const Json& resumed = tutorial[0];
    EXPECT_EQ(resumed["mode"], true);
    EXPECT_EQ(resumed["step"], 16);
    EXPECT_EQ(resumed["bubble"], Json()) << "no bubble of the steps before";
    ASSERT_TRUE(resumed["overlay"].is_object());
    EXPECT_EQ(resumed["overlay"]["touchHandling"], true);
    EXPECT_EQ(resumed["overlay"]["data"]["tutorialStep"], 16);
    EXPECT_EQ(resumed["overlay"]["data"]["clickRect"], rectJson(35, 110, 85, 85));
    EXPECT_EQ(resumed["overlay"]["data"]["holeRect"], rectJson(33, 108, 90, 90));
    // Neither the welcome popup of a new player nor the newspaper of a player past the tutorial.
    const std::vector<Json> popups = statesNamed(second, "popups");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], Json::array());

    // The quest button, taken through the overlay's hole, moves on to the guide's bubble.
    const Json& after = tutorial[1];
    EXPECT_EQ(after["step"], 17);
    EXPECT_EQ(after["overlay"], Json()) << "the quest button's overlay is gone";
    ASSERT_TRUE(after["bubble"].is_object());
    EXPECT_EQ(after["bubble"]["data"]["tutorialStep"], 17);

    auto stageCalls = m_server->requestsFor(kResumeStageCall);
    ASSERT_TRUE(stageCalls);
    EXPECT_TRUE(stageCalls->empty()) << "nothing is saved between stages 14 and 15";
    EXPECT_TRUE(noUnknownCommands(*m_server));
}

class TutorialResumeAtFinish : public TutorialResumeRun {
protected:
    // The first launch to stage "15", then the second up to the statue's tap-to-finish.
    void playToTheFinish()
    {
        first = launch("first", "tutorial_to_stage15.script");
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(savedStages(), (std::vector<std::string> { "11", "12", "13", "14", "15" }));
        ASSERT_EQ(serverStage(), "15");
        const std::vector<Json> firstGarden = statesNamed(first, "garden");
        ASSERT_EQ(firstGarden.size(), 1u) << first.out;
        firstCamera = firstGarden[0]["camera"];
        const std::vector<Json> placed = statues(firstGarden[0]);
        ASSERT_EQ(placed.size(), 1u) << "the statue bought at step 22";
        statue = placed[0];
        EXPECT_EQ(statue["stage"], 0) << "under construction";
        ASSERT_TRUE(m_server->clearLog());

        second = launch("second", "tutorial_resume_stage15.script");
        ASSERT_EQ(second.status, 0) << second.err;
        tutorial = statesNamed(second, "tutorial");
        garden = statesNamed(second, "garden");
        ASSERT_EQ(tutorial.size(), 4u) << second.out;
        ASSERT_EQ(garden.size(), 4u) << second.out;
    }

    ProcessRun first, second;
    Json firstCamera, statue;
    std::vector<Json> tutorial, garden;
};

TEST_F(TutorialResumeAtFinish, AfterStageFifteenTheWaitPointsAtTheStatueThenTheFinishOverlayHandlesTouches)
{
    ASSERT_NO_FATAL_FAILURE(playToTheFinish());

    // The relaunch while the statue rises: the camera moved by (325, 50) at zoom 1.0, the wait's
    // overlay (step 24) over the statue itself and letting touches through to the garden, as in
    // the run that bought it, and the statue as the server keeps it.
    EXPECT_EQ(firstCamera, (Json { { "x", 100.0 }, { "y", 0.0 }, { "zoom", 1.0 } })) << "step 0's camera";
    EXPECT_EQ(garden[0]["camera"], (Json { { "x", 325.0 }, { "y", 50.0 }, { "zoom", 1.0 } }));
    const Json& resumed = tutorial[0];
    EXPECT_EQ(resumed["mode"], true);
    EXPECT_EQ(resumed["step"], 24);
    EXPECT_EQ(resumed["primaryAnubisStamped"], true) << "the statue was bought by the run before";
    EXPECT_EQ(resumed["secondAnubisHandled"], true);
    ASSERT_TRUE(resumed["overlay"].is_object());
    EXPECT_EQ(resumed["overlay"]["touchHandling"], false);
    EXPECT_EQ(resumed["overlay"]["data"]["tutorialStep"], 24);
    ASSERT_TRUE(resumed["overlay"]["target"].is_object()) << "the hole stands over the statue";
    EXPECT_EQ(statues(garden[0]), std::vector<Json> { statue }) << "the statue where step 22 put it";
    EXPECT_EQ(garden[0]["tapToFinish"], Json::array()) << "not due before its 30 s";

    // Due: the tutorial takes the popover over and shows its step over it, handling touches.
    EXPECT_EQ(tutorial[1]["primaryAnubisReady"], true);
    EXPECT_EQ(tutorial[1]["step"], 25);
    EXPECT_EQ(tutorial[1]["overlay"]["touchHandling"], true);
    ASSERT_EQ(garden[1]["tapToFinish"].size(), 1u);
    // The wait pointed where the statue's tap-to-finish came: over the same building.
    const Json& waited = resumed["overlay"]["target"];
    const Json& button = garden[1]["tapToFinish"][0];
    EXPECT_LT(std::abs(waited["x"].get<double>() + waited["width"].get<double>() / 2 - button["x"].get<double>()
                  - button["width"].get<double>() / 2),
        1)
        << "the wait's hole at " << waited.dump() << ", the tap-to-finish at " << button.dump();

    // A tap beside the click area is swallowed: nothing moves on, nothing is selected or sent.
    EXPECT_EQ(tutorial[2]["step"], 25);
    EXPECT_TRUE(tutorial[2]["overlay"].is_object());
    EXPECT_EQ(garden[2]["selectedBuildingIndex"], -1);
    EXPECT_EQ(statues(garden[2]), std::vector<Json> { statue });
    EXPECT_EQ(tutorial[3]["step"], 26) << "only the tap inside moved on";
    EXPECT_TRUE(noUnknownCommands(*m_server));
}

// The whole promise of the resumed step: the overlay's click area stands over the tap-to-finish
// wherever the resumed camera shows it, so a tap there finishes the statue, shows step 26 and saves
// stage "16".
TEST_F(TutorialResumeAtFinish, ATapInsideTheClickAreaReachesTheTapToFinish)
{
    ASSERT_NO_FATAL_FAILURE(playToTheFinish());
    ASSERT_EQ(garden[1]["tapToFinish"].size(), 1u);
    const Json& button = garden[1]["tapToFinish"][0];
    const double cx = button["x"].get<double>() + button["width"].get<double>() / 2;
    const double cy = button["y"].get<double>() + button["height"].get<double>() / 2;
    const Json& click = tutorial[1]["overlay"]["click"];
    const double clickX = click["x"].get<double>() + click["width"].get<double>() / 2;
    const double clickY = click["y"].get<double>() + click["height"].get<double>() / 2;
    EXPECT_LT(std::hypot(cx - clickX, cy - clickY), 1)
        << "the tap-to-finish is at " << button.dump() << ", the click area at " << click.dump();
    EXPECT_GE(click["width"].get<double>(), button["width"].get<double>()) << "the click area covers the button";
    EXPECT_EQ(tutorial[3]["step"], 26) << "the tap inside the click area finished the statue";
    // Then on by touch to the end.
    EXPECT_EQ(savedStages(), (std::vector<std::string> { "16", "17" }));
}

} // namespace
} // namespace tessaly::test::newplayer
