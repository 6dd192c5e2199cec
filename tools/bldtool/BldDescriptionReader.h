#pragma once

#include "BldDescription.h"
#include "foundation/Result.h"

#include <string>

namespace tessaly::bldtool {

// Reads the JSON description that `tessaly-bldtool make` turns into an art file.
//
//   { "version": 5 | 6 | 7 | 8, "stateful": false, "storedIndices": false,
//     "buildingHeight", "tileWidth", "tileHeight", "rpX", "rpY", "flags": numbers,
//     "rects": [ { "x", "y", "w", "h", "oX", "oY", "alpha", "sheet" }
//              | { "picture": PICTURE, "oX", "oY" } ],          // pictures are packed into the sheet
//     "sheet": PICTURE, "sheetFormat": "gif" | "png",            // versions 5, 6, 8
//     "frames": [ PICTURE, ... ], "blockPadding": n, "ibits": n, // version 7
//     "states": [ { "key", "baseFrame", "animations": [ index, ... ] } ],
//     "animations": [ { "key", "frames": [ { "frame", "ms" } | [ frame, ms ], ... ] } ],
//     "stateArt": [ { header fields, "rects", "states", "animations", "frames", "alpha",
//                     "blockPadding", "ibits" }, ... ] }                           // stateful
//
//   PICTURE: { "png": "file.png" } (relative to the description) or
//            { "width", "height", "fill": COLOUR, "shapes": [
//                { "rect": [x, y, w, h], "color": COLOUR } | { "circle": [cx, cy, r], "color": COLOUR }
//              | { "gradient": [x, y, w, h], "from": COLOUR, "to": COLOUR, "vertical": bool }
//              | { "pixel": [x, y], "color": COLOUR } ] }
//   COLOUR: [r, g, b] or [r, g, b, a], or "#rrggbb" / "#rrggbbaa".
//
// Version-7 art without rects gets one rect of the frame size per frame (versions 6 and 7 clamp
// frame numbers to the rect count); a stateful state without states gets one listing all its
// animations.
class BldDescriptionReader {
public:
    static Result<BldDescription> parse(const std::string& json, const std::string& baseDirectory);
    static Result<BldDescription> readFile(const std::string& path);
};

} // namespace tessaly::bldtool
