/*
 * Detaches a tile's view when the tile dies, and keeps the one shared registry, made on first use.
 */
#include "shell/basegrid/BaseGridTileView.h"

#include "ui/View.h"

namespace tessaly {

BaseGridTileView::~BaseGridTileView()
{
    if (m_view)
        m_view->removeFromSuperview();
}

BaseGridTileView::TileRegistry& BaseGridTileView::registry()
{
    static TileRegistry tiles;
    return tiles;
}

} // namespace tessaly
