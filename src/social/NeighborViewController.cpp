/*
 * Builds the neighbours tab as one table that mixes five kinds of row. rebuildRows copies the
 * friend model's lists and flattens them into m_rows, where each entry holds a kind and an index
 * into the list of that kind; the data source methods read only these copies. A search text goes
 * through updateSearchArray, which rebuilds the rows before it reloads the table. Rows other than
 * neighbours are cells that wrap a controller, made or reused by neighbourControllerRow.
 */
#include "social/NeighborViewController.h"

#include "foundation/StringUtils.h"
#include "server/ServerSession.h"
#include "server/player/UserModel.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/AllNeighborsView.h"
#include "social/CommunityUserVO.h"
#include "social/FriendModel.h"
#include "social/NeighborVO.h"
#include "social/PendingUserVO.h"
#include "social/SocialCellRows.h"
#include "social/SocialCellView.h"
#include "social/SocialUser.h"
#include "social/UserPool.h"
#include "social/network/KIVUser.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// The second argument must already be lower case, as only the text is lowered here. "an" matches
// "Anna" but not "Joanna", and an empty prefix matches everything.
bool startsWithLowered(const std::string& text, const std::string& lowered)
{
    return toLowerAscii(text).rfind(lowered, 0) == 0;
}

// A prefix of the network first or last name (for a person the user pool knows), of the garden
// name or of the play ID, case ignored.
bool neighbourNameMatches(const NeighborVO& neighbour, const std::string& search)
{
    const std::string wanted = toLowerAscii(search);
    // Network names come from the user pool, whose key needs both the id and the network type. If
    // either is missing, or the pool has no such person, only the garden name and play ID are
    // tried.
    if (neighbour.sn_id && neighbour.sn_type) {
        auto social = UserPool::sharedInstance()->getSocialUserForSocialKey(
            SocialUser::getUniqueSocialKeyFromSocialId(*neighbour.sn_id, *neighbour.sn_type));
        if (social && social->user
            && (startsWithLowered(social->user->firstName, wanted)
                || startsWithLowered(social->user->lastName, wanted)))
            return true;
    }
    return startsWithLowered(neighbour.garden_name.value_or(""), wanted)
        || startsWithLowered(neighbour.playId.value_or(""), wanted);
}

// A row of the controller's kind: one the table kept for reuse, or a new one.
template <class Controller>
std::shared_ptr<Controller> neighbourControllerRow(
    TableView& table, std::shared_ptr<TableViewCell>& made, const std::weak_ptr<ViewManager>& views)
{
    // The layout name doubles as the reuse identifier, so each controller kind gets back only
    // cells of its own kind.
    auto cell = std::dynamic_pointer_cast<SocialControllerCell>(
        table.dequeueReusableCellWithIdentifier(Controller::kLayoutName));
    if (!cell)
        cell = SocialControllerCell::make(Controller::kLayoutName, std::make_shared<Controller>(views));
    // Two results leave here: the cell, through made, goes to the table, and the returned
    // controller is what the caller fills with data. Both are null if no cell could be made.
    made = cell;
    return cell ? std::dynamic_pointer_cast<Controller>(cell->controller) : nullptr;
}

} // namespace

NeighborViewController::NeighborViewController(std::weak_ptr<ViewManager> views)
    : ViewController(kLayoutName)
    , m_views(std::move(views))
{
    outlet("neighborTable", neighborTable);
    outlet("searchField", searchField);
    outlet("searchLabel", searchLabel);
}

NeighborViewController::~NeighborViewController() = default;

void NeighborViewController::viewDidLoad()
{
    auto self = std::dynamic_pointer_cast<NeighborViewController>(shared_from_this());
    if (!loadStatus() || !neighborTable || !searchField || !searchLabel)
        return; // the layout's error is on the console
    Rect frame = view()->frame();
    frame.origin = { 0, kTop };
    view()->setFrame(frame);
    neighborTable->setAllowsSelection(false);
    neighborTable->setDataSource(self);
    searchField->setDelegate(self);
    searchLabel->setText(BasePanel::panelText(1, kTextPanel));
    ViewManager::setCustomFontAndShadow(*view());
    // An empty search fills the table for the first time, with every neighbour listed.
    updateSearchArray("");
}

// Copies the player's data into a new NeighborVO on each call, so the own-garden row can be fed
// like a neighbour. Null when there is no user.
std::shared_ptr<NeighborVO> NeighborViewController::ownGarden() const
{
    auto user = ViewManager::serverOf(m_views).user();
    if (!user)
        return nullptr;
    auto own = std::make_shared<NeighborVO>();
    own->userId = user->userId();
    own->garden_name = user->gardenName();
    own->playId = user->playID();
    own->sn_id = user->sn_id();
    own->sn_type = user->sn_type();
    own->xp = std::to_string(user->xp());
    // The player's own row shows the avatar the player chose, as every other row shows its own.
    own->profile_pic_id = user->profile_pic_id();
    return own;
}

