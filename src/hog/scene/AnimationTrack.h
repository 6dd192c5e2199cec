#pragma once

#include "hog/scene/Sample.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// A track of a node's "animation": a transformation track (samples applied over a time cycle) or
// a frame-sequence track (when the next image frame is shown). Times are in milliseconds.
class AnimationTrack {
public:
    void addSampleWithPos(Point position, float rotation, int frame);
    // The integer time of a definite-interval entry (0 for text that is not a number).
    int definiteTime(std::size_t index) const;

    // The longest time a track may give (an hour): a longer one is refused when read, so the
    // clip's sums of times stay within an int.
    static constexpr int kLongestTime = 3600 * 1000;

    int length = 0;
    bool loop = false;
    int interval = 0;
    int startTime = 0;
    bool isRotationEnabled = false;
    bool isPositionEnabled = false;
    // The texts between the "|"; none when the attribute is missing or gives no entries.
    std::optional<std::vector<std::string>> definiteInterval;
    // Created with the first sample.
    std::optional<std::vector<Sample>> sampleArray;
};

} // namespace tessaly
