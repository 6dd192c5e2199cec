#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tessaly {

class IBuildingArtDescription;

// The description of one picture of a building: which frames to draw for which state.
struct RenderInfo {
    // One rect index (or paletted frame index) per animation of the state, or the single base frame.
    std::vector<int> frames;
    int state = -1; // -1 when the building has no art
    int rpX = 0;
    int rpY = 0;
    bool isAnimated = false;
    // The building's asset description, held for the art cache; the reader never looks at it.
    std::shared_ptr<IBuildingArtDescription> description;
    std::int32_t hashCode = 0; // frameListHash of frames
};

// h = count; h = v ^ (h << 5) for each value, in 32 bits; the result without its sign bit.
std::int32_t frameListHash(const std::vector<int>& values);
// The key of a state's frame list in the precomposed frame table.
std::int32_t frameKey(int state, std::int32_t listHash);

} // namespace tessaly
