#pragma once

#include "bldManager/IBuildingArtDescription.h"

#include <memory>

namespace tessaly {

// Two facts of a building's art file that the view's rules depend on: the header flags (the
// collision picture is taken at 70 ms for flags 2) and the frame count of a state (a fully
// upgraded building animates when its art has at least two).
class IBuildingArtFacts {
public:
    // Answered when the facts are unknown: flags 0, one frame.
    static constexpr int kUnknownFlags = 0;
    static constexpr int kUnknownFrameCount = 1;

    virtual ~IBuildingArtFacts() = default;

    virtual int headerFlags(const std::shared_ptr<IBuildingArtDescription>& description) const = 0;
    virtual int frameCount(const std::shared_ptr<IBuildingArtDescription>& description, int state) const = 0;
};

} // namespace tessaly
