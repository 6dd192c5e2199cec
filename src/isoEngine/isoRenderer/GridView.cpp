/*
 * Places a ground tile's billboard in the world and gives it the layer and depth bias by which a
 * View orders it: by layer first, then by depth.
 */
#include "isoEngine/isoRenderer/GridView.h"

#include "foundation/DeviceInfo.h"

namespace tessaly {

GridView::GridView(int x, int y, int z, int kind, GridController* tile)
    : GridView(x, y, z, kind, tile, DeviceInfo::current()->isPad())
{
}

// Cell 128 has its centre at world 0.5 in x and z; y is not shifted.
GridView::GridView(int x, int y, int z, int kind, GridController* tile, bool isPadDevice)
    : BillboardRenderable(float(x) + 0.5f - 128, float(y), float(z) + 0.5f - 128)
    , m_tile(tile)
    , m_x(x)
    , m_y(y)
    , m_z(z)
    , m_kind(kind)
{
    m_depthBias = { 0, 0, isPadDevice ? kPadDepthBias : kPhoneDepthBias, 1 };
    m_drawLayer = kGroundLayer;
}

void GridView::setGridTexture(GLuint texture, unsigned width, unsigned height)
{
    // Integer halves: a 65-pixel side hangs from 32.
    setTexture(texture, width, height, float(width / 2), float(height / 2));
}

} // namespace tessaly
