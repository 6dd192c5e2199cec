#include "garden/hud/MaterialTileView.h"

#include "foundation/NotificationCenter.h"
#include "garden/hud/MaterialTileData.h"
#include "server/Logger/TraceLog.h"
#include "server/vo/DecorationVO.h"
#include "shell/LayoutRoot.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <fmt/format.h>

namespace tessaly {

MaterialTileView::MaterialTileView()
{
    outlet("titleText", titleText);
    outlet("descText", descText);
    outlet("thumbnailImage", thumbnailImage);
    outlet("checkMark", checkMark);
    outlet("backgroundImage", backgroundImage);
    outlet("lockedImage", lockedImage);
    outlet("tapButton", tapButton);
    action("tileSelected:", [this](Control&) { tileSelected(); });
    auto loadedRoot = loadLayoutRoot(kLayoutName, *this);
    if (!loadedRoot) {
        return;
    }
    setView(loadedRoot);
    ViewManager::setCustomFont(*view());
    checkMark->setHidden(true);
    descText->setHidden(true);
    lockedImage->setHidden(true);
}

std::shared_ptr<MaterialTileData> MaterialTileView::record() const
{
    return data().recordAs<MaterialTileData>();
}

void MaterialTileView::laoadTileData()
{
    auto tile = record();
    if (!tile || !view())
        return;
    selected = tile->selected;
    titleText->setText(tile->gift && tile->gift->title ? *tile->gift->title : std::string());
    descText->setHidden(true);
    checkMark->setHidden(!selected);
    backgroundImage->setHighlighted(selected);
    auto views = ViewManager::sharedInstance();
    if (tile->gift && tile->gift->image_path && views && views->hooks().streamToImageView)
        views->hooks().streamToImageView(fmt::format(kThumbFormat, *tile->gift->image_path), thumbnailImage);
}

void MaterialTileView::tileSelected()
{
    auto views = ViewManager::sharedInstance();
    if (views && views->hooks().playSound)
        views->hooks().playSound(kTapSound);
    auto tile = record();
    if (!tile || tile->isLocked)
        return;
    backgroundImage->setHighlighted(!backgroundImage->isHighlighted());
    selected = backgroundImage->isHighlighted();
    checkMark->setHidden(!selected);
    tile->selected = selected;
    NotificationCenter::defaultCenter().post(kSelectionChanged, nullptr, Value::dictionary({ { "object", data() } }));
}

} // namespace tessaly
