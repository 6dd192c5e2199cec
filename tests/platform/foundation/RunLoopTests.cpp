/*
 * Drives a run loop on a hand-moved clock, so that timers, posted work, socket watches and display
 * links can be checked against exact dates. Tests schedule through loop(), then call advance() to
 * move time and fire what falls due on the way, or pump() for one pass at the present instant.
 * runUntil() waits in real time and leaves the manual clock alone. Callbacks record into locals or
 * m_log, which are compared afterwards. The last two tests work without the fixture and cover the
 * main loop's replacement and the system clock.
 */
#include "foundation/DisplayLink.h"
#include "foundation/RunLoop.h"
#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessaly {
namespace {

using test::ManualClockFixture;

class RunLoopTest : public ManualClockFixture {
protected:
    // Monotonic seconds since the test began, for readable expectations.
    double elapsed() { return loop().time() - m_start; }

    // Initialised after the base fixture is built, so loop() is already usable here. Expectations
    // use differences from this value and do not depend on where the clock starts.
    double m_start = loop().time();
    std::vector<std::string> m_log;
};

TEST_F(RunLoopTest, FiresDueTimersInFireDateOrderWithTiesInSchedulingOrder)
{
    struct Case {
        const char* name;
        double delay;
    };
    const Case cases[] = { { "c", 3 }, { "a", 1 }, { "b1", 2 }, { "b2", 2 }, { "z", 0 }, { "late", 10 } };
    for (const auto& c : cases)
        loop().performAfterDelay(c.delay, [this, name = std::string(c.name)] { m_log.push_back(name); });

    // The end of the advance is inclusive: "c", due at exactly 3, fires. Only "late", due at 10,
    // stays scheduled.
    advance(3);
    EXPECT_EQ(m_log, (std::vector<std::string> { "z", "a", "b1", "b2", "c" }));
    EXPECT_DOUBLE_EQ(elapsed(), 3);
    EXPECT_EQ(loop().scheduledTimerCount(), 1u);
}

TEST_F(RunLoopTest, TimerScheduledByACallbackFiresInsideTheSameAdvanceAtItsOwnDate)
{
    std::vector<double> seen;
    loop().performAfterDelay(1, [&] {
        seen.push_back(elapsed());
        loop().performAfterDelay(0.5, [&] {
            seen.push_back(elapsed());
            loop().performAfterDelay(0, [&] { seen.push_back(elapsed()); });
            loop().performAfterDelay(5, [&] { seen.push_back(elapsed()); }); // beyond this advance
        });
    });
    // Scheduled before the chain but due later than its second link.
    loop().performAfterDelay(1.75, [&] { seen.push_back(elapsed()); });

    // The chain runs at 1, then 1 + 0.5 = 1.5, then 1.5 again for the zero delay. The call due at
    // 1.75 comes after these although it was scheduled before them. The last link is due at 1.5 +
    // 5 = 6.5, which the next advance reaches.
    advance(2);
    EXPECT_EQ(seen, (std::vector<double> { 1, 1.5, 1.5, 1.75 }));
    EXPECT_DOUBLE_EQ(elapsed(), 2);
    advance(10);
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_DOUBLE_EQ(seen.back(), 6.5);
}

TEST_F(RunLoopTest, TimerInvalidatedByAnEarlierOneInTheSameAdvanceDoesNotFire)
{
    TimerRef victim = loop().performAfterDelay(2, [this] { m_log.push_back("victim"); });
    // Declared before the killer so that its callback can refer to it, but assigned after the
    // killer is scheduled. Ties fire in scheduling order, so the killer runs first at instant 1.
    TimerRef sameDateVictim;
    loop().performAfterDelay(1, [&] {
        m_log.push_back("killer");
        victim->invalidate();
        sameDateVictim->invalidate(); // due at the same instant as this callback
    });
    sameDateVictim = loop().performAfterDelay(1, [this] { m_log.push_back("sameDateVictim"); });

    advance(5);
    EXPECT_EQ(m_log, (std::vector<std::string> { "killer" }));
    EXPECT_FALSE(victim->isValid());
    EXPECT_EQ(loop().scheduledTimerCount(), 0u);
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsScheduleAndCountsExactly)
{
    std::vector<double> fires;
    TimerRef timer = loop().scheduleTimer(0.25, true, [&](Timer&) { fires.push_back(elapsed()); });
    advance(0.2);
    EXPECT_TRUE(fires.empty());
    // Time goes from 0.2 to 1.0, and the firing due exactly at 1.0 is included.
    advance(0.8);
    EXPECT_EQ(fires, (std::vector<double> { 0.25, 0.5, 0.75, 1.0 }));

    // 1/20 s steps land exactly: integer microseconds underneath.
    int frames = 0;
    TimerRef frameTimer = loop().scheduleTimer(0.05, true, [&](Timer&) { ++frames; });
    // Twenty steps of 0.05 bring the time from 1.0 to 2.0. The quarter-second timer adds four
    // firings to its four, making 8, and is next due at 2.25.
    for (int i = 0; i < 20; ++i)
        advance(0.05);
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(fires.size(), 8u);
    EXPECT_TRUE(timer->isValid());
    EXPECT_TRUE(timer->repeats());
    EXPECT_DOUBLE_EQ(timer->fireDate() - m_start, 2.25);
}

TEST_F(RunLoopTest, LateRepeatingTimerFiresOnceAndSkipsMissedFirings)
{
    int count = 0;
    TimerRef timer = loop().scheduleTimer(1, true, [&](Timer&) { ++count; });
    clock().advance(3.5); // time passes without the loop running, as in a long frame
    // The dates 1, 2 and 3 have all passed at 3.5, yet one pass fires the timer once. The next
    // date is 4, not 3.5 + 1 = 4.5, so the half-second advance below is enough to fire it again.
    loop().pump();
    EXPECT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(timer->fireDate() - m_start, 4); // still on the original whole-second grid
    advance(0.5);
    EXPECT_EQ(count, 2);
}

TEST_F(RunLoopTest, RepeatingTimerInvalidatedInsideItsCallbackStops)
{
    int count = 0;
    // The reference count shows whether the callback still exists: one reference is this local,
    // the other belongs to the lambda held by the timer.
    auto captured = std::make_shared<int>(7);
    loop().scheduleTimer(1, true, [&, captured](Timer& t) {
        if (++count == 3)
            t.invalidate();
    });
    EXPECT_EQ(captured.use_count(), 2);
    advance(10);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(captured.use_count(), 1) << "an invalidated timer releases its callback";
    EXPECT_EQ(loop().scheduledTimerCount(), 0u);
}

TEST_F(RunLoopTest, OneShotTimerIsValidUntilItFiresAndItsHandleIsOptional)
{
    bool fired = false;
    TimerRef handle = loop().performAfterDelay(1, [&] { fired = true; });
    // With no handle kept here, the loop itself has to keep the timer alive until it fires.
    loop().performAfterDelay(1, [this] { m_log.push_back("unowned"); }); // handle dropped at once
    EXPECT_TRUE(handle->isValid());
    advance(1);
    EXPECT_TRUE(fired);
    EXPECT_FALSE(handle->isValid());
    EXPECT_EQ(m_log, (std::vector<std::string> { "unowned" }));
    handle->invalidate(); // harmless afterwards
}

TEST_F(RunLoopTest, CancelledDelayedCallNeverRuns)
{
    TimerRef call = loop().performAfterDelay(0.1, [this] { m_log.push_back("cancelled"); });
    loop().performAfterDelay(0.2, [this] { m_log.push_back("kept"); });
    call->invalidate();
    advance(1);
    EXPECT_EQ(m_log, (std::vector<std::string> { "kept" }));
}

TEST_F(RunLoopTest, ZeroDelayCallRunsOnTheNextPassWithoutTimeMoving)
{
    loop().performAfterDelay(0, [this] { m_log.push_back("now"); });
    loop().performAfterDelay(0.001, [this] { m_log.push_back("later"); });
    loop().pump();
    EXPECT_EQ(m_log, (std::vector<std::string> { "now" }));
    EXPECT_DOUBLE_EQ(elapsed(), 0);
}

TEST_F(RunLoopTest, SelfReschedulingZeroDelayCallDoesNotStarveAPass)
{
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        loop().performAfterDelay(0, again);
    };
    // Each run schedules another call that is due at once. A pass must leave that one for the next
    // pass, or pump() would never return.
    loop().performAfterDelay(0, again);
    loop().pump();
    EXPECT_EQ(runs, 1);
    loop().pump();
    EXPECT_EQ(runs, 2);
}

