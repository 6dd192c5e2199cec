#pragma once

#include "ContentBuilder.h"

#include <string>

namespace tessaly::content {

// The two ground pictures of the garden grid, drawn by code: one cell's diamond, 98 x 48 (not
// powers of two, as the game's own are not), with a darker rim so the grid shows. Served under
// the keys the ground grid asks for.
class DemoGround {
public:
    static constexpr int kWidth = 98;
    static constexpr int kHeight = 48;
    static constexpr int kKindCount = 2;
    // Kind 0 is the garden's dirt, kind 1 the grass of the border (as GridControllerManager names them).
    static constexpr const char* kKeys[kKindCount] = { "img/grid/dirt.png", "img/grid/green.png" };

    static std::string png(int kind);
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
