#pragma once

#include "isoEngine/isoRenderer/Vector2.h"
#include "isoEngine/isoRenderer/Vector4.h"
#include "server/WireKinds.h"

#include <array>
#include <cstdint>

namespace tessaly {

class BuildingController;

// What the garden's gestures move and ask of the drawn garden: the camera (zoom and offset), the
// screen points of the grid's corner cells, and picking under a screen point.
class IGardenSurface {
public:
    // Kinds of entity on a grid cell, in the order a pan tries them.
    static constexpr std::int32_t kKindBuilding = wireNumber(GardenPlacement::Building);
    static constexpr std::int32_t kKindRoad = wireNumber(GardenPlacement::Road);
    static constexpr std::int32_t kKindWonder = wireNumber(GardenPlacement::Wonder);

    virtual ~IGardenSurface() = default;

    virtual float zoom() const = 0;
    virtual void setZoom(float zoom) = 0;
    virtual Vector4 cameraOffset() const = 0;
    virtual void setCameraOffset(const Vector4& offset) = 0;
    // Recomputes the camera and brings the drawn views up to date.
    virtual void updateCamera() = 0;
    virtual bool isCameraPanningOrZooming() const = 0;
    virtual void setIsCameraPanningOrZooming(bool on) = 0;
    // Top (0, 0), right (W - 1, 0), left (0, H - 1), bottom (W - 1, H - 1), at height 0.
    virtual std::array<Vector2, 4> gridCornerScreenPoints() const = 0;

    // The index in the world's building list of the frontmost building under the point, or -1.
    virtual int isBuidlingScreenX(float x, float y) const = 0;
    // Whether that building's picture is under the point.
    virtual bool isFakeBuidling(const BuildingController* building, float x, float y) const = 0;
    // The grid cell of the ground tile under the point; false when there is none.
    virtual bool getGridAtX(float x, float y, int& gridX, int& gridZ) const = 0;
    // Whether an entity of the kind stands on the grid cell.
    virtual bool hasEntityAt(int gridX, int gridZ, std::int32_t kind) const = 0;
};

} // namespace tessaly
