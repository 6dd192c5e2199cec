/*
 * Shows one of two ranked garden lists in a table and lets two buttons switch between them. Both
 * buttons take the same path: loadTileData replaces tileData from the game model, then the table
 * is reloaded and asks this controller for its rows. The table callbacks read only tileData, so
 * the rows and their count agree as long as each change of it is followed by a reload. The
 * player's own row is refreshed from the live user model on the way in.
 */
#include "social/GlobalLeaderBoardViewController.h"

#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/vo/BaseUserVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/LeaderBoardTileController.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace tessaly {

GlobalLeaderBoardViewController::GlobalLeaderBoardViewController(std::weak_ptr<ViewManager> views)
    : ViewController(kLayoutName)
    , m_views(std::move(views))
{
    outlet("tableView", tableView);
    outlet("btnView1", btnView1);
    outlet("btnView2", btnView2);
}

GlobalLeaderBoardViewController::~GlobalLeaderBoardViewController() = default;

void GlobalLeaderBoardViewController::viewDidLoad()
{
    // The code below uses the table and both placeholder views without further checks, so a layout
    // lacking one of them stops here.
    if (!loadStatus() || !tableView || !btnView1 || !btnView2)
        return; // the layout's error is on the console
    auto self = std::dynamic_pointer_cast<GlobalLeaderBoardViewController>(shared_from_this());
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    tableView->setAllowsSelection(false);
    ViewManager::setCustomFontAndShadow(*view());
    loadTileData(kGlobal);
    auto picture = Image::namedUncached(kButtonPicture);
    // Creates a button over a placeholder's frame and adds it to the main view. The lambda
    // captures by reference, which holds because it is called only within this method.
    auto makeButton = [&](const std::shared_ptr<View>& place, int text, const char* identifier,
                          void (GlobalLeaderBoardViewController::*pressed)()) {
        auto button = std::make_shared<Button>(place->frame());
        button->setTitle(BasePanel::panelText(text, kTexts));
        if (picture)
            button->setBackgroundImage(picture);
        // The glow of a touched button: a bright title while it is held.
        button->setTitleColor(Color::whiteColor());
        button->setTitleColor(Color::rgba(1, 0.9, 0.4), ControlStateHighlighted);
        button->setAccessibilityIdentifier(identifier);
        // The controller keeps the button as a member, so a strong pointer in the button's handler
        // would form a cycle and neither would be freed.
        std::weak_ptr<GlobalLeaderBoardViewController> weak = self;
        button->addTarget(
            [weak, pressed](Control&) {
                if (auto board = weak.lock())
                    ((*board).*pressed)();
            },
            ControlEventTouchUpInside);
        view()->addSubview(button);
        return button;
    };
    leader_recommand
        = makeButton(btnView1, 1, "globalLeaderBoard.recommended", &GlobalLeaderBoardViewController::recommand_click);
    leader_global = makeButton(btnView2, 2, "globalLeaderBoard.global", &GlobalLeaderBoardViewController::global_click);
    // Repeated because the two buttons joined the view after the first pass.
    ViewManager::setCustomFontAndShadow(*view());
}

void GlobalLeaderBoardViewController::loadTileData(int list)
{
    ServerSession& server = ViewManager::serverOf(m_views);
    auto game = server.model<GameModel>();
    // Gives the reference below something to bind to when there is no game model, and so has to
    // live as long as entries.
    const Value none;
    // Any list number other than kGlobal selects the recommended gardens.
    const Value& entries = !game ? none : list == kGlobal ? game->globalLeaderBoard : game->reLeaderBoard;
    TRACE_LINE(kTraceInfo, "gameModel.globalLeaderBoard is {} entries", entries.isArray() ? entries.size() : 0);
    // A list the bootstrap did not carry keeps the rows shown before.
    if (!entries.isArray())
        return;
    // An empty array does get this far and clears the rows; only a value that is no array keeps
    // the old ones.
    tileData = recordsOf<BaseUserVO>(entries);
    // The player's own row shows the player as now, as the neighbours' board does: the list was
    // taken at the launch, and levels gained since count.
    if (auto user = server.user(); user && user->userId()) {
        for (auto& row : tileData) {
            if (!row || row->userId != user->userId())
                continue;
            // Works on a copy so that the record taken from the list keeps its values. The row's
            // place does not change: if the list says 1000 and the player now has 1200, the third
            // row shows "1200" and is still third.
            auto own = std::make_shared<BaseUserVO>(*row);
            own->xp = std::to_string(user->xp());
            own->xpSent = true;
            if (user->gardenName())
                own->garden_name = user->gardenName();
            row = std::move(own);
        }
    }
}

void GlobalLeaderBoardViewController::recommand_click()
{
    // The load comes first, since the reload reads tileData. If the load kept the old rows, the
    // table just draws them again.
    loadTileData(kRecommended);
    tableView->reloadData();
}

void GlobalLeaderBoardViewController::global_click()
{
    loadTileData(kGlobal);
    tableView->reloadData();
}

int GlobalLeaderBoardViewController::numberOfRowsInSection(TableView&, int)
{
    return int(tileData.size());
}

double GlobalLeaderBoardViewController::heightForRowAtIndexPath(TableView&, const IndexPath&)
{
    return LeaderBoardTileController::rowHeight();
}

std::shared_ptr<TableViewCell> GlobalLeaderBoardViewController::cellForRowAtIndexPath(
    TableView& table, const IndexPath& path)
{
    // Here kGlobal is the tile controller's own constant, not this class's list number, and it is
    // passed for both lists.
    return LeaderBoardTileController::cellForRow(table, path, tileData, LeaderBoardTileController::kGlobal, m_views);
}

} // namespace tessaly
