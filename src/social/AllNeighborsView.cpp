/*
 * Fills the neighbour grid from the friend model and keeps track of which tiles are picked or
 * used. getAllNeighborsArray builds the eligible tiles in m_neighbors, a search narrows them into
 * m_shown, and reload hands m_shown to the grid. Both lists share the same tile records, so a mark
 * set through one is seen through the other. initForView has to run first, as it loads the layout
 * and sets up the table.
 */
#include "social/AllNeighborsView.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/LayoutRoot.h"
#include "social/FriendModel.h"
#include "social/GiftManager.h"
#include "social/NeighborTileView.h"
#include "social/NeighborVO.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/TableView.h"
#include "ui/View.h"

#include <algorithm>

namespace tessaly {

namespace {

std::string neighborsText(const char* key)
{
    return UITextManager::getUITextByKey(key, AllNeighborsView::kTextClass).value_or(key);
}

} // namespace

AllNeighborsView::AllNeighborsView(std::weak_ptr<ServerSession> server)
    : m_server(std::move(server))
{
}

// Five pad tiles take 5 * 64 = 320 of the 430 row width; three phone tiles take 3 * 130 = 390, and
// a fourth would need 520.
AllNeighborsView::Geometry AllNeighborsView::geometry(bool pad)
{
    // A phone's tiles are wider (NeighborTileView~iphone): three to a row of the picker's width.
    return pad ? Geometry { 5, 64, 430, 100 } : Geometry { 3, 130, 430, 156 };
}

bool AllNeighborsView::initForView(int mode, std::set<std::string> alreadyAsked)
{
    outlet("gridHolder", gridHolder);
    outlet("neighborLabel", neighborLabel);
    outlet("noNeighborLabel", noNeighborLabel);
    outlet("tapToSelectLabel", tapToSelectLabel);
    outlet("m_search", m_search);
    // The outlets are registered first because the load fills them. gridHolder and the labels are
    // used unchecked afterwards, while m_search may be absent.
    auto loadedRoot = loadLayoutRoot(kLayoutName, *this);
    if (!loadedRoot) {
        return false;
    }
    m_view = loadedRoot;
    const Geometry g = geometry(ProgramSettings::isPadDevice());
    if (!initializeTableView(*gridHolder, g.perRow, g.tileWidth, g.rowWidth, g.rowHeight, NeighborTileView::kClassName))
        return false;
    neighborLabel->setText(neighborsText("neighbor"));
    noNeighborLabel->setText(neighborsText("noNeighbor"));
    tapToSelectLabel->setText(neighborsText("tapToSelectNeighbors"));
    if (m_search) {
        m_search->setPlaceholder(UITextManager::getPanelTextByKey("1", kLayoutName).value_or(""));
        m_search->setDelegate(std::dynamic_pointer_cast<AllNeighborsView>(shared_from_this()));
    }
    // Stored before getAllNeighborsArray runs, which reads it in material mode.
    m_alreadyAsked = std::move(alreadyAsked);
    m_specificUser
        = NotificationCenter::defaultCenter().observe(kSetSpecificUserSelected, nullptr, [this](const Notification& n) {
              const Value* uid = n.userInfo.find("uid");
              if (!uid)
                  return;
              // The uid is kept even when no shown tile has it, so a later rebuild can apply it
              // again. Earlier picks stay selected, and a used tile is not picked again.
              m_selectedNeighbor = stringValueOf(*uid);
              for (auto& neighbor : m_shown) {
                  if (neighbor->userId == m_selectedNeighbor && !neighbor->used)
                      neighbor->selected = true;
              }
              reload();
          });
    getAllNeighborsArray(mode);
    return true;
}

void AllNeighborsView::getAllNeighborsArray(int mode)
{
    const auto& list = FriendModel::sharedInstance()->neighborList();
    // No neighbours: the tiles stay as they were.
    if (list.empty())
        return;
    std::optional<Value> stamps;
    double now = 0;
    if (mode == kGiftMode) {
        stamps = GiftStamps::load();
        if (auto game = ServerSession::of(m_server).model<GameModel>())
            now = static_cast<double>(game->m_currentServerTime);
    }
    // The rebuild makes new tile records, so picks and used marks on the old ones are dropped.
    // Only the preselection comes back, through the notification posted at the end, which this
    // view observes itself.
    m_neighbors.clear();
    for (const auto& neighbor : list) {
        if (!neighbor || !neighbor->userId || *neighbor->userId == kNoUser)
            continue;
        if (mode == kMaterialMode && m_alreadyAsked.count(*neighbor->userId))
            continue;
        if (mode == kGiftMode && !GiftStamps::isEligible(stamps, *neighbor->userId, now))
            continue;
        auto tile = std::make_shared<NeighborTileData>();
        tile->neighbor = neighbor;
        tile->userId = *neighbor->userId;
        // The garden name comes first, then playId, then the user id, which must already be set on
        // the tile. Only a missing name falls through; an empty one is kept.
        tile->name = neighbor->garden_name.value_or(neighbor->playId.value_or(tile->userId));
        tile->avatar = neighbor->profile_pic_id;
        m_neighbors.push_back(std::move(tile));
    }
    // A rebuild ends any search.
    m_shown = m_neighbors;
    reload();
    // A preselection survives a rebuild.
    if (m_selectedNeighbor != kNoPreselection)
        NotificationCenter::defaultCenter().post(
            kSetSpecificUserSelected, nullptr, Value::dictionary({ { "uid", Value(m_selectedNeighbor) } }));
}

void AllNeighborsView::reload()
{
    std::vector<Value> items;
    for (const auto& neighbor : m_shown)
        items.push_back(Value::object(NeighborTileData::kClassName, Dictionary {}, neighbor));
    setTiles({});
    setTiles(std::move(items));
    if (noNeighborLabel)
        noNeighborLabel->setHidden(true);
    if (tableView())
        tableView()->reloadData();
}

std::vector<std::string> AllNeighborsView::getSelectedArray() const
{
    std::vector<std::string> picked;
    for (const auto& neighbor : m_shown) {
        if (neighbor->selected && !neighbor->used)
            picked.push_back(neighbor->userId);
    }
    return picked;
}

void AllNeighborsView::setGiftSentToUsers(const std::optional<std::vector<std::string>>& userIds)
{
    // No list and an empty list differ: without a list every picked tile becomes used, while an
    // empty list marks none. With the list {"7"}, tile 7 becomes used even if it was not picked,
    // and a picked tile 9 stays picked.
    for (auto& neighbor : m_shown) {
        const bool named = userIds ? std::find(userIds->begin(), userIds->end(), neighbor->userId) != userIds->end()
                                   : neighbor->selected;
        if (named) {
            neighbor->used = true;
            neighbor->selected = false;
        }
    }
    reload();
}

void AllNeighborsView::updateSearchArray(const std::string& text)
{
    if (text.empty()) {
        m_shown = m_neighbors;
        reload();
        return;
    }
    const std::string wanted = toLowerAscii(text);
    // rfind from position 0 can match only at the start, so "ro" finds "Rose" but not "Primrose".
    auto begins = [&](const std::string& name) { return toLowerAscii(name).rfind(wanted, 0) == 0; };
    m_shown.clear();
    // Each search filters the full list, not the last result, so going from "ros" to "ro" brings
    // tiles back. A missing garden name counts as empty and cannot match, as the wanted text is
    // not empty here.
    for (const auto& tile : m_neighbors) {
        const auto& n = tile->neighbor;
        if (n && (begins(n->garden_name.value_or("")) || begins(n->firstName) || begins(n->lastName)))
            m_shown.push_back(tile);
    }
    reload();
}

void AllNeighborsView::textFieldDidEndEditing(TextField& field)
{
    updateSearchArray(field.text());
}

bool AllNeighborsView::textFieldShouldReturn(TextField& field)
{
    // Only gives up the focus; the filtering itself is left to textFieldDidEndEditing.
    field.resignFirstResponder();
    return false;
}

} // namespace tessaly
