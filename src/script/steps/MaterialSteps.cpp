/*
 * Drives material requests and the upgrade congratulation from a script, and reports both in one
 * state. Every step finds its popup again through ViewManager, then taps real buttons through the
 * context, so a control must be on show to be pressed. Steps that start a request or a post then
 * wait: a request is taken as answered when its overlay is gone, a post when the microblog client
 * has nothing pending. Request steps build on each other: "ask" opens the popup that "pick",
 * "neighbour", "send" and "back" need.
 */
#include "script/steps/MaterialSteps.h"

#include "garden/hud/LevelUpgradePopup.h"
#include "garden/hud/MaterialGiftPopup.h"
#include "garden/hud/MaterialGiftsView.h"
#include "garden/hud/MaterialManager.h"
#include "garden/hud/MaterialTileData.h"
#include "garden/hud/MaterialTileView.h"
#include "garden/hud/UpgradeBuildingPopUp.h"
#include "garden/hud/UpgradeRequirementTile.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/ScriptStepRegistry.h"
#include "script/StepWords.h"
#include "server/vo/DecorationVO.h"
#include "services/MicroblogClient.h"
#include "shell/ViewManager.h"
#include "shell/basegrid/BaseGridCellView.h"
#include "social/AllNeighborsView.h"
#include "social/NeighborTileView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// Null when there is no view manager, when the popup is closed, or when the open one is of another
// type.
std::shared_ptr<MaterialGiftPopup> openRequestPopup()
{
    auto views = ViewManager::sharedInstance();
    return views ? std::dynamic_pointer_cast<MaterialGiftPopup>(views->getPopupIfOpen(MaterialGiftPopup::kClassName))
                 : nullptr;
}

std::shared_ptr<LevelUpgradePopup> openLevelPopup()
{
    auto views = ViewManager::sharedInstance();
    return views ? std::dynamic_pointer_cast<LevelUpgradePopup>(views->getPopupIfOpen(LevelUpgradePopup::kClassName))
                 : nullptr;
}

// The material tiles on show whose picture has arrived (pictures are decoded off the run loop).
std::int64_t picturesShown(const View& view)
{
    std::int64_t shown = 0;
    // Walks down the view tree until it meets a grid cell, then counts from the cell's own tile
    // list instead of its subviews, so a tile is not counted twice.
    for (const auto& child : view.subviews()) {
        if (auto cell = std::dynamic_pointer_cast<BaseGridCellView>(child)) {
            for (const auto& tile : cell->tilesArray()) {
                auto material = std::dynamic_pointer_cast<MaterialTileView>(tile);
                if (material && material->thumbnailImage && material->thumbnailImage->image())
                    ++shown;
            }
        } else {
            shown += picturesShown(*child);
        }
    }
    return shown;
}

// Lays the table out first, so the cells due on screen exist before their pictures are counted.
// Reading the state can therefore create cells.
std::int64_t shownPictures(MaterialGiftsView& grid)
{
    grid.tableView()->layoutIfNeeded();
    return picturesShown(*grid.tableView());
}

// A closed popup counts as answered too, since a request may end with the popup going away.
// Callers that need the popup to be open must test for that as well.
bool requestAnswered()
{
    auto popup = openRequestPopup();
    return !popup || !popup->hasWaitingOverlay();
}

