#pragma once

#include <cstdint>
#include <vector>

namespace tessaly::isoview {

// The demo content's ground pictures, for content folders that carry none: one cell's diamond,
// 98 x 48, with a darker rim so the grid shows.
class GroundPictures {
public:
    static constexpr int kWidth = 98;
    static constexpr int kHeight = 48;

    // Kind 0 is the garden's dirt, kind 1 the grass of the border. Empty when encoding fails.
    static std::vector<std::uint8_t> png(int kind);
};

} // namespace tessaly::isoview
