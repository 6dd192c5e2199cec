#pragma once

#include "ui/Geometry.h"

#include <string_view>

namespace tessaly {

// How the scene definition reads numbers: decimal text with leading blanks and a sign; text that
// is not a number, and anything not finite, reads 0. Integers saturate at the int range; pairs
// ("x,y") are clamped to +-kPairLimit points so hostile sizes cannot ask for huge pictures.
struct SceneNumbers {
    static constexpr double kPairLimit = 16384;

    static int integer(std::string_view text);
    static double decimal(std::string_view text);
    static Point pair(std::string_view text);
    // Exactly "true" is YES.
    static bool flag(std::string_view text);
};

} // namespace tessaly
