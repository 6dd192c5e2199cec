#pragma once

#include "ui/Geometry.h"

namespace tessaly {

// One key of a transformation track: a translation in points, a rotation in degrees and the
// frame number (stored; playback does not use it).
struct Sample {
    Point position;
    float rotation = 0;
    int frame = 0;
};

} // namespace tessaly
