#pragma once

#include "foundation/Registry.h"
#include "foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace tessaly {

class View;
class ViewManager;

// One tile of a grid row (BaseGridView): its view and the data item it shows. The grid creates
// tiles by class name through registry() and calls laoadTileData each time it gives a tile data.
class BaseGridTileView {
public:
    using TileRegistry = Registry<BaseGridTileView>;

    BaseGridTileView() = default;
    // The tile's view leaves its cell with the tile.
    virtual ~BaseGridTileView();
    BaseGridTileView(const BaseGridTileView&) = delete;
    BaseGridTileView& operator=(const BaseGridTileView&) = delete;

    virtual void laoadTileData() { }

    const std::shared_ptr<View>& view() const { return m_view; }
    void setView(std::shared_ptr<View> view) { m_view = std::move(view); }
    std::int32_t rowIndex() const { return m_rowIndex; }
    void setRowIndex(std::int32_t row) { m_rowIndex = row; }
    std::int32_t colIndex() const { return m_colIndex; }
    void setColIndex(std::int32_t column) { m_colIndex = column; }
    const Value& data() const { return m_data; }
    void setData(Value data) { m_data = std::move(data); }
    // The view manager of the grid that made the tile (empty when the grid names none): the tile
    // draws on it and reads its game.
    const std::weak_ptr<ViewManager>& views() const { return m_views; }
    void setViews(std::weak_ptr<ViewManager> views) { m_views = std::move(views); }

    // The grid tile classes by name; panels register theirs at start-up.
    static TileRegistry& registry();

private:
    std::shared_ptr<View> m_view;
    std::int32_t m_rowIndex = 0;
    std::int32_t m_colIndex = 0;
    Value m_data;
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
