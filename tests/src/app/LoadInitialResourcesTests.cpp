// The start-up phases against stub jobs on the manual clock: the order of the jobs, the progress
// of each tick, the jobs started together, the end, and reports that come twice, early or late.

#include "StartupFakes.h"
#include "app/startup/LoadInitialResources.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "support/ConsoleCapture.h"
#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace tessaly::test {
namespace {

const std::vector<std::string> kJobsWithUpgrades
    = { "config", "crash", "bootstrap", "assets", "texts", "decoration texts", "decorations", "stories", "friends",
          "newspaper", "quests", "gifts", "launch report", "requests", "ab", "materials", "views" };

class LoadInitialResourcesTests : public ManualClockFixture {
protected:
    void SetUp() override
    {
        m_actions = std::make_shared<ActionManager>();
        m_actions->registerAction(LoadInitialResources::kClassName, [this] {
            m_action = std::make_shared<LoadInitialResources>();
            return m_action;
        });
        m_serverSession.emplace(ServerSession::Parts { .actions = m_actions });
    }
    void TearDown() override { m_serverSession.reset(); }

    void start() { m_actions->executeActionId(100100, LoadInitialResources::kClassName, m_host, Value()); }
    // The oldest started job that has not reported yet reports.
    void complete() { m_host->jobs->completeNext(); }
    // One tick, then the jobs it started (if any) report, each once.
    void tickAndComplete()
    {
        const std::size_t before = m_host->jobs->reports.size();
        advance(LoadInitialResources::kUpdateFrequency);
        for (std::size_t i = before; i < m_host->jobs->reports.size(); ++i)
            complete();
    }
    // The crash upload, the launch report and the views report nothing of their own.
    static bool postsCompletion(const std::string& job)
    {
        return job != "crash" && job != "launch report" && job != "views";
    }
    std::vector<double> progressOf(std::initializer_list<int> phases, double divisor)
    {
        std::vector<double> out;
        for (int p : phases)
            out.push_back(p / divisor);
        return out;
    }

    std::shared_ptr<StubStartupHost> m_host = std::make_shared<StubStartupHost>();
    std::shared_ptr<ActionManager> m_actions;
    // The start-up the last start() made.
    std::shared_ptr<LoadInitialResources> m_action;
    std::optional<ServerSession> m_serverSession;
};

TEST_F(LoadInitialResourcesTests, WithUpgradesEveryJobRunsOnceInOrderAndTheProgressEndsAt30Of29)
{
    start();
    for (int i = 0; i < 40 && m_host->completed.empty(); ++i)
        tickAndComplete();
    EXPECT_EQ(m_host->jobs->jobs, kJobsWithUpgrades);
    ASSERT_EQ(m_host->completed, std::vector<int> { 100100 });
    EXPECT_EQ(m_host->xpromoRequests, 1);
    const auto& progress = m_host->jobs->progresses;
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.front(), 1 / 29.0);
    EXPECT_DOUBLE_EQ(progress.back(), 30 / 29.0);
    // A tick starts a job (odd phase), the completion moves to the next even phase, whose tick
    // starts the next: the bar shows 1, 3, 5 ... 27 of 29, then 30 of 29.
    std::vector<double> expected;
    for (int phase = 1; phase <= 27; phase += 2)
        expected.push_back(phase / 29.0);
    expected.push_back(30 / 29.0);
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(m_actions->runningCount(), 0u);
    // Ended: later ticks and completions do nothing.
    advance(1);
    complete();
    EXPECT_EQ(m_host->completed.size(), 1u);
    EXPECT_EQ(m_host->jobs->jobs.size(), kJobsWithUpgrades.size());
}

TEST_F(LoadInitialResourcesTests, WithoutUpgradesTheMaterialsAreSkippedAndTheProgressEndsAt28Of27)
{
    m_host->jobs->upgrades = false;
    start();
    for (int i = 0; i < 40 && m_host->completed.empty(); ++i)
        tickAndComplete();
    auto expectedJobs = kJobsWithUpgrades;
    std::erase(expectedJobs, "materials");
    EXPECT_EQ(m_host->jobs->jobs, expectedJobs);
    ASSERT_EQ(m_host->completed.size(), 1u);
    EXPECT_DOUBLE_EQ(m_host->jobs->progresses.front(), 1 / 27.0);
    EXPECT_DOUBLE_EQ(m_host->jobs->progresses.back(), 28 / 27.0);
}