TEST_F(RunLoopTest, HandlesOutliveTheirLoop)
{
    TimerRef orphan;
    {
        // Destroying the loop must invalidate its timers. The handle still owns the timer object,
        // so the later calls on it must work without a loop.
        RunLoop local(std::make_shared<ManualClock>());
        orphan = local.scheduleTimer(1, true, [](Timer&) {});
    }
    EXPECT_FALSE(orphan->isValid());
    orphan->invalidate();
}

TEST_F(RunLoopTest, PerformOnMainFromSeveralThreadsRunsEverythingOnTheLoopThreadInPostingOrder)
{
    constexpr int threads = 4;
    constexpr int perThread = 250;
    // These plain variables need no lock because the posted callbacks that change them run on the
    // loop's thread. A callback run on a posting thread would make them a data race.
    std::vector<std::vector<int>> received(threads);
    int total = 0;
    const auto loopThread = std::this_thread::get_id();
    bool wrongThread = false;

    auto target = loop().shared_from_this();
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        // The index t is captured by value because the loop variable changes while the threads
        // run. Holding target keeps the loop alive for as long as a thread may post to it.
        posters.emplace_back([&, t, target] {
            for (int i = 0; i < perThread; ++i) {
                target->performOnMain([&, t, i] {
                    wrongThread |= std::this_thread::get_id() != loopThread;
                    received[t].push_back(i);
                    ++total;
                });
            }
        });
    }
    const bool done = loop().runUntil([&] { return total == threads * perThread; }, 10);
    // Joining comes before ASSERT_TRUE, which returns from the test on failure; destroying a
    // thread that is still joinable would terminate the process.
    for (auto& poster : posters)
        poster.join();
    ASSERT_TRUE(done);
    EXPECT_FALSE(wrongThread);
    // Order is promised within each poster only, so each thread's numbers must read 0 to 249 while
    // the threads may interleave freely.
    for (const auto& sequence : received) {
        ASSERT_EQ(sequence.size(), static_cast<std::size_t>(perThread));
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ(sequence[i], i);
    }
    EXPECT_DOUBLE_EQ(elapsed(), 0) << "waiting for posted work does not move the manual clock";
}

