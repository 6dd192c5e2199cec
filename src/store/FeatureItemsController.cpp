/*
 * Builds the newspaper's strip of featured items and makes its cards on demand. resetTableView
 * gathers the manager's items into sorted rows, hands them to the strip and reloads the table,
 * which then asks the strip for cells. A cell request makes the row's card, and the display
 * callback schedules its filling. The cards are kept in the rows, so replacing the rows lets go of
 * the old cards.
 */
#include "store/FeatureItemsController.h"

#include "foundation/RunLoop.h"
#include "server/Logger/TraceLog.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "shell/basegrid/BaseTileView.h"
#include "store/FeatureTile.h"
#include "store/FeaturedItemVO.h"
#include "store/NewsPaperManager.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <algorithm>
#include <utility>

namespace tessaly {

// ---- The strip

FeaturedRow* FeaturedItemsStrip::rowAt(const IndexPath& path)
{
    // The pointer reaches into m_rows and holds only until the rows are replaced. With 3 rows, 0
    // to 2 are found; -1 and 3 give null.
    if (path.row < 0 || std::size_t(path.row) >= m_rows.size())
        return nullptr;
    return &m_rows[std::size_t(path.row)];
}

int FeaturedItemsStrip::numberOfRowsInSection(TableView&, int)
{
    return int(m_rows.size());
}

double FeaturedItemsStrip::heightForRowAtIndexPath(TableView&, const IndexPath&)
{
    return m_isPad ? kPadRowHeight : kPhoneRowHeight;
}

std::shared_ptr<TableViewCell> FeaturedItemsStrip::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    FeaturedRow* row = rowAt(path);
    if (!row)
        return std::make_shared<TableViewCell>();
    // A card is made once and reused when its row comes back into sight. A type that is neither
    // scene nor decoration gets no card, and its cell receives an empty view.
    if (!row->tile) {
        if (row->itemType == FeaturedItemVO::kSceneType)
            row->tile = FeatureTile::initWithMissionInfo(row->mission, m_views);
        else if (row->itemType == FeaturedItemVO::kDecorationType)
            row->tile = FeatureTile::initWithDecorationInfo(row->decoration, m_views);
    }
    if (row->tile)
        row->tile->setIndexPath(path);
    return holderCell(table, FeatureTile::kCellIdentifier, row->tile ? row->tile->view() : std::shared_ptr<View>());
}

void FeaturedItemsStrip::willDisplayCell(TableView&, TableViewCell&, const IndexPath& path)
{
    FeaturedRow* row = rowAt(path);
    if (!row || !row->tile)
        return;
    // The row itself is not captured, because the rows may be replaced before the delayed call
    // runs. If the card is gone by then, nothing is filled.
    std::weak_ptr<FeatureTile> weak = row->tile;
    (void)RunLoop::main().performAfterDelay(0, [weak] {
        if (auto tile = weak.lock())
            tile->loadTileData();
    });
}

// ---- The controller

FeatureItemsController::FeatureItemsController(NewsPaperStripContext context)
    : ViewController(kLayoutName)
    , m_context(std::move(context))
    , m_strip(std::make_shared<FeaturedItemsStrip>(m_context.isPad, m_context.views))
{
    outlet("backgroundImage", backgroundImage);
}

FeatureItemsController::~FeatureItemsController() = default;

void FeatureItemsController::viewDidLoad()
{
    // The callback uses this controller, so the controller holds the observer's token itself.
    m_updateObserver = NotificationCenter::defaultCenter().observe(
        names::kUpdateFeatureItems, nullptr, [this](const Notification&) { resetTableView(); });
    if (backgroundImage)
        if (auto image = Image::named(kBackgroundImage))
            backgroundImage->setImage(image);
    ViewManager::setCustomFont(*view());
    resetTableView();
}

void FeatureItemsController::resetTableView()
{
    std::vector<FeaturedRow> rows;
    for (const auto& [type, items] : NewsPaperManager::sharedInstance()->featuredItemsDict()) {
        for (const auto& [id, item] : items) {
            if (!item)
                continue;
            // The definition is read as its type says: any keyed record would pass for either.
            const std::string itemType = item->itemType.value_or(type);
            // Everything that is not a scene is taken as a decoration, and the other definition
            // stays null.
            const bool scene = itemType == FeaturedItemVO::kSceneType;
            rows.push_back({ scene ? item->mission() : nullptr, scene ? nullptr : item->decoration(), item->priority,
                itemType, {} });
        }
    }
    // Lower numbers come first. The sort is stable: priorities 2, 1, 1 become 1, 1, 2, with the
    // two ones in the order they were gathered.
    std::stable_sort(
        rows.begin(), rows.end(), [](const FeaturedRow& a, const FeaturedRow& b) { return a.priority < b.priority; });
    TRACE_SCOPE(kTraceInfo, "rows={}", rows.size());
    // The rows must be in place before reloadData, since the table's questions are answered from
    // them.
    m_strip->rows() = std::move(rows);
    auto root = view();
    if (!root || !m_strip->initializeTableView(*root))
        return;
    const auto& table = m_strip->tableView();
    const Rect frame = table->frame();
    // Every device shows the same card in the same band: the strip stands where the iPad's does, so
    // the card's title is not cut at the band's top edge.
    table->setFrame({ kTableX, kTableY, frame.size.width, frame.size.height });
    table->reloadData();
    if (!m_strip->rows().empty())
        table->selectRowAtIndexPath({ 0, 0 }, false, TableViewScrollPosition::Top);
}

std::shared_ptr<FeatureTile> FeatureItemsController::tileAt(std::size_t row)
{
    auto& rows = m_strip->rows();
    if (row >= rows.size())
        return nullptr;
    FeaturedRow& r = rows[row];
    // Unlike the table's path, which fills a card on a later turn, this one fills it at once. The
    // dataLoaded check matters because loadTileData on a filled card resets its animations.
    if (!r.tile) {
        r.tile = r.itemType == FeaturedItemVO::kSceneType
            ? FeatureTile::initWithMissionInfo(r.mission, m_context.views)
            : FeatureTile::initWithDecorationInfo(r.decoration, m_context.views);
    }
    if (r.tile && !r.tile->dataLoaded())
        r.tile->loadTileData();
    return r.tile;
}

} // namespace tessaly
