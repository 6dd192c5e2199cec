/*
 * Shows the gift catalogue as a grid of tiles in which one gift can be chosen. init loads the
 * layout, sets up the table, subscribes to the tile-selected notification and then builds one
 * record per gift from GiftManager. A tap comes back as a notification carrying the tapped record;
 * the handler rewrites the selected flags in m_allGifts and pushes the records to the grid again.
 * m_allGifts is thus the place that holds the choice.
 */
#include "social/AvailableGiftsView.h"

#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/LayoutRoot.h"
#include "shell/ViewManager.h"
#include "social/GiftManager.h"
#include "social/GiftTileView.h"
#include "social/GiftVO.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/TableView.h"
#include "ui/View.h"

namespace tessaly {

AvailableGiftsView::AvailableGiftsView(std::weak_ptr<ViewManager> views)
    : m_views(std::move(views))
{
}

AvailableGiftsView::Geometry AvailableGiftsView::geometry(bool pad)
{
    return pad ? Geometry { 3, 110, 430, 150 } : Geometry { 3, 150, 488, 200 };
}

bool AvailableGiftsView::init()
{
    // The outlets are registered before the load so that the layout can fill them; the code below
    // uses gridHolder and the labels without a null check.
    outlet("giftText", giftText);
    outlet("noGiftText", noGiftText);
    outlet("m_tap", m_tap);
    outlet("gridHolder", gridHolder);
    auto loadedRoot = loadLayoutRoot(kLayoutName, *this);
    if (!loadedRoot) {
        return false;
    }
    m_view = loadedRoot;
    ViewManager::setCustomFontAndShadow(*m_view);
    const Geometry g = geometry(ProgramSettings::isPadDevice());
    setTileViews(m_views);
    if (!initializeTableView(*gridHolder, g.perRow, g.tileWidth, g.rowWidth, g.rowHeight, GiftTileView::kClassName))
        return false;
    // The null sender lets a tile from any grid reach this handler. It captures a plain this, so
    // the subscription must not outlive the view; its token is kept in m_selection.
    m_selection = NotificationCenter::defaultCenter().observe(
        GiftTileView::kSelectedNotification, nullptr, [this](const Notification& n) {
            const Value* object = n.userInfo.find("object");
            if (auto tapped = object ? object->recordAs<GiftTileData>() : nullptr)
                gtiftTileSelectionChanged(*tapped);
        });
    configureAllGifts();
    giftText->setText(UITextManager::getPanelTextByKey("1", kLayoutName).value_or(""));
    m_tap->setText(UITextManager::getPanelTextByKey("2", kLayoutName).value_or(""));
    noGiftText->setHidden(true);
    return true;
}

void AvailableGiftsView::configureAllGifts()
{
    m_allGifts.clear();
    auto gifts = GiftManager::sharedInstance();
    for (const auto& gift : gifts->unLockedGiftArray())
        m_allGifts.push_back(GiftTileData::initWithUnLockedGift(gift));
    for (const auto& gift : gifts->lockedGiftArray())
        m_allGifts.push_back(GiftTileData::initWithLockedGift(gift));
    reload();
}

void AvailableGiftsView::reload()
{
    std::vector<Value> items;
    for (const auto& tile : m_allGifts)
        items.push_back(Value::object(GiftTileData::kClassName, Dictionary {}, tile));
    setTiles({});
    setTiles(std::move(items));
    if (tableView())
        tableView()->reloadData();
}

void AvailableGiftsView::gtiftTileSelectionChanged(const GiftTileData& tapped)
{
    if (!tapped.gift)
        return;
    const int chosen = tapped.gift->gift_id;
    // Gifts are matched by id, not by record. With ids 4, 7, 4 a tap on a 4 gives true, false,
    // true, and getSelectedGift returns the first.
    for (auto& tile : m_allGifts)
        tile->selected = tile->gift && tile->gift->gift_id == chosen;
    reload();
}

std::shared_ptr<GiftVO> AvailableGiftsView::getSelectedGift() const
{
    for (const auto& tile : m_allGifts)
        if (tile->selected)
            return tile->gift;
    return nullptr;
}

} // namespace tessaly
