#include "bldManager/RenderInfo.h"

namespace tessaly {

std::int32_t frameListHash(const std::vector<int>& values)
{
    std::uint32_t h = static_cast<std::uint32_t>(values.size());
    for (int v : values)
        h = static_cast<std::uint32_t>(v) ^ (h << 5);
    return static_cast<std::int32_t>(h & 0x7FFFFFFFu);
}

// The hash of the two-item list { state, listHash }, without building the list.
std::int32_t frameKey(int state, std::int32_t listHash)
{
    std::uint32_t h = 2;
    h = static_cast<std::uint32_t>(state) ^ (h << 5);
    h = static_cast<std::uint32_t>(listHash) ^ (h << 5);
    return static_cast<std::int32_t>(h & 0x7FFFFFFFu);
}

} // namespace tessaly
