#pragma once

#include "foundation/DeviceInfo.h"
#include "foundation/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::isoview {

// One building of a garden picture: its art (an asset key of the content folder), footprint,
// grid cell, whether it is mirrored and whether it still shows its construction site.
struct SceneBuilding {
    std::string art;
    std::string key; // the art cache's key; the art address when not given
    int width = 1;
    int height = 1;
    int x = 0;
    int z = 0;
    bool flip = false;
    bool underConstruction = false;
    int type = 1; // 2: a wonder
};

// A garden described in JSON:
//   { "grid": { "width": 10, "height": 8 }, "device": "pad", "size": { "width": 1024, "height": 768 },
//     "camera": { "zoom": 1.0, "x": 0, "y": 0 },
//     "buildings": [ { "art": "img/buildings/a/a.bld", "width": 2, "height": 2, "x": 1, "z": 3,
//                      "flip": false, "state": "built" | "construction", "type": 1 } ] }
// Everything but "grid" may be left out.
struct GardenScene {
    static constexpr int kMaxGridSide = 64;
    static constexpr int kMinPictureSide = 16;
    static constexpr int kMaxPictureSide = 4096;

    int gridWidth = 0;
    int gridHeight = 0;
    ScreenKind device = ScreenKind::Pad;
    int pictureWidth = 1024;
    int pictureHeight = 768;
    std::optional<float> zoom; // the device's start zoom when not given
    float cameraX = 0;
    float cameraY = 0;
    std::vector<SceneBuilding> buildings;

    static Result<GardenScene> parse(std::string_view json);
    static Result<GardenScene> load(const std::filesystem::path& file);
};

} // namespace tessaly::isoview
