#pragma once

#include "foundation/Result.h"

#include <cstdint>
#include <vector>

namespace tessaly {

// JPEG through libjpeg(-turbo): the garden snapshot kept for wall posts and visits.
class JpegEncoder {
public:
    // RGBA rows, top first; the alpha is dropped. Quality 1 to 100.
    static Result<std::vector<std::uint8_t>> encodeRgba(const std::uint8_t* rgba, int width, int height, int quality);
};

} // namespace tessaly