void NeighborViewController::updateSearchArray(const std::string& text)
{
    m_search = text;
    // The rows must be rebuilt before the reload, because the table then asks for counts and cells
    // from m_rows.
    rebuildRows();
    if (neighborTable)
        neighborTable->reloadData();
}

void NeighborViewController::rebuildRows()
{
    auto friends = FriendModel::sharedInstance();
    auto user = ViewManager::serverOf(m_views).user();
    const std::string own = user ? user->userId().value_or("") : std::string();
    m_neighbours.clear();
    for (const auto& neighbour : friends->neighborList()) {
        // The player is left out here because the own-garden row already stands for them. With no
        // own id known the comparison is skipped; otherwise neighbours lacking an id would equal
        // the empty string and vanish.
        if (!neighbour || (!own.empty() && neighbour->userId.value_or("") == own))
            continue;
        if (m_search.empty() || neighbourNameMatches(*neighbour, m_search))
            m_neighbours.push_back(neighbour);
    }
    m_requests.clear();
    // Null entries are dropped while copying, so a row's index refers to the filtered copy and not
    // to the friend model's list. The search does not apply to requests or community members.
    for (const auto& pending : friends->inPendingUserList())
        if (pending)
            m_requests.push_back(pending);
    m_community.clear();
    for (const auto& member : friends->communityList())
        if (member)
            m_community.push_back(member);
    // Two neighbours, one request and no community members give five rows: own garden, neighbours
    // 0 and 1, request 0, invite. The first and last are present even when all lists are empty.
    m_rows.clear();
    m_rows.push_back({ kOwnGardenRow, 0 });
    for (std::size_t i = 0; i < m_neighbours.size(); ++i)
        m_rows.push_back({ kNeighbourRow, i });
    for (std::size_t i = 0; i < m_requests.size(); ++i)
        m_rows.push_back({ kRequestRow, i });
    for (std::size_t i = 0; i < m_community.size(); ++i)
        m_rows.push_back({ kCommunityRow, i });
    m_rows.push_back({ kInviteRow, 0 });
}

int NeighborViewController::numberOfRowsInSection(TableView&, int)
{
    return int(m_rows.size());
}

std::shared_ptr<TableViewCell> NeighborViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // A row outside the list gets a blank cell rather than an invalid index into m_rows.
    if (path.row < 0 || std::size_t(path.row) >= m_rows.size())
        return std::make_shared<TableViewCell>();
    const Row row = m_rows[std::size_t(path.row)];
    std::shared_ptr<TableViewCell> made;
    switch (row.kind) {
    case kNeighbourRow: {
        auto cell = std::dynamic_pointer_cast<SocialCellView>(
            table.dequeueReusableCellWithIdentifier(SocialCellView::kReuseIdentifier));
        if (!cell)
            cell = SocialCellView::create(m_views);
        if (!cell)
            break;
        cell->parent = std::dynamic_pointer_cast<TableView>(table.shared_from_this());
        const auto& neighbour = m_neighbours[row.index];
        cell->cellType = SocialCellView::kNeighbour;
        // A reused cell may still show parts from its previous row, so everything is hidden before
        // the neighbour's parts are configured.
        cell->hideAllUIComponents();
        cell->configureNeighborUI(neighbour->userId.value_or("") == AllNeighborsView::kNoUser);
        cell->setNeighborData(neighbour);
        made = cell;
        break;
    }
    case kOwnGardenRow:
        if (auto controller = neighbourControllerRow<SocialCellVisitGardenController>(table, made, m_views))
            controller->setNeighborVO(ownGarden());
        break;
    case kRequestRow:
        if (auto controller = neighbourControllerRow<SocialNeighbourRequestCellController>(table, made, m_views))
            controller->setPendingUserVO(m_requests[row.index]);
        break;
    case kCommunityRow:
        if (auto controller = neighbourControllerRow<SocialCommunityCellController>(table, made, m_views))
            controller->setCommunityUserVO(m_community[row.index]);
        break;
    // The invite row takes no data, so the returned controller is not needed; made already holds
    // the cell.
    case kInviteRow: neighbourControllerRow<SocialInviteCellController>(table, made, m_views); break;
    }
    // Reached with nothing when a cell could not be created; the table still gets a blank one,
    // never null.
    if (!made)
        return std::make_shared<TableViewCell>();
    ViewManager::setCustomFontAndShadow(*made);
    return made;
}

void NeighborViewController::textFieldDidEndEditing(TextField& field)
{
    updateSearchArray(field.text());
}

bool NeighborViewController::textFieldShouldReturn(TextField& field)
{
    field.resignFirstResponder();
    // Applies the text here as well, so the search does not depend on textFieldDidEndEditing being
    // called when focus is given up.
    updateSearchArray(field.text());
    return true;
}

} // namespace tessaly
