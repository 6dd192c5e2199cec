/*
 * Lets a script pick a gift, pick a neighbour and send from the social popup's gift tab, and
 * reports the gifts and that tab as state. The step and the state provider both find the tab
 * through the open popup on each call and hold nothing in between. The step does not open the tab,
 * so it fails unless the tab is already there. Picks go through the tiles that the grid has laid
 * out as views, and a send waits until the tab's overlay has gone.
 */
#include "script/steps/GiftSteps.h"

#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/ScriptStepRegistry.h"
#include "script/StepWords.h"
#include "shell/ViewManager.h"
#include "shell/basegrid/BaseGridCellView.h"
#include "social/AllNeighborsView.h"
#include "social/AvailableGiftsView.h"
#include "social/GiftManager.h"
#include "social/GiftTileView.h"
#include "social/GiftVO.h"
#include "social/GiftViewController.h"
#include "social/NeighborTileView.h"
#include "social/SocialPopUp.h"
#include "ui/Button.h"
#include "ui/TableView.h"

namespace tessaly {

namespace {

// Null stands for several cases at once: no view manager, no open social popup, or a popup without
// a gift controller. Callers treat them all as a closed tab.
std::shared_ptr<GiftViewController> openGiftTab()
{
    auto views = ViewManager::sharedInstance();
    auto popup
        = views ? std::dynamic_pointer_cast<SocialPopUp>(views->getPopupIfOpen(SocialPopUp::kClassName)) : nullptr;
    return popup ? popup->giftViewController : nullptr;
}

// The answer has come when no view tagged kSendActionId is left in the tab. A tab that is closed
// or has no view also counts, so a wait does not run on after the tab has gone. A tag search can
// find the view it starts from, and that is not an overlay, hence the last comparison.
bool giftSendAnswered()
{
    auto tab = openGiftTab();
    return !tab || !tab->view() || !tab->view()->viewWithTag(GiftViewController::kSendActionId)
        || tab->view()->viewWithTag(GiftViewController::kSendActionId) == tab->view().get();
}

// The gift tiles on show whose picture has arrived (pictures are decoded off the run loop).
std::int64_t giftPicturesShown(const View& view)
{
    std::int64_t shown = 0;
    // Walks down the view tree until it meets a cell. The cell's tiles are counted from its own
    // list and its subviews are not entered, so a tile is not counted a second time.
    for (const auto& child : view.subviews()) {
        if (auto cell = std::dynamic_pointer_cast<BaseGridCellView>(child)) {
            for (const auto& tile : cell->tilesArray())
                if (auto gift = std::dynamic_pointer_cast<GiftTileView>(tile); gift && gift->pictureShown())
                    ++shown;
        } else {
            shown += giftPicturesShown(*child);
        }
    }
    return shown;
}

// Keeps the order of the list. Entries are used without a test, so the list must not hold nulls.
Value giftIds(const std::vector<std::shared_ptr<GiftVO>>& gifts)
{
    Value ids = Value::array();
    for (const auto& gift : gifts)
        ids.append(Value::integer(gift->gift_id));
    return ids;
}

// The catalogue lists, "open" and "stamps" are reported in any case. The tiles, pictures, choice,
// picker, send button and overlay appear only while the tab is open and both of its grids exist,
// so a script should look at "open" first.
Value giftState()
{
    auto manager = GiftManager::sharedInstance();
    Value state = Value::dictionary({ { "unlocked", giftIds(manager->unLockedGiftArray()) },
        { "locked", giftIds(manager->lockedGiftArray()) }, { "missing", manager->catalogueMissing() } });
    auto tab = openGiftTab();
    state.set("open", bool(tab));
    if (tab && tab->availableGiftsView && tab->allNeighborsView) {
        Value tiles = Value::array();
        // A tile without a gift is listed with the id 0, so the array keeps one entry for each
        // tile.
        for (const auto& tile : tab->availableGiftsView->allGiftsArray())
            tiles.append(Value::dictionary({ { "id", Value::integer(tile->gift ? tile->gift->gift_id : 0) },
                { "locked", tile->isLocked }, { "selected", tile->selected } }));
        state.set("tiles", tiles);
        auto chosen = tab->availableGiftsView->getSelectedGift();
        // Any pending layout is done first, because the picture count below walks the table's
        // subviews and would miss cells not yet put in place.
        tab->availableGiftsView->tableView()->layoutIfNeeded();
        state.set("pictures", giftPicturesShown(*tab->availableGiftsView->tableView()));
        state.set("chosen", chosen ? Value::integer(chosen->gift_id) : Value());
        Value picker = Value::array();
        for (const auto& tile : tab->allNeighborsView->neighbors())
            picker.append(
                Value::dictionary({ { "uid", tile->userId }, { "selected", tile->selected }, { "used", tile->used } }));
        state.set("picker", picker);
        state.set("sendEnabled", tab->sendGiftButton->isEnabled());
        state.set("overlay", !giftSendAnswered());
    }
    state.set("stamps", GiftStamps::load().value_or(Value()));
    return state;
}

// A pick must have its second word here, since runGifts reads it without a test. "send" is
// accepted only on its own.
Status checkGifts(const ScriptCommand& c)
{
    if (c.args.size() == 1 && c.args[0] == "send")
        return Status();
    if (c.args.size() == 2 && (c.args[0] == "pick" || c.args[0] == "neighbour") && StepWords::number(c.args[1]))
        return Status();
    return Status::failure("pick ID, neighbour UID or send");
}

Status runGifts(ScriptContext& context, const ScriptCommand& c)
{
    auto tab = openGiftTab();
    if (!tab || !tab->availableGiftsView || !tab->allNeighborsView)
        return Status::failure("the gift tab is not open");
    if (c.args[0] == "send") {
        if (!tab->sendGiftButton->isEnabled())
            return Status::failure("the send button is not enabled");
        // A tap that fails is returned as it is, without waiting for an answer to a gift that was
        // not sent.
        if (Status tapped = context.tapView(tab->sendGiftButton.get(), "the send button"); !tapped)
            return tapped;
        return context.waitUntil(giftSendAnswered, context.defaultWaitSeconds, "the gift's answer");
    }
    // Shared by both picks: the caller gives the grid and a test on an item's data. A tile's tag
    // less kTileTagBase is its index in tiles(), so the tag base plus 7 belongs to item 7. Tags
    // for 200 items are tried, and a tag without a view is skipped, so an item that is not laid
    // out is not found.
    auto tap = [&](BaseGridView& grid, auto matches) -> Status {
        grid.tableView()->layoutIfNeeded();
        for (int tag = BaseGridView::kTileTagBase; tag < BaseGridView::kTileTagBase + 200; ++tag) {
            View* tileView = grid.tableView()->viewWithTag(tag);
            if (!tileView)
                continue;
            const std::size_t item = std::size_t(tag - BaseGridView::kTileTagBase);
            // The range test must come first, as it keeps a view whose tag lies beyond the current
            // list from indexing past its end.
            if (item >= grid.tiles().size() || !matches(grid.tiles()[item]))
                continue;
            // The tap goes to the tile's first direct child that is a button. If a matching tile
            // has none, the search goes on with the next tag.
            for (const auto& child : tileView->subviews()) {
                if (auto button = std::dynamic_pointer_cast<Button>(child))
                    return context.tapView(button.get(), "the tile of " + c.args[1]);
            }
        }
        return Status::failure("no shown tile for " + c.args[1]);
    };
    // The id is compared as text, so "7" finds gift 7 and "07" does not. An item without tile data
    // or without a gift does not match.
    if (c.args[0] == "pick")
        return tap(*tab->availableGiftsView, [&](const Value& item) {
            auto tile = item.recordAs<GiftTileData>();
            return tile && tile->gift && std::to_string(tile->gift->gift_id) == c.args[1];
        });
    // A neighbour's uid is compared with the script's word as it stands, with no conversion to a
    // number.
    return tap(*tab->allNeighborsView, [&](const Value& item) {
        auto tile = item.recordAs<NeighborTileData>();
        return tile && tile->userId == c.args[1];
    });
}

} // namespace

// One step name covers all three actions; checkGifts and runGifts tell them apart by the first
// word.
void GiftSteps::attach(ScriptPlayer& player)
{
    player.registry().add("gifts", { "gifts pick ID | neighbour UID | send", checkGifts, runGifts });
    player.context().setStateProvider(kStateName, giftState);
}

} // namespace tessaly
