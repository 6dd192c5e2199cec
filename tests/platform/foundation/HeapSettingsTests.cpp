#include "foundation/HeapSettings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <malloc.h>

using namespace tessaly;

namespace {

// Frees many small blocks of one size (more than the allocator's per-thread cache holds) and
// answers how many more blocks wait on its fast lists afterwards than before. The blocks alternate with kept
// ones, so none of them merges into the heap's top.
std::size_t smallBlocksLeftOnFastLists()
{
    std::vector<void*> freed, kept;
    for (int i = 0; i < 200; ++i) {
        freed.push_back(std::malloc(48));
        kept.push_back(std::malloc(48));
    }
    const std::size_t before = mallinfo2().smblks;
    for (void* p : freed)
        std::free(p);
    const std::size_t waiting = mallinfo2().smblks - before;
    for (void* p : kept)
        std::free(p);
    return waiting;
}

// A garden's whole frame as the GL driver allocates it: blocks of 64 KiB (its binned scene's data),
// all freed once the frame is drawn.
struct FrameMemory {
    const char* name;
    std::size_t bytes;
};

void PrintTo(const FrameMemory& frame, std::ostream* out)
{
    *out << frame.name;
}

class HeapSettingsFrame : public ::testing::TestWithParam<FrameMemory> {
protected:
    void TearDown() override
    {
        // The allocator's defaults again for the other tests of this program.
        HeapSettings::setThresholds(std::size_t(128) << 10, std::size_t(128) << 10);
        HeapSettings::setFastLists(true);
    }
};

constexpr std::size_t kDriverBlock = std::size_t(64) << 10;

} // namespace

TEST_P(HeapSettingsFrame, AWholeFramesDriverMemoryStaysForTheNextFrame)
{
    if (mallinfo2().arena == 0)
        GTEST_SKIP() << "this allocator keeps no heap of the C library's";
    ASSERT_TRUE(HeapSettings::keepFreedHeapForReuse());
    // The frame's blocks come from the heap's top, with nothing else allocated above them: the list
    // of them is taken first.
    std::vector<void*> frame;
    frame.reserve(GetParam().bytes / kDriverBlock + 1);
    for (std::size_t taken = 0; taken < GetParam().bytes; taken += kDriverBlock) {
        void* block = std::malloc(kDriverBlock);
        ASSERT_NE(block, nullptr);
        // Touched, as the driver writes the triangles it bins.
        static_cast<char*>(block)[0] = 1;
        frame.push_back(block);
    }
    const std::size_t heapDrawing = mallinfo2().arena;
    for (void* block : frame)
        std::free(block);
    // Given back, the next whole frame faults every page of it in again.
    EXPECT_EQ(mallinfo2().arena, heapDrawing);
}

INSTANTIATE_TEST_SUITE_P(Gardens, HeapSettingsFrame,
    ::testing::Values(FrameMemory { "FourThousandBuildingsDrawnWhole", std::size_t(19) << 20 },
        FrameMemory { "TwiceThat", std::size_t(38) << 20 }),
    [](const ::testing::TestParamInfo<FrameMemory>& info) { return std::string(info.param.name); });

TEST(HeapSettings, TheGameMergesSmallFreedBlocksAtOnce)
{
    // A sanitizer's allocator takes no settings and keeps no fast lists.
    if (!HeapSettings::setFastLists(true) || smallBlocksLeftOnFastLists() == 0)
        GTEST_SKIP() << "this allocator keeps no fast lists to count";

    EXPECT_TRUE(HeapSettings::keepFreedHeapForReuse());
    EXPECT_EQ(smallBlocksLeftOnFastLists(), 0u);

    // The allocator's default again for the other tests of this program.
    HeapSettings::setFastLists(true);
}
