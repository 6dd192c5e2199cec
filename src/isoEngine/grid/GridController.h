#pragma once

#include "isoEngine/grid/GridTileData.h"
#include "isoEngine/isoRenderer/GridView.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tessaly {

class BuildingController;

// The buildings standing on a tile, by building type in rising order. Most of a garden's tiles
// never hold one, so an empty list is a null pointer (8 bytes, nothing allocated).
class TileOccupants {
public:
    using Entry = std::pair<std::int32_t, BuildingController*>;
    using iterator = Entry*;
    using const_iterator = const Entry*;

    iterator begin() { return m_entries ? m_entries->data() : nullptr; }
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return m_entries ? m_entries->data() : nullptr; }
    const_iterator end() const { return begin() + size(); }
    std::size_t size() const { return m_entries ? m_entries->size() : 0; }
    bool empty() const { return size() == 0; }

    iterator find(std::int32_t type)
    {
        iterator at = lowerBound(type);
        return at != end() && at->first == type ? at : end();
    }
    const_iterator find(std::int32_t type) const { return const_cast<TileOccupants*>(this)->find(type); }
    std::size_t count(std::int32_t type) const { return find(type) == end() ? 0 : 1; }
    // The entry under the type, made (null) when there is none.
    BuildingController*& operator[](std::int32_t type)
    {
        iterator at = lowerBound(type);
        if (at != end() && at->first == type)
            return at->second;
        if (!m_entries)
            m_entries = std::make_unique<std::vector<Entry>>();
        const auto index = at - begin();
        return m_entries->insert(m_entries->begin() + index, Entry { type, nullptr })->second;
    }

private:
    iterator lowerBound(std::int32_t type)
    {
        return std::lower_bound(
            begin(), end(), type, [](const Entry& entry, std::int32_t key) { return entry.first < key; });
    }

    std::unique_ptr<std::vector<Entry>> m_entries;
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

// A ground's tiles in one block, in the order made: a garden lays thousands, and a block spares
// each its own allocation and a pointer to it. The count is fixed when the block is made; a tile
// never moves (its picture is registered by address).
class GridTiles {
public:
    GridTiles() = default;
    ~GridTiles() { clear(); }
    GridTiles(const GridTiles&) = delete;
    GridTiles& operator=(const GridTiles&) = delete;

    // Drops the tiles held and makes room for `capacity` new ones.
    void reset(std::size_t capacity)
    {
        clear();
        if (capacity) {
            m_tiles = std::allocator<GridController>().allocate(capacity);
            m_capacity = capacity;
        }
    }
    // Null when the block is full.
    GridController* add(int x, int y, int z, int kind)
    {
        if (m_size == m_capacity)
            return nullptr;
        return std::construct_at(m_tiles + m_size++, x, y, z, kind);
    }
    void clear()
    {
        for (std::size_t i = 0; i < m_size; ++i)
            std::destroy_at(m_tiles + i);
        if (m_tiles)
            std::allocator<GridController>().deallocate(m_tiles, m_capacity);
        m_tiles = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    GridController& operator[](std::size_t index) const { return m_tiles[index]; }
    GridController& front() const { return m_tiles[0]; }
    GridController& back() const { return m_tiles[m_size - 1]; }
    GridController* begin() const { return m_tiles; }
    GridController* end() const { return m_tiles + m_size; }

private:
    GridController* m_tiles = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace tessaly
