#include "foundation/HeapSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

} // namespace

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