// The probe flag, the neighbours already asked and the microblog counts are reported at all times;
// the popup's own members appear only while it is open.
Value requestState()
{
    auto popup = openRequestPopup();
    auto manager = MaterialManager::sharedInstance();
    Value asked = Value::array();
    for (const auto& [id, ignored] : manager->alreadyRequestedNeighborDic())
        asked.append(id);
    Value state = Value::dictionary({ { "probed", manager->isNeighborlistForMaterialRequested() },
        { "alreadyRequested", asked }, { "open", bool(popup) } });
    if (popup) {
        Value materials = Value::array();
        // A popup without grids reports empty lists, and "grids" tells this apart from a grid that
        // has no tiles.
        if (popup->materialGiftsView) {
            // A tile without a gift keeps its place in the list, with empty texts.
            for (const auto& tile : popup->materialGiftsView->allGiftsArray())
                materials.append(
                    Value::dictionary({ { "did", tile->gift ? tile->gift->did.value_or("") : std::string() },
                        { "title", tile->gift ? tile->gift->title.value_or("") : std::string() },
                        { "selected", tile->selected } }));
        }
        Value neighbours = Value::array();
        if (popup->allNeighborsView) {
            for (const auto& tile : popup->allNeighborsView->neighbors())
                neighbours.append(Value::dictionary({ { "uid", tile->userId }, { "name", tile->name },
                    { "selected", tile->selected }, { "used", tile->used } }));
        }
        state.set("grids", bool(popup->materialGiftsView));
        state.set("materials", materials);
        // Counts only tiles in the table's current cells, so it can stay below the number of
        // materials when some are scrolled out of view.
        state.set("pictures", popup->materialGiftsView ? shownPictures(*popup->materialGiftsView) : 0);
        state.set("neighbours", neighbours);
        state.set("sendEnabled", popup->sendGiftButton->isEnabled());
        state.set("overlay", popup->hasWaitingOverlay());
    }
    // Present only while the congratulation is open, so a script can test for the member itself.
    if (auto level = openLevelPopup())
        state.set("levelPopup",
            Value::dictionary({ { "message", level->m_upgradeInfoLabel->text() },
                { "shareShown", !level->m_tellYourFriendsButton->isHidden() },
                { "thumbnail", level->m_thumbnailImage->image() != nullptr } }));
    if (auto views = ViewManager::sharedInstance())
        state.set("socialPopup", views->socialPopUpVisible());
    auto microblog = MicroblogClient::sharedInstance();
    state.set("microblog",
        Value::dictionary({ { "loggedIn", microblog->isLoggedIn() },
            { "posts", Value::integer(std::int64_t(microblog->posts().size())) },
            { "pending", Value::integer(std::int64_t(microblog->pendingCount())) } }));
    return state;
}

// Makes sure the argument count fits the word and that ROW, DID or UID is a number; runMaterials
// relies on this when it indexes the arguments and dereferences the parsed row.
Status checkMaterials(const ScriptCommand& c)
{
    if (c.args.size() == 1 && (c.args[0] == "send" || c.args[0] == "back"))
        return Status();
    if (c.args.size() == 2 && (c.args[0] == "ask" || c.args[0] == "pick" || c.args[0] == "neighbour")
        && StepWords::number(c.args[1]))
        return Status();
    return Status::failure("ask ROW, pick DID, neighbour UID, send or back");
}

