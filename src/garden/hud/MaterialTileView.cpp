/*
 * Fills one tile of the material grid from its record, showing the title, the picked state and a
 * streamed thumbnail, and leaves the description label hidden.
 */
#include "garden/hud/MaterialTileView.h"

#include "garden/hud/MaterialTileData.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/DecorationTitle.h"
#include "server/vo/DecorationVO.h"
#include "shell/ViewManager.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <fmt/format.h>

namespace tessaly {

MaterialTileView::MaterialTileView()
    : SelectableTileView(kSelectionChanged)
{
    outlet("thumbnailImage", thumbnailImage);
    if (!loadTileLayout(kLayoutName))
        return;
    descText->setHidden(true);
}

std::shared_ptr<MaterialTileData> MaterialTileView::record() const
{
    return data().recordAs<MaterialTileData>();
}

void MaterialTileView::laoadTileData()
{
    auto tile = record();
    // Without a view the layout did not load, so the labels used below cannot be relied on.
    if (!tile || !view())
        return;
    titleText->setText(tile->gift ? shownTitleOf(*tile->gift) : std::string());
    descText->setHidden(true);
    showSelected(tile->selected);
    // Its grid makes the tile by class name, with nothing of the game to hand it.
    auto views = ViewManager::sharedInstance();
    // The thumbnail needs the definition, its path, a view manager and a streaming hook; if one is
    // absent the title still shows. A path "oak" asks for "Buildings/oak/thumb.png".
    if (tile->gift && tile->gift->image_path && views && views->hooks().streamToImageView)
        views->hooks().streamToImageView(fmt::format(kThumbFormat, *tile->gift->image_path), thumbnailImage);
}

} // namespace tessaly