// The terminal shows one line as each phase starts, and nothing else at its level.
TEST_F(LoadInitialResourcesTests, EachPhaseNamesItselfOnTheConsoleAsItStarts)
{
    struct Case {
        bool upgrades;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { false,
            { "start-up 1: the server's configuration", "start-up 2: the player's data",
                "start-up 3: the asset pipeline", "start-up 4: analytics and texts",
                "start-up 5: the decorations' texts", "start-up 6: the decorations", "start-up 7: the stories",
                "start-up 8: the friends", "start-up 9: the newspaper", "start-up 10: the quests",
                "start-up 11: the gifts", "start-up 12: the launch report and requests", "start-up 13: the A/B tests",
                "start-up 14: the garden" } },
        { true,
            { "start-up 1: the server's configuration", "start-up 2: the player's data",
                "start-up 3: the asset pipeline", "start-up 4: analytics and texts",
                "start-up 5: the decorations' texts", "start-up 6: the decorations", "start-up 7: the stories",
                "start-up 8: the friends", "start-up 9: the newspaper", "start-up 10: the quests",
                "start-up 11: the gifts", "start-up 12: the launch report and requests", "start-up 13: the A/B tests",
                "start-up 14: the materials", "start-up 15: the garden" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upgrades ? "with upgrades" : "without upgrades");
        m_host = std::make_shared<StubStartupHost>();
        m_host->jobs->upgrades = c.upgrades;
        ConsoleCapture console;
        start();
        for (int i = 0; i < 40 && m_host->completed.empty(); ++i)
            tickAndComplete();
        std::vector<std::string> lines;
        for (const auto& line : console.lines())
            if (line.level != LogLevel::Debug)
                lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(LoadInitialResourcesTests, AJobThatCompletesWhileItStartsIsCounted)
{
    m_host->jobs->completeAtOnce = true;
    start();
    for (int i = 0; i < 40 && m_host->completed.empty(); ++i)
        advance(LoadInitialResources::kUpdateFrequency);
    EXPECT_EQ(m_host->jobs->jobs, kJobsWithUpgrades);
    EXPECT_EQ(m_host->completed.size(), 1u);
}

// A report counts once: a second one from the job just done (its phase passed, the next job not yet
// started) and one from a job done long before are both ignored and counted, so no job is skipped;
// so are reports after the end.
TEST_F(LoadInitialResourcesTests, DuplicateAndLateReportsSkipNoJob)
{
    start();
    advance(LoadInitialResources::kUpdateFrequency); // phase 0 starts the configuration
    complete();
    m_host->jobs->reportOf("config"); // again: phase 2 waits for no job yet
    advance(LoadInitialResources::kUpdateFrequency); // phase 2 starts crash + bootstrap
    EXPECT_EQ(m_host->jobs->jobs, (std::vector<std::string> { "config", "crash", "bootstrap" }));
    EXPECT_EQ(m_action->ignoredCompletions(), 1);
    complete();
    // A late report between two jobs.
    m_host->jobs->reportOf("config");
    advance(LoadInitialResources::kUpdateFrequency);
    EXPECT_EQ(m_host->jobs->jobs.back(), "assets");
    EXPECT_EQ(m_action->ignoredCompletions(), 2);
    // No report yet, and the config's once more: the machine waits, pumping the stream, and starts nothing.
    m_host->jobs->reportOf("config");
    const int pumps = m_host->jobs->pumps;
    advance(1);
    EXPECT_EQ(m_host->jobs->jobs.back(), "assets");
    EXPECT_GT(m_host->jobs->pumps, pumps);
    EXPECT_EQ(m_action->ignoredCompletions(), 3);
    for (int i = 0; i < 40 && m_host->completed.empty(); ++i) {
        complete();
        advance(LoadInitialResources::kUpdateFrequency);
    }
    EXPECT_EQ(m_host->jobs->jobs, kJobsWithUpgrades);
    ASSERT_EQ(m_host->completed.size(), 1u);
    m_host->jobs->reportOf("materials");
    EXPECT_EQ(m_action->ignoredCompletions(), 4);
    EXPECT_EQ(m_host->completed.size(), 1u);
}

TEST_F(LoadInitialResourcesTests, TheStreamIsPumpedFromPhaseFourOn)
{
    start();
    tickAndComplete(); // phase 0
    tickAndComplete(); // phase 2
    EXPECT_EQ(m_host->jobs->pumps, 0);
    advance(LoadInitialResources::kUpdateFrequency); // phase 4: now 5
    EXPECT_EQ(m_host->jobs->jobs.back(), "assets");
    EXPECT_EQ(m_host->jobs->pumps, 2) << "the pipeline's requests sent as it starts, then the tick's";
    advance(LoadInitialResources::kUpdateFrequency);
    EXPECT_EQ(m_host->jobs->pumps, 3) << "one a tick while a job is waited for";
}

// A streamed job ends inside a pump. The next job starts in that same tick and its requests go out
// with a second pump, so a streamed job costs one tick like any other.
TEST_F(LoadInitialResourcesTests, AJobEndedByThePumpHandsOnInTheSameTick)
{
    start();
    tickAndComplete(); // phase 0
    tickAndComplete(); // phase 2
    tickAndComplete(); // phase 4: the assets
    ASSERT_EQ(m_host->jobs->jobs.size(), 4u);
    // The texts end in the tick's pump: the decorations' texts and every job after them start in
    // that same tick.
    m_host->jobs->onPump = [&] {
        if (m_host->jobs->jobs.back() == "texts")
            complete();
    };
    advance(LoadInitialResources::kUpdateFrequency);
    ASSERT_EQ(m_host->jobs->jobs.size(), kJobsWithUpgrades.size() - 1) << "all but the views";
    EXPECT_EQ(m_host->jobs->jobs.back(), "materials");
}

// A completion between two ticks starts the next job at once, its requests sent with a pump,
// instead of at the next tick.
TEST_F(LoadInitialResourcesTests, AJobAnsweredBetweenTicksHandsOnAtOnce)
{
    start();
    tickAndComplete(); // phase 0: the completion steps the machine at the loop's next turn
    advance(0);
    EXPECT_EQ(m_host->jobs->jobs, (std::vector<std::string> { "config", "crash", "bootstrap" }));
    complete();
    advance(0);
    EXPECT_EQ(m_host->jobs->jobs.back(), "assets");
    const int pumps = m_host->jobs->pumps;
    complete();
    advance(0);
    EXPECT_EQ(m_host->jobs->jobs.back(), "texts");
    EXPECT_EQ(m_host->jobs->pumps, pumps + 1);
}

// From the decorations' texts on the jobs start together, in their order, in one step; their
// phases then pass one completion each, the bar moving with each, and the views wait for the last.
TEST_F(LoadInitialResourcesTests, TheJobsAfterTheTextsStartTogetherAndTheViewsWaitForEveryOne)
{
    for (bool upgrades : { true, false }) {
        SCOPED_TRACE(upgrades ? "with upgrades" : "without upgrades");
        m_host = std::make_shared<StubStartupHost>();
        m_host->jobs->upgrades = upgrades;
        start();
        for (int i = 0; i < 4; ++i)
            tickAndComplete();
        const double divisor = upgrades ? 29.0 : 27.0;
        advance(LoadInitialResources::kUpdateFrequency);
        auto together = std::vector<std::string>(kJobsWithUpgrades.begin(), kJobsWithUpgrades.end() - 1);
        if (!upgrades)
            std::erase(together, "materials");
        EXPECT_EQ(m_host->jobs->jobs, together);
        EXPECT_EQ(m_host->jobs->togetherStarts, 1);
        EXPECT_EQ(m_host->jobs->startedTogether, std::vector<std::string>(together.begin() + 5, together.end()));
        EXPECT_DOUBLE_EQ(m_host->jobs->progresses.back(), 9 / divisor);
        // Every completion but the last leaves the views waiting.
        const int owed = int(std::count_if(together.begin() + 5, together.end(), postsCompletion));
        for (int i = 0; i < owed - 1; ++i) {
            complete();
            advance(LoadInitialResources::kUpdateFrequency);
            EXPECT_DOUBLE_EQ(m_host->jobs->progresses.back(), (11 + 2 * i) / divisor) << i;
        }
        EXPECT_TRUE(m_host->completed.empty());
        EXPECT_EQ(m_host->jobs->jobs.back(), together.back());
        complete();
        advance(LoadInitialResources::kUpdateFrequency);
        EXPECT_EQ(m_host->jobs->jobs.back(), "views");
        EXPECT_EQ(m_host->completed.size(), 1u);
        EXPECT_DOUBLE_EQ(m_host->jobs->progresses.back(), (upgrades ? 30 : 28) / divisor);
    }
}

// A job started together with earlier ones that reports first is held: its phase passes as soon as
// the phases before it have, and the views still wait for every job.
TEST_F(LoadInitialResourcesTests, AJobStartedTogetherThatReportsFirstIsHeldUntilItsPhase)
{
    start();
    for (int i = 0; i < 4; ++i)
        tickAndComplete();
    advance(LoadInitialResources::kUpdateFrequency);
    ASSERT_EQ(m_host->jobs->jobs.back(), "materials");
    m_host->jobs->reportOf("ab");
    advance(LoadInitialResources::kUpdateFrequency);
    EXPECT_DOUBLE_EQ(m_host->jobs->progresses.back(), 9 / 29.0) << "the decorations' texts are still waited for";
    for (const char* job :
        { "decoration texts", "decorations", "stories", "friends", "newspaper", "quests", "gifts", "requests" })
        m_host->jobs->reportOf(job);
    advance(LoadInitialResources::kUpdateFrequency);
    EXPECT_DOUBLE_EQ(m_host->jobs->progresses.back(), 27 / 29.0) << "the A/B values' phase passed with the requests'";
    EXPECT_TRUE(m_host->completed.empty());
    m_host->jobs->reportOf("materials");
    advance(LoadInitialResources::kUpdateFrequency);
    EXPECT_EQ(m_host->jobs->jobs.back(), "views");
    EXPECT_EQ(m_host->completed.size(), 1u);
    EXPECT_EQ(m_action->ignoredCompletions(), 0);
}

TEST_F(LoadInitialResourcesTests, TheAssetPipelineWaitsForTheWorldWithoutHoldingATick)
{
    // The graphics driver still loads: the phases before the pipeline's run and the bar moves;
    // then the ticks pass (none blocks) until the world can be had, and the pipeline starts then.
    m_host->jobs->worldReady = false;
    start();
    for (int i = 0; i < 10; ++i)
        tickAndComplete();
    EXPECT_EQ(m_host->jobs->jobs, (std::vector<std::string> { "config", "crash", "bootstrap" }));
    ASSERT_FALSE(m_host->jobs->progresses.empty());
    EXPECT_DOUBLE_EQ(m_host->jobs->progresses.back(), 3 / 29.0);

    m_host->jobs->worldReady = true;
    tickAndComplete();
    EXPECT_EQ(m_host->jobs->jobs.back(), "assets");
    EXPECT_DOUBLE_EQ(m_host->jobs->progresses.back(), 5 / 29.0);
    for (int i = 0; i < 40 && m_host->completed.empty(); ++i)
        tickAndComplete();
    EXPECT_EQ(m_host->jobs->jobs, kJobsWithUpgrades);
}

// The driver's thread done, heard on the main thread: the waiting pipeline starts in the loop's
// next pass, no tick of the clock later; the same news before that phase changes nothing.
TEST_F(LoadInitialResourcesTests, TheWorldsReadinessStartsTheWaitingPipelineAtOnce)
{
    m_host->jobs->worldReady = false;
    start();
    NotificationCenter::defaultCenter().post(LoadInitialResources::kWorldReady);
    advance(0);
    EXPECT_TRUE(m_host->jobs->jobs.empty());
    for (int i = 0; i < 3; ++i)
        tickAndComplete();
    ASSERT_EQ(m_host->jobs->jobs, (std::vector<std::string> { "config", "crash", "bootstrap" }));

    m_host->jobs->worldReady = true;
    NotificationCenter::defaultCenter().post(LoadInitialResources::kWorldReady);
    EXPECT_TRUE(LoadInitialResources::anyStepPosted()) << "a script's clock would move past the step";
    advance(0);
    EXPECT_EQ(m_host->jobs->jobs.back(), "assets");
    EXPECT_FALSE(LoadInitialResources::anyStepPosted());
}

TEST_F(LoadInitialResourcesTests, AWorldStillNotReadyAfterASecondOfTicksIsTakenAllTheSame)
{
    // A driver that takes longer than a second (a stalled machine) no longer holds the start-up
    // back for good: the pipeline starts, waiting for the driver's thread then.
    m_host->jobs->worldReady = false;
    start();
    for (int i = 0; i < 2 + LoadInitialResources::kWorldWaitTicks; ++i)
        tickAndComplete();
    EXPECT_EQ(m_host->jobs->jobs.size(), 3u) << "still waiting after the first phases' two ticks";
    tickAndComplete();
    ASSERT_EQ(m_host->jobs->jobs.size(), 4u);
    EXPECT_EQ(m_host->jobs->jobs.back(), "assets");
}

TEST_F(LoadInitialResourcesTests, WithTheForcedRestartPopupUpNothingRuns)
{
    m_host->stop = true;
    start();
    advance(5);
    EXPECT_TRUE(m_host->jobs->jobs.empty());
    EXPECT_TRUE(m_host->completed.empty());
}

TEST_F(LoadInitialResourcesTests, TheForcedRestartFlagStopsTheMachineAtItsNextTick)
{
    start();
    tickAndComplete();
    m_host->stop = true;
    advance(5);
    m_host->stop = false;
    advance(5);
    EXPECT_EQ(m_host->jobs->jobs, std::vector<std::string> { "config" });
}

} // namespace
} // namespace tessaly::test
