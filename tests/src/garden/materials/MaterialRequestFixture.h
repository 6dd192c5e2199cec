/*
 * Prepares the material request popup for tests and supplies the steps they share: opening it,
 * answering its held call, tapping tiles and reading both grids back as short strings. A test
 * opens the popup, fetches the pending call with sent(), succeeds or fails it, then compares
 * picked() and neighbours() with expected lists. Rows and neighbours are set in the constructor,
 * before any popup can ask for them.
 */
#pragma once

#include "src/garden/upgrades/UpgradeFixture.h"

#include "garden/hud/MaterialGiftPopup.h"
#include "garden/hud/MaterialGiftsView.h"
#include "garden/hud/MaterialTileData.h"
#include "garden/hud/MaterialTileView.h"
#include "server/missions/HOGModel.h"
#include "server/vo/CrystalStoryVO.h"
#include "social/AllNeighborsView.h"
#include "social/FriendModel.h"
#include "social/NeighborTileView.h"
#include "social/NeighborVO.h"
#include "ui/Button.h"
#include "ui/TableView.h"

namespace tessaly::test {

// The request popup over its real layouts and grids, on the upgrade fixture's held calls and
// recorded popups; three neighbours (and the friends reply's "0" entry, no user).
class MaterialRequestFixture : public UpgradeFixture {
protected:
    MaterialRequestFixture()
    {
        m_views->registerPopupClass(
            MaterialGiftPopup::kClassName, [] { return std::make_shared<MaterialGiftPopup>(); });
        // The grids' tile classes are registered under their names, as the popup is, before the
        // first opening.
        BaseGridTileView::registry().add<MaterialTileView>(MaterialTileView::kClassName);
        BaseGridTileView::registry().add<NeighborTileView>(NeighborTileView::kClassName);
        std::vector<std::shared_ptr<NeighborVO>> neighbours;
        for (const char* uid : { "0", "10002", "10003", "10004" }) {
            auto neighbour = std::make_shared<NeighborVO>();
            neighbour->userId = uid;
            neighbour->garden_name = std::string("花园") + uid;
            neighbours.push_back(neighbour);
        }
        FriendModel::sharedInstance()->setNeighborList(neighbours);
        // Askable materials: timber and glazed tiles (kind 10, asked of neighbours).
        setRows({ row("2", "4", "1601", false, "2"), row("2", "4", "1603", false, "1") });
    }
    ~MaterialRequestFixture() override { m_views->closePopup(MaterialGiftPopup::kClassName); }

    // Null when the popup is not open.
    std::shared_ptr<MaterialGiftPopup> request() const
    {
        return std::dynamic_pointer_cast<MaterialGiftPopup>(m_views->getPopupIfOpen(MaterialGiftPopup::kClassName));
    }
    std::shared_ptr<MaterialGiftPopup> openRequest()
    {
        m_views->showPopup(MaterialGiftPopup::kClassName, nullptr);
        return request();
    }
    // The popup's held call: its materials and neighbours.
    std::shared_ptr<HeldAction> sent() const { return held(SendMaterialRequestAction::kClassName); }
    // Wraps a list of neighbour ids in the reply shape the popup reads: payload, then
    // already_requested.
    static Value answer(Value asked)
    {
        return Value::dictionary({ { "payload", Value::dictionary({ { "already_requested", std::move(asked) } }) } });
    }
    // Opens the popup and answers its probe.
    std::shared_ptr<MaterialGiftPopup> openAnswered(Value asked = Value::array())
    {
        // Once a probe has been answered, later openings send none; sent() may then be null and
        // the given answer goes unused.
        auto popup = openRequest();
        if (auto probe = sent())
            probe->success(answer(std::move(asked)));
        return popup;
    }

    // One string per tile in grid order, a star marking the selected one: "1601", "1603*". A gift
    // without a did reads as an empty string.
    static std::vector<std::string> picked(const MaterialGiftsView& grid)
    {
        std::vector<std::string> dids;
        for (const auto& tile : grid.allGiftsArray())
            dids.push_back(tile->gift->did.value_or("") + (tile->selected ? "*" : ""));
        return dids;
    }
    static std::vector<std::string> neighbours(const AllNeighborsView& grid)
    {
        std::vector<std::string> ids;
        // Used wins over selected: a tile with both flags reads "10002-", never "10002*".
        for (const auto& tile : grid.neighbors())
            ids.push_back(tile->userId + (tile->used ? "-" : tile->selected ? "*" : ""));
        return ids;
    }
    // A tap on the shown tile of item `item` of a grid.
    static void tapTile(BaseGridView& grid, int item)
    {
        // Layout is forced first because a table creates its row views when it lays out, and the
        // tag lookup finds only views that exist.
        grid.tableView()->layoutIfNeeded();
        View* tile = grid.tableView()->viewWithTag(BaseGridView::kTileTagBase + item);
        // A fatal assertion leaves this helper alone, not the test that called it, so the test's
        // later checks still run and may fail as well.
        ASSERT_NE(tile, nullptr);
        for (const auto& child : tile->subviews()) {
            if (auto button = std::dynamic_pointer_cast<Button>(child)) {
                button->sendActionsForControlEvents(ControlEventTouchUpInside);
                return;
            }
        }
        FAIL() << "tile " << item << " has no button";
    }
    static Value ids(std::initializer_list<const char*> list)
    {
        Value out = Value::array();
        for (const char* id : list)
            out.append(id);
        return out;
    }
    // Replaces the crystal offers with a single one that ends 1000 after the current server time,
    // or at 0, which counts as over.
    void crystalChapters(bool running)
    {
        auto offer = std::make_shared<CrystalStoryVO>();
        offer->m_stid = 105;
        offer->m_endDate = running ? std::int32_t(game()->m_currentServerTime + 1000) : 0;
        auto missions = m_models->getModelAs<HOGModel>(HOGModel::kClassName);
        ASSERT_NE(missions, nullptr);
        missions->setM_timeCrystals(std::vector { offer });
    }
};

} // namespace tessaly::test
