#pragma once

#include "BldDescription.h"
#include "Picture.h"

#include <cstdint>
#include <vector>

namespace tessaly::worldtest {

using Bytes = std::vector<std::uint8_t>;
using bldtool::Colour;
using bldtool::Picture;

inline constexpr Colour kClear { 0, 0, 0, 0 };
inline constexpr Colour kRed { 255, 0, 0, 255 };
inline constexpr Colour kBlue { 0, 0, 255, 255 };
inline constexpr Colour kYellow { 255, 255, 0, 255 };
inline constexpr Colour kDirt { 150, 110, 60, 255 };
inline constexpr Colour kGrass { 60, 150, 60, 255 };

// Art files, made with the art tool's writer. A building picture is w x h of one colour with its
// footprint centre at (w / 2, h - 8); `hole` leaves a transparent 4 x 4 square at (4, 4).
struct ArtShape {
    int width = 16;
    int height = 16;
    Colour colour = kRed;
    bool hole = false;
    // Animation frames that paint the hole's square in these colours, 100 ms each.
    std::vector<Colour> frames;
    int flags = 0;
};
Bytes makeArt(const ArtShape& shape);
// A plain picture of one colour.
ArtShape sized(int width, int height, Colour colour = kRed);
// A picture of one colour as a PNG (ground pictures).
Bytes makePng(int width, int height, Colour colour);

} // namespace tessaly::worldtest
