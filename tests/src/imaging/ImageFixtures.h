#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Small PNG and GIF files written at test time with libpng's and giflib's own writers.
namespace tessaly::fixtures {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

struct PngShape {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = 6; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<Bytes> rows; // raw packed rows in the colour type's layout
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> paletteAlpha; // tRNS for palette images
    int transparentGrey = -1; // tRNS for grey images
    std::array<int, 3> transparentRgb = { -1, -1, -1 }; // tRNS for RGB images
};

Bytes writePng(const PngShape& shape);
// 8-bit RGBA rows from one straight-alpha RGBA block.
Bytes writeRgbaPng(std::uint32_t width, std::uint32_t height, const Bytes& rgba, bool interlaced = false);

struct GifShape {
    int width = 0; // logical screen
    int height = 0;
    int imageLeft = 0;
    int imageTop = 0;
    int imageWidth = -1; // -1: the screen's
    int imageHeight = -1;
    int colourBits = 8; // colour map of 2^colourBits entries
    std::vector<Rgb> colours; // missing entries are black
    bool globalMap = true;
    int transparentIndex = -1; // graphic-control extension before the image
    bool interlaced = false;
    bool withImage = true;
    Bytes indices; // imageWidth x imageHeight, top row first (the writer interlaces them)
};

Bytes writeGif(const GifShape& shape);

} // namespace tessaly::fixtures
