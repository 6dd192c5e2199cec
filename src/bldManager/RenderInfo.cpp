#include "bldManager/RenderInfo.h"

namespace tessaly {

std::int32_t frameListHash(const std::vector<int>& values)
{
    std::uint32_t h = static_cast<std::uint32_t>(values.size());
    for (int v : values)
        h = static_cast<std::uint32_t>(v) ^ (h << 5);
    return static_cast<std::int32_t>(h & 0x7FFFFFFFu);
}

std::int32_t frameKey(int state, std::int32_t listHash)
{
    return frameListHash({ state, listHash });
}

} // namespace tessaly
