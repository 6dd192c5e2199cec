#pragma once

#include "ui/Geometry.h"

namespace tessaly {

// Told of taps and drags on the dark-scene mask and the hint views; points are in the scene
// view's coordinates.
class MaskTouchDelegate {
public:
    virtual ~MaskTouchDelegate() = default;
    virtual void viewTouchedTap(Point inSceneView) = 0;
    virtual void viewTouchedMove(Point inSceneView) = 0;
};

} // namespace tessaly
