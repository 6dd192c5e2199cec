/*
 * Builds the neighbours' leaderboard from the friend model and the logged-in player, sorts it by
 * garden likes and serves it to a table view. viewDidLoad connects the table and the search field,
 * then loadTileData fills tilesData, which the table's row methods read. loadTileData does not
 * reload the table itself. applySearch, reached when editing ends in the search field, does that
 * after any rebuild.
 */
#include "social/FriendLeaderBoardViewController.h"

#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/player/UserModel.h"
#include "server/vo/BaseUserVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/LeaderBoardTileController.h"
#include "social/NeighborVO.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <algorithm>

namespace tessaly {

FriendLeaderBoardViewController::FriendLeaderBoardViewController(std::weak_ptr<ViewManager> views)
    : ViewController(kLayoutName)
    , m_views(std::move(views))
{
    outlet("m_yourneibor", m_yourneibor);
    outlet("textNoFriends", textNoFriends);
    outlet("inviteFriendButton", inviteFriendButton);
    outlet("searchField", searchField);
    outlet("tableView", tableView);
    action("inviteButtonPresses:", [this](Control&) { inviteButtonPresses(); });
}

FriendLeaderBoardViewController::~FriendLeaderBoardViewController() = default;

void FriendLeaderBoardViewController::viewDidLoad()
{
    // With an outlet missing, the page stays without delegates and tilesData stays empty.
    if (!loadStatus() || !tableView || !searchField || !m_yourneibor || !textNoFriends || !inviteFriendButton)
        return; // the layout's error is on the console
    // The table and the field are given a shared pointer to this controller, so a shared_ptr must
    // already own it. That rules out doing this in the constructor.
    auto self = std::dynamic_pointer_cast<FriendLeaderBoardViewController>(shared_from_this());
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    tableView->setAllowsSelection(false);
    searchField->setDelegate(self);
    m_yourneibor->setText(BasePanel::panelText(1, kTexts));
    textNoFriends->setText(BasePanel::panelText(2, kTexts));
    inviteFriendButton->setTitle(BasePanel::panelText(3, kTexts));
    loadTileData();
}

void FriendLeaderBoardViewController::loadTileData()
{
    tilesData.clear();
    // Null neighbours are dropped here because the sort below dereferences every entry.
    for (const auto& neighbour : FriendModel::sharedInstance()->neighborList())
        if (neighbour)
            tilesData.push_back(neighbour);
    if (auto user = ViewManager::serverOf(m_views).user()) {
        // The player's row is a fresh copy, while the neighbours' rows share the model's objects.
        // A later change to the player's likes or garden name shows only after another
        // loadTileData. For example, neighbours with 5, 9 and 5 likes and a player with 5 sort to
        // 9, 5, 5, then the player.
        auto own = std::make_shared<BaseUserVO>();
        own->userId = user->userId();
        own->playId = user->playID();
        own->garden_liking_score = user->garden_liking_score();
        own->garden_name = user->gardenName();
        own->sn_type = user->sn_type();
        own->sn_id = user->sn_id();
        own->xp = std::to_string(user->xp());
        own->profile_pic_id = user->profile_pic_id();
        tilesData.push_back(std::move(own));
    }
    // Equal likes keep the list's order: the neighbours as the server sent them, the player last.
    std::stable_sort(tilesData.begin(), tilesData.end(),
        [](const auto& a, const auto& b) { return a->garden_liking_score > b->garden_liking_score; });
    // The rows always hold the player's own record.
    textNoFriends->setHidden(true);
    inviteFriendButton->setHidden(true);
    ViewManager::setCustomFontAndShadow(*view());
}

void FriendLeaderBoardViewController::inviteButtonPresses()
{
    // Does nothing once the view manager is gone.
    if (auto views = m_views.lock())
        views->showSocialPopup(Value::dictionary({ { "index", kInviteTab } }));
}

void FriendLeaderBoardViewController::applySearch(TextField& field)
{
    // Emptied text rebuilds tilesData and so picks up a neighbour list that changed meanwhile.
    // Other text only redraws the rows already held.
    if (field.text().empty())
        loadTileData();
    tableView->reloadData();
}

bool FriendLeaderBoardViewController::textFieldShouldReturn(TextField& field)
{
    // Only gives up the focus; the search is applied from textFieldDidEndEditing, not from here.
    field.resignFirstResponder();
    return false;
}

void FriendLeaderBoardViewController::textFieldDidEndEditing(TextField& field)
{
    applySearch(field);
}

int FriendLeaderBoardViewController::numberOfRowsInSection(TableView&, int)
{
    // Must count the same vector that cellForRowAtIndexPath passes on, or a path could point past
    // its end.
    return int(tilesData.size());
}

double FriendLeaderBoardViewController::heightForRowAtIndexPath(TableView&, const IndexPath&)
{
    return LeaderBoardTileController::rowHeight();
}

std::shared_ptr<TableViewCell> FriendLeaderBoardViewController::cellForRowAtIndexPath(
    TableView& table, const IndexPath& path)
{
    return LeaderBoardTileController::cellForRow(
        table, path, tilesData, LeaderBoardTileController::kNeighbours, m_views);
}

} // namespace tessaly
