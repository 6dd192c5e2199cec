#pragma once

#include "ui/TableViewCell.h"

#include <memory>
#include <vector>

namespace tessaly {

class BaseGridTileView;

// A grid row's cell: it owns the tiles it shows, by column, and keeps them when reused.
class BaseGridCellView : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    // The tiles' views leave the cell with it.
    ~BaseGridCellView() override;

    std::vector<std::shared_ptr<BaseGridTileView>>& tilesArray() { return m_tilesArray; }

private:
    std::vector<std::shared_ptr<BaseGridTileView>> m_tilesArray;
};

} // namespace tessaly
