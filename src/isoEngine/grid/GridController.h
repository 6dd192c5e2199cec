#pragma once

#include "isoEngine/grid/GridTileData.h"
#include "isoEngine/isoRenderer/GridView.h"

#include <cstdint>
#include <map>

namespace tessaly {

class BuildingController;

// One ground tile: its data, its picture and the buildings standing on its cell, at most one per
// building type.
class GridController {
public:
    GridController(int x, int y, int z, int kind);
    GridController(const GridController&) = delete;
    GridController& operator=(const GridController&) = delete;

    GridView& view() { return m_view; }
    const GridView& view() const { return m_view; }
    const GridTileData& data() const { return m_data; }

    // Entries stay once made; clearing leaves null under the type.
    std::map<std::int32_t, BuildingController*>& occupants() { return m_occupants; }
    const std::map<std::int32_t, BuildingController*>& occupants() const { return m_occupants; }

private:
    GridTileData m_data;
    GridView m_view;
    std::map<std::int32_t, BuildingController*> m_occupants; // not owned
};

} // namespace tessaly
