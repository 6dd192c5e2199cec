#pragma once

#include <cstddef>

namespace tessaly {

// How the C library's allocator treats the memory the program frees.
class HeapSettings {
public:
    // The game's setting, made once at start before anything large is allocated. By default the
    // allocator hands the heap's free top back to the system after each large free and gives
    // large blocks mappings of their own, so every decoded reply or picture of some size pays
    // for fresh pages again (page faults, brk and mmap calls) once the last one was freed. With
    // fixed thresholds freed heap is kept for the next allocations: up to kTrimBytes of free top
    // stays, and blocks under kMapBytes come from the heap. Small freed blocks are also merged with
    // their free neighbours as they are freed instead of waiting on the allocator's fast lists:
    // otherwise the next large free sweeps a whole decoded tree's small blocks together at once,
    // which costs a large reply much more per value than a small one. Answers whether the
    // allocator took every value.
    static bool keepFreedHeapForReuse();

    // Free heap top kept before any is returned, and the size from which a block gets a mapping
    // of its own. A garden drawn whole hands the GL driver some 2 KB a quad for the frame (19 MB
    // at 4,000 buildings), freed at the frame's end on the heap's top: kept only to 16 MB it went
    // back at each whole frame of a pan and was faulted in again at the next. A still garden
    // returns it (GameViewController::returnStillFrameMemory).
    static constexpr std::size_t kTrimBytes = std::size_t(64) << 20;
    static constexpr std::size_t kMapBytes = std::size_t(4) << 20;

    // The thresholds alone with other values (the fast lists as they are), for measuring them.
    static bool setThresholds(std::size_t trimBytes, std::size_t mapBytes);
    // Small freed blocks kept on fast lists (the allocator's default) or merged as they are freed.
    static bool setFastLists(bool on);

    // Hands the pages of the heap's free blocks and of its free top back to the system: what
    // keepFreedHeapForReuse() keeps for the next burst of allocations, once a burst is over.
    // Answers whether any memory went back.
    static bool returnFreedHeap();

    // The allocator's blocks in use (heap and own mappings) and the heap's free blocks, in bytes.
    struct Use {
        std::size_t inUse = 0;
        std::size_t free = 0;
    };
    static Use use();
};

} // namespace tessaly
