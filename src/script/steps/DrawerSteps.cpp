/*
 * Describes the building drawer to a script and presses the buttons of its tiles. State and step
 * both find the drawer through openDrawer on each call. A tile exists just for a row that has been
 * brought on screen, so both make the table lay itself out before they read tiles, and both must
 * cope with rows that have none.
 */
#include "script/steps/DrawerSteps.h"

#include "foundation/StringUtils.h"
#include "garden/hud/BuildingDrawerController.h"
#include "garden/hud/BuildingDrawerTile.h"
#include "garden/hud/ISOBottomHudController.h"
#include "hog/scene/HOGManager.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/StepWords.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace tessaly {

namespace {

bool isShown(const std::shared_ptr<View>& view)
{
    return view && !view->isHidden();
}

std::shared_ptr<BuildingDrawerController> openDrawer()
{
    // The cast gives null for no drawer and for a drawer of another class alike; callers treat
    // both as not open.
    return std::dynamic_pointer_cast<BuildingDrawerController>(HOGManager::sharedInstance()->buildingDrawer());
}

// Definition, count and stage come from the row's own data, the rest from its tile. A row without
// a tile therefore has no caption or price member, and its locks are an empty array.
Value rowState(const BuildingDrawerController::Row& row)
{
    // An unset count or stage becomes an empty Value, which keeps it distinct from a real 0.
    Value state = Value::dictionary({ { "did", row.building ? row.building->did.value_or("") : "" },
        { "count", row.numbers ? Value(*row.numbers) : Value() },
        { "stage", row.level ? Value(*row.level) : Value() } });
    Value locks = Value::array();
    if (const auto& tile = row.tile) {
        state.set("caption", tile->fTileTitle ? tile->fTileTitle->text() : "");
        state.set("price", isShown(tile->fTileCostText) ? Value(tile->fTileCostText->text()) : Value());
        state.set("buyShown", isShown(tile->fTileBuyButton));
        state.set("inventoryUse", tile->isDressedForInventory());
        // Both locks can show at once; the wonder lock's text then comes first in the array.
        if (isShown(tile->fTileWonderLockView) && tile->fTileWonderLockText)
            locks.append(tile->fTileWonderLockText->text());
        if (isShown(tile->fTileLockView) && tile->fTileLockText)
            locks.append(tile->fTileLockText->text());
    }
    state.set("locks", locks);
    return state;
}

Value drawerState()
{
    auto manager = HOGManager::sharedInstance();
    auto bottom = ISOBottomHudController::getSharedInstance();
    // These four come from the manager and the bottom bar, not from the drawer, so they are
    // reported while it is closed too. The members set further down appear just when it is open.
    Value state = Value::dictionary(
        { { "visible", manager->isBuildingDrawerVisible() }, { "tab", manager->currentBuildingDrawerTab() },
            { "rememberedRow", Value::integer(bottom->lastRowVisitedAtBuildDrawer) },
            { "rememberedTab", Value::integer(bottom->lastTabVisited) } });
    auto drawer = openDrawer();
    if (!drawer)
        return state;
    // The strip as it will be drawn: its rows on screen have their tiles.
    if (const auto& table = drawer->tableView())
        table->layoutIfNeeded();
    Value rows = Value::array();
    // Pictures asked for and not arrived yet: a script waits for none before its screenshot.
    std::int64_t pending = 0;
    // Counts rows that have a tile with a visible thumbnail and no image yet. Of three tiles, one
    // with its picture, one still waiting and one with a hidden thumbnail, the count is 1.
    for (const auto& row : drawer->pTiles())
        if (row.tile && isShown(row.tile->fTileThumbnail) && !row.tile->fTileThumbnail->image())
            ++pending;
    state.set("thumbnailsPending", Value::integer(pending));
    // The energy tile takes the first entry and has "energyCans" as its one member. While it
    // shows, the first of pTiles stands at rows[1], not rows[0].
    if (drawer->showsEnergyTile())
        rows.append(Value::dictionary({ { "energyCans", Value::integer(UserModel::shared()->energyCans()) } }));
    for (const auto& row : drawer->pTiles())
        rows.append(rowState(row));
    state.set("title", drawer->title ? drawer->title->text() : "");
    state.set("rows", rows);
    state.set("maximumGridNotice", isShown(drawer->maximumGridText));
    state.set("inventoryEmptyNotice", isShown(drawer->inventoryEmptyLabel));
    return state;
}

} // namespace

void DrawerSteps::attach(ScriptPlayer& player)
{
    player.registry().add("drawer-tile",
        { "drawer-tile N buy|flip",
            [](const ScriptCommand& c) {
                // Just the form of the words is tested here. Whether the row exists depends on the
                // drawer when the step runs, so that is left to the run function.
                return c.args.size() == 2 && StepWords::number(c.args[0]) && (c.args[1] == "buy" || c.args[1] == "flip")
                    ? Status()
                    : Status::failure("names a row and buy or flip");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                auto drawer = openDrawer();
                if (!drawer)
                    return Status::failure("the building drawer is not open");
                // The row is brought on screen first, where its tile is made.
                const int row = intValueOf(Value(c.args[0]));
                // A row outside the table is never scrolled to: with 8 rows, 7 is scrolled to and
                // 8 is not. The tile test below then decides whether the step fails.
                if (const auto& table = drawer->tableView();
                    table && row >= 0 && row < table->numberOfRowsInSection(0)) {
                    // Scrolled without animation and laid out at once, because tileAtRow is asked
                    // straight afterwards; an animated scroll would still be under way and the row
                    // might have no tile yet.
                    table->scrollToRowAtIndexPath(IndexPath::forRow(row), TableViewScrollPosition::None, false);
                    table->layoutIfNeeded();
                }
                auto tile = drawer->tileAtRow(row);
                if (!tile)
                    return Status::failure("row " + c.args[0] + " has no tile on screen");
                // A finger on the face that shows: its buy button, or its flip button.
                const bool front = tile->frontShowing();
                const std::string name = "row " + c.args[0] + "'s " + c.args[1] + " button";
                if (c.args[1] == "buy")
                    return context.tapView(front ? tile->fTileBuyButton.get() : tile->bTileBuyButton.get(), name);
                return context.tapView(front ? tile->fTileInfoButton.get() : tile->bTileBackButton.get(), name);
            } });
    // In place of the coordinator's short form of the same name.
    player.context().setStateProvider(kStateName, drawerState);
}

} // namespace tessaly
