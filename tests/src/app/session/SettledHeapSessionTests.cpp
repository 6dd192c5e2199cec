// The heap of the whole client once a player has closed the start's popups with their buttons and
// stays in the garden: what those popups freed goes back to the system, as the game's own memory
// is read from outside.
#include "app/GameViewController.h"
#include "app/PopupHeapReturn.h"
#include "foundation/DeviceInfo.h"
#include "foundation/HeapSettings.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A sanitizer's allocator replaces the C library's: the heap trimmed is not the one in use.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace tessaly::test {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// What a trim may still find to give back in a settled garden: a few pages freed since.
constexpr double kLeftForATrimMiB = 1.5;

// The player's first taps: the newspaper's Done, then the social popup it hands over to.
constexpr const char* kFirstTaps[] = {
    "wait view id:NewsPaper within 10",
    "advance 4",
    "tap id:newspaper.done",
    "wait view id:socialDone within 5",
    "advance 2",
    "tap id:socialDone",
    "wait gone id:socialDone within 5",
};

// Private anonymous memory a trim made now would hand back, in MiB.
double givenBackByATrim()
{
    const double before = double(DeviceInfo::anonymousMemory()) / kMiB;
    HeapSettings::returnFreedHeap();
    return before - double(DeviceInfo::anonymousMemory()) / kMiB;
}

class SettledHeapSession : public GameSessionFixture {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.closeStartPopups = false;
        return options;
    }
    void SetUp() override
    {
        // As the game's own start sets the allocator: freed heap kept for reuse.
        HeapSettings::keepFreedHeapForReuse();
        GameSessionFixture::SetUp();
    }
    void TearDown() override
    {
        GameSessionFixture::TearDown();
        // The allocator's defaults again for whatever runs next in this program.
        HeapSettings::setThresholds(std::size_t(128) << 10, std::size_t(128) << 10);
        HeapSettings::setFastLists(true);
    }
};

TEST_F(SettledHeapSession, TheStartsPopupsClosedByTapsLeaveNoFreedHeapBehind)
{
    if (__sanitizer_get_current_allocated_bytes)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in its own quarantine";
    ASSERT_TRUE(server().controlJson("/_control/player", { { "name", "social" } }));
    ASSERT_TRUE(session().runToReady());
    for (const char* step : kFirstTaps)
        ASSERT_TRUE(session().step(step)) << step;
    ASSERT_TRUE(session().step("wait state gardenSettled true within 30"));
    // The popups' composes and pictures are freed by now; the return waits for the screen to
    // have stilled.
    ASSERT_TRUE(session().step("advance " + std::to_string(PopupHeapReturn::kQuietSeconds + 1)));

    const double left = givenBackByATrim();
    EXPECT_LE(left, kLeftForATrimMiB) << "the settled garden still held " << left
                                      << " MiB of freed heap after the start's popups closed";
    // And the garden standing still for long after does not gather freed heap again.
    ASSERT_TRUE(session().step("advance 30"));
    EXPECT_LE(givenBackByATrim(), kLeftForATrimMiB);
}

} // namespace
} // namespace tessaly::test
