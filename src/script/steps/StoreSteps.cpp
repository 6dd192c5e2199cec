/*
 * Gives scripts a view of the store and a "store" step to work it. The state provider gathers the
 * player's currencies, the receipts still pending, the store panel and the energy offers, looking
 * each popup up afresh, so no pointer to a popup outlives a call. The step runs in two halves:
 * checkStore judges the words alone, and runStore then needs the open popups and relies on that
 * check for its argument. "next" posts an outcome to the context's server, while the other three
 * forms tap an actual buy button through the context.
 */
#include "script/steps/StoreSteps.h"

#include "script/ScriptContext.h"
#include "script/ScriptJson.h"
#include "script/ScriptPlayer.h"
#include "script/StepWords.h"
#include "server/player/UserModel.h"
#include "services/PurchaseStore.h"
#include "shell/ViewManager.h"
#include "store/EnergyTile.h"
#include "store/MonetizationTile.h"
#include "store/MonetizationView.h"
#include "store/NotEnoughEnergyPopUp.h"
#include "store/PaymentTransactionObserver.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <cmath>

namespace tessaly {

namespace {

// Null while the panel is closed, and also if the popup under that name is of another type, so
// callers test the result before reading it.
std::shared_ptr<MonetizationView> openStorePanel()
{
    return std::dynamic_pointer_cast<MonetizationView>(
        ViewManager::sharedInstance()->getPopupIfOpen(MonetizationView::kClassName));
}

std::shared_ptr<NotEnoughEnergyPopUp> openEnergyOffers()
{
    return std::dynamic_pointer_cast<NotEnoughEnergyPopUp>(
        ViewManager::sharedInstance()->getPopupIfOpen(NotEnoughEnergyPopUp::kClassName));
}

// A missing key has a meaning here: "panel" and "energyOffers" exist only while their popup is
// open, and "crediting" only when there is an observer. "pendingCount" and "pendingReceipts" are
// set regardless, as 0 and an empty list when nothing is pending.
Value storeState()
{
    auto player = UserModel::shared();
    // Without a player all three figures read 0, which looks the same as a player who owns
    // nothing.
    Value state = Value::dictionary({ { "gold", Value::integer(player ? player->realCash() : 0) },
        { "silver", Value::integer(player ? player->ingameCash() : 0) },
        { "cans", Value::integer(player ? player->energyCans() : 0) } });
    Value pending = Value::array();
    if (auto observer = PaymentTransactionObserver::sharedInstance()) {
        // Identifiers pass through the mask before they enter the state, so script output does not
        // carry the full transaction.
        for (const auto& entry : observer->pendingReceipts().entries())
            pending.append(Value(maskedTransactionIdentifier(entry.transactionIdentifier)));
        state.set("crediting", observer->isCrediting());
    }
    state.set("pendingCount", Value::integer(static_cast<std::int64_t>(pending.size())));
    state.set("pendingReceipts", pending);
    if (auto panel = openStorePanel()) {
        Value rows = Value::array();
        for (const auto& tile : panel->_pTiles) {
            // "enabled" is false for a disabled button and for a tile without one; the "button"
            // key tells them apart, as it is set only when the button exists.
            Value row = Value::dictionary({ { "kind", Value(tile->cellIdentifier) },
                { "enabled", tile->buyButton && tile->buyButton->isEnabled() } });
            // Where a pointer of the window system would click it: its frame in window points.
            if (tile->buyButton) {
                // Origin and size are rounded separately. A frame at x 10.4 with width 20.4 is
                // given as 10 and 20, so a click should aim near the middle rather than at an
                // edge.
                const Rect frame = tile->buyButton->convertRectTo(tile->buyButton->bounds(), nullptr);
                row.set("button",
                    Value::array({ Value(std::round(frame.origin.x)), Value(std::round(frame.origin.y)),
                        Value(std::round(frame.size.width)), Value(std::round(frame.size.height)) }));
            }
            // A gold row shows its purchase text. Other rows with both exchange labels join them
            // second first: exchangeText2 "5" and exchangeText1 "100" read "5 -> 100". A row with
            // neither gets no "text" key.
            if (tile->cellIdentifier == MonetizationTile::kBuyTile && tile->purchaseText)
                row.set("text", tile->purchaseText->text());
            else if (tile->exchangeText1 && tile->exchangeText2)
                row.set("text", tile->exchangeText2->text() + " -> " + tile->exchangeText1->text());
            rows.append(row);
        }
        // The two overlays are detected differently: "loading" counts as soon as a view with its
        // tag is found, hidden or not, while "wait" needs a scrim that exists and is not hidden.
        Value overlays = Value::array();
        if (panel->view() && panel->view()->viewWithTag(MonetizationView::kLoadingOverlayTag))
            overlays.append(Value("loading"));
        if (panel->_pActivityScrim && !panel->_pActivityScrim->isHidden())
            overlays.append(Value("wait"));
        state.set("panel",
            Value::dictionary({ { "tab", Value::integer(panel->currentCategory) },
                { "title", panel->title ? Value(panel->title->text()) : Value() },
                { "rowCount", Value::integer(static_cast<std::int64_t>(panel->_pTiles.size())) }, { "rows", rows },
                { "overlays", overlays } }));
    }
    if (auto offers = openEnergyOffers()) {
        Value tiles = Value::array();
        // Empty slots are left out, so a place in this list can differ from the N of "store energy
        // N". With the slots empty, A, B, tile A is listed first but is pressed with "store energy
        // 1".
        for (const auto& tile : offers->tiles) {
            if (!tile)
                continue;
            tiles.append(Value::dictionary(
                { { "energy", tile->energyCountLabel ? Value(tile->energyCountLabel->text()) : Value() },
                    { "price", tile->amountLabel ? Value(tile->amountLabel->text()) : Value() } }));
        }
        state.set("energyOffers", tiles);
        if (const auto& layer = ViewManager::sharedInstance()->popupLayer())
            state.set("energyBlocked", layer->viewWithTag(EnergyTile::kBlockingOverlayTag) != nullptr);
    }
    return state;
}

Status checkStore(const ScriptCommand& c)
{
    // Every form has exactly two words, so the tests below can read both without a further size
    // check.
    if (c.args.size() != 2)
        return Status::failure("store next OUTCOME, buy N, exchange K or energy N");
    if (c.args[0] == "next") {
        const std::string& outcome = c.args[1];
        return outcome == "purchased" || outcome == "failed" || outcome == "cancelled" || outcome == "deferred"
            ? Status()
            : Status::failure("the outcome is purchased, failed, cancelled or deferred");
    }
    // value_or(-1) lets a word that is no whole number fail the same test as a negative one. The
    // upper limit waits for runStore, since the number of rows is known only once a popup is open.
    if ((c.args[0] == "buy" || c.args[0] == "exchange" || c.args[0] == "energy")
        && StepWords::wholeNumber(c.args[1]).value_or(-1) >= 0)
        return {};
    return Status::failure("store next OUTCOME, buy N, exchange K or energy N");
}

Status runStore(ScriptContext& context, const ScriptCommand& c)
{
    const std::string& what = c.args[0];
    if (what == "next") {
        auto server = context.server();
        if (!server)
            return Status::failure(server.error());
        auto posted
            = server->post("/store/next", ScriptJson::line(Value::dictionary({ { "outcome", Value(c.args[1]) } })));
        return posted ? Status() : Status::failure(posted.error());
    }
    // checkStore let through only whole numbers from 0 up, so the optional holds a value and the
    // cast to an unsigned type cannot wrap.
    const auto index = static_cast<std::size_t>(*StepWords::wholeNumber(c.args[1]));
    if (what == "energy") {
        auto offers = openEnergyOffers();
        if (!offers)
            return Status::failure("the energy offers are not open");
        // The range test comes first so that the slot is read only when it exists.
        if (index >= offers->tiles.size() || !offers->tiles[index])
            return Status::failure("no energy offer " + c.args[1]);
        return context.tapView(offers->tiles[index]->buyButton.get(), "energy offer " + c.args[1] + "'s buy button");
    }
    auto panel = openStorePanel();
    if (!panel)
        return Status::failure("the store panel is not open");
    // Counted from 1, unlike the other two: "exchange 1" presses tile 0. Testing for index 0 first
    // keeps index - 1 from wrapping, and the tile's kind is compared because the same list holds
    // gold rows when another tab is showing.
    if (what == "exchange") {
        // The option k of the exchange tab (1 to 3).
        if (index < 1 || index > panel->_pTiles.size()
            || panel->_pTiles[index - 1]->cellIdentifier != MonetizationTile::kExchangeTile)
            return Status::failure("no exchange option " + c.args[1]);
        return context.tapView(
            panel->_pTiles[index - 1]->buyButton.get(), "exchange option " + c.args[1] + "'s button");
    }
    // Counted from 0, so "buy 0" is the first row; a tile of another kind at that place is
    // refused.
    if (index >= panel->_pTiles.size() || panel->_pTiles[index]->cellIdentifier != MonetizationTile::kBuyTile)
        return Status::failure("no gold row " + c.args[1]);
    return context.tapView(panel->_pTiles[index]->buyButton.get(), "gold row " + c.args[1] + "'s buy button");
}

} // namespace

void StoreSteps::attach(ScriptPlayer& player)
{
    player.registry().add("store", { "store next OUTCOME | buy N | exchange K | energy N", checkStore, runStore });
    player.context().setStateProvider(kStateName, storeState);
}

} // namespace tessaly
