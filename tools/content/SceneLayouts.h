#pragma once

#include "SceneArt.h"
#include "ZipWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::content {

// How a thing moves: not at all, a flickering frame sequence, a sway (rotation samples) or a
// bob (position samples).
enum class Motion { Still, Flicker, Sway, Bob };

// One findable thing in a scene, its centre in scene points; `child` sits on it (a level-2 clip,
// its centre in the parent's own coordinates).
struct Placement {
    std::string_view object;
    int x;
    int y;
    Motion motion = Motion::Still;
    std::string_view child = {};
    int childX = 0;
    int childY = 0;
};

// A demo scene's contents. With `twins` every placement appears twice, in the left half and
// 512 points to the right, as the paradox mode pairs them.
struct SceneLayout {
    std::string scene;
    Backdrop backdrop = Backdrop::Generic;
    int mode = 1;
    bool twins = false;
    bool timecap = false;
    std::vector<Placement> placements;
};

class SceneLayouts {
public:
    static constexpr int kTwinOffset = 512;
    // The part of a scene the player sees and taps, in scene points: the scene's view starts
    // under the top bar and the bottom bar covers it from 591 down.
    static constexpr int kPlayableTop = 0;
    static constexpr int kPlayableBottom = 591;
    // The scene the first-run tutorial plays; the application carries it in its resources.
    static constexpr std::string_view kTutorialScene = "DizovudAvevOzedurodev";

    // The layout of a demo scene: by hand for three scenes, placed by a seeded pattern otherwise.
    static SceneLayout layoutOf(std::string_view sceneName);
    static std::string definitionXml(const SceneLayout& layout);
    // The definition and every picture it names.
    static std::vector<ZipWriter::Entry> files(const SceneLayout& layout);
    // The findable item names, in record order: "<object>_<n>".
    static std::vector<std::string> itemNames(const SceneLayout& layout);
    static std::uint32_t seedOf(std::string_view name);
};

} // namespace tessaly::content
