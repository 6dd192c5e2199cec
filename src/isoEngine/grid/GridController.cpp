/*
 * Builds a tile's picture in place and hands it the tile's own address.
 */
#include "isoEngine/grid/GridController.h"

namespace tessaly {

GridController::GridController(int x, int y, int z, int kind)
    : m_view(x, y, z, kind, this)
{
}

} // namespace tessaly
