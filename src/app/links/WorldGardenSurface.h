#pragma once

#include "shell/gestures/IGardenSurface.h"

#include <functional>

namespace tessaly {

class World;

// The garden's gestures over the real world: its camera, its grid corners and picking through
// its main view. The world is looked up at each call, so the surface may exist before it does;
// without one the camera reads as the world's defaults and nothing is under any point.
class WorldGardenSurface final : public IGardenSurface {
public:
    explicit WorldGardenSurface(std::function<World*()> world);

    float zoom() const override;
    void setZoom(float zoom) override;
    Vector4 cameraOffset() const override;
    void setCameraOffset(const Vector4& offset) override;
    void updateCamera() override;
    bool isCameraPanningOrZooming() const override;
    void setIsCameraPanningOrZooming(bool on) override;
    std::array<Vector2, 4> gridCornerScreenPoints() const override;
    int isBuidlingScreenX(float x, float y) const override;
    bool isFakeBuidling(const BuildingController* building, float x, float y) const override;
    bool getGridAtX(float x, float y, int& gridX, int& gridZ) const override;
    bool hasEntityAt(int gridX, int gridZ, std::int32_t kind) const override;

private:
    std::function<World*()> m_world;
};

} // namespace tessaly
