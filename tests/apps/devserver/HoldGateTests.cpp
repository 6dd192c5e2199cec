/*
 * Checks a gate that parks calling threads until they are released, turned away or told to stop.
 * Worker threads block in wait() and count their outcome in an atomic, while the test thread uses
 * awaitHeld() to learn that they are parked before it calls release() or shutdown(). Without that
 * step the asserted counts would depend on scheduling.
 */
#include "HoldGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tessaly::devserver {
namespace {

// Waits (yielding, without sleeping) until the gate holds `count` requests.
void awaitHeld(const HoldGate& gate, std::size_t count)
{
    while (gate.held() < count)
        std::this_thread::yield();
}

TEST(HoldGateTests, ReleasesOnlyWhatIsHeldAndSavesNothingForLater)
{
    HoldGate gate(8);
    EXPECT_EQ(gate.release(5), 0u);

    std::atomic<int> released { 0 };
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (gate.wait() == HoldGate::Outcome::Released)
                ++released;
        });
    }
    awaitHeld(gate, 3);
    EXPECT_EQ(gate.release(2), 2u);
    EXPECT_EQ(gate.held(), 1u);
    // One of the three waiters is left after release(2), so asking for five frees just that one.
    EXPECT_EQ(gate.release(5), 1u);
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_EQ(gate.held(), 0u);
}

TEST(HoldGateTests, RefusesBeyondCapacityAndLetsEveryoneGoAtShutdown)
{
    HoldGate gate(2);
    std::atomic<int> stopped { 0 };
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            if (gate.wait() == HoldGate::Outcome::ShuttingDown)
                ++stopped;
        });
    }
    awaitHeld(gate, 2);
    // Both places are taken, so this call returns on the test thread instead of blocking it.
    EXPECT_EQ(gate.wait(), HoldGate::Outcome::Full);
    gate.shutdown();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(stopped.load(), 2);
    EXPECT_EQ(gate.wait(), HoldGate::Outcome::ShuttingDown);
    // A delay ends at once when the server stops.
    EXPECT_FALSE(gate.sleep(std::chrono::hours(1)));
}

} // namespace
} // namespace tessaly::devserver