Status runMaterials(ScriptContext& context, const ScriptCommand& c)
{
    const std::string& what = c.args[0];
    if (what == "ask") {
        auto views = ViewManager::sharedInstance();
        auto upgrade = views
            ? std::dynamic_pointer_cast<UpgradeBuildingPopUp>(views->getPopupIfOpen(UpgradeBuildingPopUp::kClassName))
            : nullptr;
        const std::size_t row = std::size_t(*StepWords::number(c.args[1]));
        // ROW counts from 1: with 3 tiles, 1 to 3 pass and 3 reads tilesArray[2]. Testing for less
        // than 1 keeps 0 from wrapping around in the subtraction below.
        if (!upgrade || row < 1 || row > upgrade->tilesArray.size())
            return Status::failure("no upgrade popup row " + c.args[1]);
        auto button = upgrade->tilesArray[row - 1]->m_askFriendsButton;
        if (!button || button->isHidden())
            return Status::failure("row " + c.args[1] + " offers no asking of friends");
        if (Status tapped = context.tapView(button.get(), "row " + c.args[1] + "'s ask button"); !tapped)
            return tapped;
        // Both tests are needed, because requestAnswered is also true while no popup is open and
        // would end the wait at once.
        return context.waitUntil(
            [] { return openRequestPopup() && requestAnswered(); }, context.defaultWaitSeconds, "the request popup");
    }
    auto popup = openRequestPopup();
    if (!popup)
        return Status::failure("no material request popup is open");
    if (what == "back")
        return context.tapView(popup->m_backbtn.get(), "the back button");
    if (what == "send") {
        // Reports a disabled button by name instead of tapping it and then waiting for a request
        // that was never sent.
        if (!popup->sendGiftButton->isEnabled())
            return Status::failure("the send button is not enabled");
        if (Status tapped = context.tapView(popup->sendGiftButton.get(), "the send button"); !tapped)
            return tapped;
        // Ends when the overlay goes or the popup closes; it does not tell whether the request was
        // granted.
        return context.waitUntil(requestAnswered, context.defaultWaitSeconds, "the material request's answer");
    }
    // Only "pick" and "neighbour" get this far, and both dereference their grid below.
    if (!popup->materialGiftsView || !popup->allNeighborsView)
        return Status::failure("the request popup has no grids");
    // The tile of the record, once the grid has made it.
    auto tap = [&](auto& grid, auto matches) -> Status {
        grid.tableView()->layoutIfNeeded();
        // A tile's tag is the base plus its index in the grid, so base + 7 is item 7. The search
        // covers indexes 0 to 199, and an index without a view is skipped because no tile has been
        // made for it.
        for (int tag = BaseGridView::kTileTagBase; tag < BaseGridView::kTileTagBase + 200; ++tag) {
            View* tileView = grid.tableView()->viewWithTag(tag);
            if (!tileView)
                continue;
            std::size_t item = std::size_t(tag - BaseGridView::kTileTagBase);
            if (item < grid.tiles().size() && matches(grid.tiles()[item])) {
                // The tap goes to the tile's first Button child. A match without one lets the
                // search run on and end in the failure below.
                for (const auto& child : tileView->subviews()) {
                    if (auto button = std::dynamic_pointer_cast<Button>(child))
                        return context.tapView(button.get(), "the tile of " + c.args[1]);
                }
            }
        }
        return Status::failure("no shown tile for " + c.args[1]);
    };
    if (what == "pick")
        return tap(*popup->materialGiftsView, [&](const Value& item) {
            // The id is compared as text, so it must be written exactly as the record has it: "07"
            // does not find "7".
            auto tile = item.recordAs<MaterialTileData>();
            return tile && tile->gift && tile->gift->did.value_or("") == c.args[1];
        });
    return tap(*popup->allNeighborsView, [&](const Value& item) {
        auto tile = item.recordAs<NeighborTileData>();
        return tile && tile->userId == c.args[1];
    });
}

Status checkLevel(const ScriptCommand& c)
{
    if (c.args.size() == 1 && (c.args[0] == "share" || c.args[0] == "preview" || c.args[0] == "close"))
        return Status();
    return Status::failure("share, preview or close");
}

Status runLevel(ScriptContext& context, const ScriptCommand& c)
{
    auto popup = openLevelPopup();
    if (!popup)
        return Status::failure("no upgrade congratulation is open");
    // The close button shows on a small screen only; elsewhere the corner's.
    Button* button = c.args[0] == "share"                           ? popup->m_tellYourFriendsButton.get()
        : c.args[0] == "preview"                                    ? popup->m_previewPostButton.get()
        : popup->m_closeButton && !popup->m_closeButton->isHidden() ? popup->m_closeButton.get()
                                                                    : popup->m_topCloseButton.get();
    if (Status tapped = context.tapView(button, "the " + c.args[0] + " button"); !tapped)
        return tapped;
    // Applies to all three buttons: if the press started no post and none is pending, the
    // condition already holds.
    auto microblog = MicroblogClient::sharedInstance();
    return context.waitUntil(
        [microblog] { return microblog->pendingCount() == 0; }, context.defaultWaitSeconds, "the microblog post");
}

} // namespace

// The "level" step has no state of its own; its popup is reported as "levelPopup" inside the one
// state registered here.
void MaterialSteps::attach(ScriptPlayer& player)
{
    player.registry().add(
        "materials", { "materials ask ROW | pick DID | neighbour UID | send | back", checkMaterials, runMaterials });
    player.registry().add("level", { "level share|preview|close", checkLevel, runLevel });
    player.context().setStateProvider(kStateName, requestState);
}

} // namespace tessaly
