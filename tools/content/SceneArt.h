#pragma once

#include "LocalText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::content {

// The findable things of the demo scenes, drawn by code: each has a Chinese name, a size in
// scene points and a picture per frame (flickering things have three).
struct SceneThing {
    std::string_view object; // the object name clips and items share
    LocalText title;
    int width;
    int height;
    int frames;
};

// Backdrops of the scenes, 1024 x 768 points.
enum class Backdrop { Generic, TeaHouse, LotusPond, ScholarStudy };

class SceneArt {
public:
    static constexpr int kSceneWidth = 1024;
    static constexpr int kSceneHeight = 768;

    static const SceneThing* thing(std::string_view object);
    // The picture of one frame of a thing (PNG bytes).
    static std::string picture(const SceneThing& thing, int frame, std::uint32_t seed);
    static std::string backdrop(Backdrop kind, std::uint32_t seed);
    // A little clock face: the paradox scenes' hidden timer cap.
    static std::string timecap();
};

} // namespace tessaly::content