TEST_F(RunLoopTest, WorkPostedByPostedWorkWaitsForTheNextPass)
{
    loop().performOnMain([this] {
        m_log.push_back("first");
        loop().performOnMain([this] { m_log.push_back("second"); });
    });
    loop().pump();
    EXPECT_EQ(m_log, (std::vector<std::string> { "first" }));
    loop().pump();
    EXPECT_EQ(m_log.size(), 2u);
}

// Owns both ends of a pipe and closes them when it goes. The descriptors are non-blocking, so a
// read with no data fails at once instead of hanging the test.
class Pipe {
public:
    Pipe() { EXPECT_EQ(pipe2(m_fds, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe()
    {
        close(m_fds[0]);
        close(m_fds[1]);
    }
    int readEnd() const { return m_fds[0]; }
    void put(char c) { EXPECT_EQ(write(m_fds[1], &c, 1), 1); }

private:
    int m_fds[2] = { -1, -1 };
};

TEST_F(RunLoopTest, SocketSourcesReportReadinessAndRemovedWatchesAreNotCalled)
{
    Pipe first, second;
    std::vector<std::pair<int, unsigned>> calls;
    loop().watchSocket(first.readEnd(), RunLoop::SocketRead, [&](int fd, unsigned events) {
        calls.emplace_back(fd, events);
        char c;
        // Taking the byte leaves the pipe empty, so it does not report ready again until 'z' is
        // written.
        EXPECT_EQ(read(fd, &c, 1), 1);
        loop().unwatchSocket(second.readEnd()); // ready in the same pass
    });
    loop().watchSocket(
        second.readEnd(), RunLoop::SocketRead, [&](int fd, unsigned events) { calls.emplace_back(fd, events); });

    loop().pump();
    EXPECT_TRUE(calls.empty());
    // Both become ready before the pass; whichever runs first, the other must not run after
    // removal. Ordering is by descriptor, and the first pipe was created first.
    first.put('x');
    second.put('y');
    loop().pump();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(first.readEnd(), static_cast<unsigned>(RunLoop::SocketRead)));

    // The second watch was removed inside the callback and this removes the first, so no watch is
    // left when the pipes close their descriptors.
    loop().unwatchSocket(first.readEnd());
    first.put('z');
    loop().pump();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(RunLoopTest, RunUntilIsBoundedInRealTimeAndLeavesTheManualClockAlone)
{
    bool fired = false;
    loop().performAfterDelay(1, [&] { fired = true; });
    // The timer needs one manual second, but only real time passes here, so the wait gives up
    // after 0.02 real seconds.
    EXPECT_FALSE(loop().runUntil([&] { return fired; }, 0.02));
    EXPECT_FALSE(fired);
    EXPECT_DOUBLE_EQ(elapsed(), 0);
}

TEST_F(RunLoopTest, RealTimeCallsRunUnderAManualClock)
{
    bool ran = false;
    // This delay follows real time, so runUntil() can deliver it while the manual clock stands
    // still.
    loop().performAfterRealDelay(0, [&] { ran = true; });
    EXPECT_TRUE(loop().runUntil([&] { return ran; }, 5));
}

TEST_F(RunLoopTest, StopEndsRunFromAnotherThread)
{
    auto target = loop().shared_from_this();
    // stop() is posted rather than called from this thread, so it runs within run() even if the
    // thread gets there first.
    std::thread stopper([target] { target->performOnMain([target] { target->stop(); }); });
    loop().run();
    stopper.join();
}

TEST_F(RunLoopTest, DisplayLinkDeliversTwentyFramesASecondUntilStopped)
{
    std::vector<double> stamps;
    DisplayLink link(loop(), [&](DisplayLink& l) { stamps.push_back(l.timestamp() - m_start); });
    advance(1);
    EXPECT_TRUE(stamps.empty()) << "a link delivers nothing before start()";
    link.start();
    // A second start() must not double the frames: starting at 1, twenty intervals of 0.05 give
    // stamps from 1.05 to 2.0.
    link.start();
    advance(1);
    ASSERT_EQ(stamps.size(), 20u);
    EXPECT_NEAR(stamps.front(), 1.05, 1e-6);
    EXPECT_NEAR(stamps.back(), 2.0, 1e-6);
    link.stop();
    advance(1);
    EXPECT_EQ(link.frameCount(), 20u);
    EXPECT_FALSE(link.isRunning());
}

// A timer put on a running link's beat fires at the link's instants, each time right after the
// frame, so the two share every wake; a first date already past fires at once.
TEST_F(RunLoopTest, ATimerOnADisplayLinksBeatFiresRightAfterEachFrame)
{
    DisplayLink link(loop(), [&](DisplayLink& l) { m_log.push_back("frame " + std::to_string(l.frameCount())); });
    advance(0.02);
    link.start();
    EXPECT_FALSE(DisplayLink(loop(), {}).nextFrameDate()) << "a link that is not running has no next frame";
    ASSERT_TRUE(link.nextFrameDate());
    EXPECT_NEAR(*link.nextFrameDate() - m_start, 0.07, 1e-6);
    // Scheduled off the beat at first, as a window's polling is.
    int composes = 0;
    // Started at 0.02, this timer would first fire at 0.07. It is invalidated at 0.03, so composes
    // stays 0.
    TimerRef other = loop().scheduleTimer(0.05, true, [&](Timer&) { ++composes; });
    advance(0.01);
    TimerRef beat = loop().scheduleTimerAt(*link.nextFrameDate(), 0.05,
        [&](Timer&) { m_log.push_back("compose after frame " + std::to_string(link.frameCount())); });
    other->invalidate();
    // Time goes from 0.03 to 1.02. Frames fall at 0.07, 0.12 and so on up to 0.07 + 19 * 0.05 =
    // 1.02, so 20 frames and 20 composes make 40 entries.
    advance(0.99);
    ASSERT_EQ(m_log.size(), 40u);
    for (std::size_t i = 0; i < m_log.size(); i += 2) {
        EXPECT_EQ(m_log[i], "frame " + std::to_string(i / 2 + 1));
        EXPECT_EQ(m_log[i + 1], "compose after frame " + std::to_string(i / 2 + 1));
    }
    EXPECT_DOUBLE_EQ(beat->fireDate(), *link.nextFrameDate());
    EXPECT_EQ(composes, 0);

    std::vector<double> late;
    // The first date is 0.82, already past at 1.02, so it fires on the empty advance. The next
    // firing is counted from there, 1.02 + 0.25 = 1.27, and not from 0.82, which would give 1.07.
    TimerRef past = loop().scheduleTimerAt(loop().time() - 0.2, 0.25, [&](Timer&) { late.push_back(elapsed()); });
    advance(0);
    advance(0.3);
    ASSERT_EQ(late.size(), 2u);
    EXPECT_NEAR(late[0], 1.02, 1e-6);
    EXPECT_NEAR(late[1], 1.27, 1e-6);
}

TEST(RunLoopMain, ScopedManualLoopIsInstalledAndRestored)
{
    // The address identifies the loop, so the later comparison proves that the same object is back
    // and not merely an equivalent one.
    RunLoop* before = &RunLoop::main();
    {
        test::ScopedManualRunLoop manual;
        EXPECT_EQ(&RunLoop::main(), &manual.loop());
        EXPECT_TRUE(RunLoop::main().clock().isManual());
    }
    EXPECT_EQ(&RunLoop::main(), before);
    EXPECT_FALSE(RunLoop::main().clock().isManual());
}

TEST(RunLoopSystemClock, TimerFiresAfterRealTimePasses)
{
    // A default-constructed loop follows the system clock, so the 5 seconds are only an upper
    // limit and the wait ends once the timer fires.
    RunLoop loop;
    bool fired = false;
    loop.performAfterDelay(0.001, [&] { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, 5));
}

} // namespace
} // namespace tessaly
