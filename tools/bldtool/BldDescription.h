#pragma once

#include "Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::bldtool {

// What an art file is made from. Frame and baseFrame numbers are the values the reader ends up
// with (rect or palette-frame indices); the writer stores them as each version encodes them,
// unless `storedIndices` asks for the numbers to be written exactly as given.
struct BldRectDesc {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int oX = 0;
    int oY = 0;
    bool alpha = true;
    int sheet = 0;
};

struct BldStateDesc {
    std::string key;
    int baseFrame = 0;
    std::vector<int> animations;
};

struct BldFrameDesc {
    int frame = 0;
    int durationMs = 0;
};

struct BldAnimationDesc {
    std::string key;
    std::vector<BldFrameDesc> frames;
};

struct BldHeaderDesc {
    int buildingHeight = 0;
    int tileWidth = 1;
    int tileHeight = 1;
    int rpX = 0;
    int rpY = 0;
    int flags = 0;
    std::vector<BldRectDesc> rects;
    std::vector<BldStateDesc> states;
    std::vector<BldAnimationDesc> animations;
};

// Version-7 frames: frame 0 whole, the rest stored as their differences from it.
struct BldPalettedDesc {
    std::vector<Picture> frames;
    bool alpha = false; // store partial alpha of frame 0 as alpha data (ibits bit 4)
    int ibits = -1; // -1: 3 for a stateless file, 11 (15 with alpha) for a stateful one
    std::size_t padding = 0; // extra bytes at the end of the inflated block
};

struct BldStateArtDesc {
    BldHeaderDesc header;
    BldPalettedDesc paletted;
};

enum class SheetFormat { Gif, Png };

struct BldDescription {
    int version = 6;
    bool stateful = false;
    bool storedIndices = false;
    BldHeaderDesc header; // stateless files
    Picture sheet; // versions 5, 6 and 8
    SheetFormat sheetFormat = SheetFormat::Gif;
    BldPalettedDesc paletted; // stateless version 7
    std::vector<BldStateArtDesc> stateArt; // stateful files, one per state
};

} // namespace tessaly::bldtool
