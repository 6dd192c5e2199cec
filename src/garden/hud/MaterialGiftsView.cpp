/*
 * Shows the askable materials as tiles and keeps track of the picked one. The records in
 * m_allGifts are the source of truth: a tap or setSelectedGift changes their selected flags,
 * reload() hands them to the table again, and getSelectedMaterialGifts reads them back.
 * configureAllGifts starts over from the game model, so it drops picks as well as a time crystal
 * that setSelectedGift added. init() has to succeed before there is a view to place.
 */
#include "garden/hud/MaterialGiftsView.h"

#include "foundation/StringUtils.h"
#include "garden/hud/MaterialTileData.h"
#include "garden/hud/MaterialTileView.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "shell/LayoutRoot.h"
#include "shell/ViewManager.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/TableView.h"
#include "ui/View.h"

#include <algorithm>

namespace tessaly {

namespace {

std::string giftsText(const char* key)
{
    return UITextManager::getUITextByKey(key, MaterialGiftsView::kTextClass).value_or(key);
}

// A missing gift or did gives an empty string, so callers can compare without null checks.
std::string didOf(const std::shared_ptr<DecorationVO>& gift)
{
    return gift && gift->did ? *gift->did : std::string();
}

// Without a missions model the chapters count as over, so no crystal is offered.
bool allCrystalChaptersOver(ServerSession& server)
{
    auto missions = server.model<HOGModel>();
    return !missions || missions->isAllTCChaptersExpired();
}

} // namespace

MaterialGiftsView::MaterialGiftsView(std::weak_ptr<ServerSession> server)
    : m_server(std::move(server))
{
}

MaterialGiftsView::Geometry MaterialGiftsView::geometry(bool pad)
{
    // Three tiles fit in each row: 3 x 110 = 330 of 430 on a pad, and 3 x 150 = 450 of 488
    // elsewhere.
    return pad ? Geometry { 3, 110, 430, 150 } : Geometry { 3, 150, 488, 200 };
}

bool MaterialGiftsView::init()
{
    // The outlets are registered before the layout is loaded, since gridHolder and the labels are
    // used straight after it.
    outlet("giftText", giftText);
    outlet("noGiftText", noGiftText);
    outlet("gridHolder", gridHolder);
    auto loadedRoot = loadLayoutRoot(kLayoutName, *this);
    if (!loadedRoot) {
        return false;
    }
    m_view = loadedRoot;
    ViewManager::setCustomFont(*m_view);
    const Geometry g = geometry(ProgramSettings::isPadDevice());
    if (!initializeTableView(*gridHolder, g.perRow, g.tileWidth, g.rowWidth, g.rowHeight, MaterialTileView::kClassName))
        return false;
    giftText->setText(giftsText("material"));
    noGiftText->setText(giftsText("tapToSelectMaterial"));
    m_selection = NotificationCenter::defaultCenter().observe(
        MaterialTileView::kSelectionChanged, nullptr, [this](const Notification& n) {
            const Value* object = n.userInfo.find("object");
            if (auto tapped = object ? object->recordAs<MaterialTileData>() : nullptr)
                materialGiftTileSelectionChanged(*tapped);
        });
    configureAllGifts();
    return true;
}

// Without a game model the grid ends up empty rather than keeping old records.
void MaterialGiftsView::configureAllGifts()
{
    m_allGifts.clear();
    if (auto game = ServerSession::of(m_server).model<GameModel>()) {
        for (const auto& material : game->askableMaterialArray())
            m_allGifts.push_back(std::make_shared<MaterialTileData>(material));
    }
    reload();
}

void MaterialGiftsView::reload()
{
    std::vector<Value> items;
    for (const auto& gift : m_allGifts)
        items.push_back(Value::object(MaterialTileData::kClassName, Dictionary {}, gift));
    setTiles({});
    setTiles(std::move(items));
    if (tableView())
        tableView()->reloadData();
}

void MaterialGiftsView::materialGiftTileSelectionChanged(const MaterialTileData& tapped)
{
    const std::string picked = didOf(tapped.gift);
    // Sets each flag by comparing dids instead of toggling it. The popup's own observer calls this
    // for the same tap, and the second run gives the same result.
    for (auto& gift : m_allGifts)
        gift->selected = didOf(gift->gift) == picked;
    reload();
}

void MaterialGiftsView::setSelectedGift(const std::shared_ptr<DecorationVO>& gift)
{
    if (!gift)
        return;
    const std::string wanted = didOf(gift);
    if (gift->kind && intValueOf(Value(*gift->kind)) == wireNumber(DecorationKind::TimeCrystal)) {
        auto crystal = std::find_if(
            m_allGifts.begin(), m_allGifts.end(), [&](const auto& tile) { return didOf(tile->gift) == wanted; });
        if (allCrystalChaptersOver(ServerSession::of(m_server))) {
            // Nothing to ask crystals for: no crystal record, nothing picked.
            if (crystal != m_allGifts.end())
                m_allGifts.erase(crystal);
            for (auto& tile : m_allGifts)
                tile->selected = false;
        } else {
            if (crystal == m_allGifts.end()) {
                m_allGifts.push_back(std::make_shared<MaterialTileData>(gift));
                // push_back may move the vector's storage, so the iterator is taken afresh.
                crystal = m_allGifts.end() - 1;
            }
            // A swap, not a shift: [A, B, C, crystal] becomes [crystal, B, C, A]. A crystal
            // already in front stays there.
            std::iter_swap(m_allGifts.begin(), crystal);
            for (auto& tile : m_allGifts)
                tile->selected = tile == m_allGifts.front();
        }
        reload();
        return;
    }
    // Adds a pick without clearing others, so it counts on fresh records; the popup calls it right
    // after configureAllGifts. A did that is not in the grid picks nothing.
    for (auto& tile : m_allGifts) {
        if (didOf(tile->gift) == wanted)
            tile->selected = true;
    }
    reload();
}

std::vector<std::string> MaterialGiftsView::getSelectedMaterialGifts() const
{
    std::vector<std::string> dids;
    for (const auto& gift : m_allGifts) {
        if (gift->selected)
            dids.push_back(didOf(gift->gift));
    }
    return dids;
}

} // namespace tessaly
