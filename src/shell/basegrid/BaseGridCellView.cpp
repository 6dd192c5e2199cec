/*
 * Detaches the views of a cell's tiles when the cell is destroyed, skipping empty columns and
 * viewless tiles.
 */
#include "shell/basegrid/BaseGridCellView.h"

#include "shell/basegrid/BaseGridTileView.h"
#include "ui/View.h"

namespace tessaly {

BaseGridCellView::~BaseGridCellView()
{
    for (const auto& tile : m_tilesArray)
        if (tile && tile->view())
            tile->view()->removeFromSuperview();
}

} // namespace tessaly
