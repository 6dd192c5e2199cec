#pragma once

#include "foundation/Result.h"
#include "hog/scene/SceneTree.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace tessaly {
class MovieClip;
}

namespace tessaly::scenedump {

// Prints a scene's clip tree: one line per clip in tree order, and for each animated touchable
// clip its frame and sample after every tick; draws the laid-out root clip.
class SceneDump {
public:
    static constexpr double kPadWidth = 1024;
    static constexpr double kPadHeight = 768;

    static void printTree(const SceneTree& tree, std::ostream& out);
    static void printTicks(const SceneTree& tree, int ticks, std::ostream& out);
    static Status drawTree(const SceneTree& tree, const std::filesystem::path& png);
    static std::string describe(MovieClip& clip, int touchableIndex);
};

} // namespace tessaly::scenedump
