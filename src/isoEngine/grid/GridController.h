#pragma once

#include "isoEngine/grid/GridTileData.h"
#include "isoEngine/isoRenderer/GridView.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace tessaly {

class BuildingController;

// The buildings standing on a tile, by building type in rising order. Most tiles hold none, so
// this is a sorted vector (empty: no allocation) rather than a tree.
class TileOccupants {
public:
    using Entry = std::pair<std::int32_t, BuildingController*>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    iterator find(std::int32_t type)
    {
        auto at = lowerBound(type);
        return at != m_entries.end() && at->first == type ? at : m_entries.end();
    }
    const_iterator find(std::int32_t type) const { return const_cast<TileOccupants*>(this)->find(type); }
    std::size_t count(std::int32_t type) const { return find(type) == end() ? 0 : 1; }
    // The entry under the type, made (null) when there is none.
    BuildingController*& operator[](std::int32_t type)
    {
        auto at = lowerBound(type);
        if (at == m_entries.end() || at->first != type)
            at = m_entries.insert(at, Entry { type, nullptr });
        return at->second;
    }

private:
    iterator lowerBound(std::int32_t type)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), type,
            [](const Entry& entry, std::int32_t key) { return entry.first < key; });
    }

    std::vector<Entry> m_entries;
};

// One ground tile: its picture (which knows its cell and kind) and the buildings standing on its
// cell, at most one per building type.
class GridController {
public:
    GridController(int x, int y, int z, int kind);
    GridController(const GridController&) = delete;
    GridController& operator=(const GridController&) = delete;

    GridView& view() { return m_view; }
    const GridView& view() const { return m_view; }
    GridTileData data() const { return { m_view.gridX(), m_view.gridZ(), m_view.kind() }; }

    // Entries stay once made; clearing leaves null under the type.
    TileOccupants& occupants() { return m_occupants; }
    const TileOccupants& occupants() const { return m_occupants; }

private:
    GridView m_view;
    TileOccupants m_occupants; // not owned
};

} // namespace tessaly
