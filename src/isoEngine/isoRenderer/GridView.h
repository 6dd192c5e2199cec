#pragma once

#include "isoEngine/isoRenderer/BillboardRenderable.h"

namespace tessaly {

class GridController;

// One ground tile: a billboard centred on its cell, drawn in the ground layer under every building.
class GridView : public BillboardRenderable {
public:
    // Depth bias that keeps a tile behind the buildings of its cell.
    static constexpr float kPadDepthBias = -3.0f;
    static constexpr float kPhoneDepthBias = -4.5f;

    // The bias follows the device the program runs as (DeviceInfo::current()).
    GridView(int x, int y, int z, int kind, GridController* tile);
    GridView(int x, int y, int z, int kind, GridController* tile, bool isPadDevice);

    // The texture hangs from its centre.
    void setGridTexture(GLuint texture, unsigned width, unsigned height);

    GridController* tile() const { return m_tile; }
    int gridX() const { return m_x; }
    int gridY() const { return m_y; }
    int gridZ() const { return m_z; }
    int kind() const { return m_kind; }

private:
    GridController* m_tile; // not owned: the controller owns this view
    int m_x;
    int m_y;
    int m_z;
    int m_kind;
};

} // namespace tessaly
