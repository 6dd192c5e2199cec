#pragma once

namespace tessaly {

// A ground tile's world cell and kind (0 dirt inside the garden, 1 grass of the border).
struct GridTileData {
    int x = 0;
    int y = 0;
    int kind = 0;
};

} // namespace tessaly
