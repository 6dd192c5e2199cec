/*
 * Builds the rows of the store's list and carries out the tap on a row. Both tile factories load
 * the same layout through init, show or hide its parts, fill in the texts and set cellIdentifier,
 * which later decides whether a tap starts a payment or an exchange. A payment goes to the
 * purchase queue; an exchange goes to the session's action manager, and its outcome comes back
 * through the two execution callbacks. The tile does not hold the panel: it posts notifications to
 * raise the wait overlay, lower it and reload the list.
 */
#include "store/MonetizationTile.h"

#include "BITracker/TrackerWrapper.h"
#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "services/PurchaseStore.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "store/SKProduct_Coder.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

// A product can stand in several rows, one per currency, so both fields must match unless the
// currency is null. The product ending in ".20" with "NTD" passes over its "DOLLAR" row and gets
// "NT$ 150"; with a third currency code it gets "".
struct PriceRow {
    const char* product;
    const char* currency; // null: any
    const char* label;
};

// Tried in order; the first match wins.
constexpr PriceRow kPriceRows[] = {
    { "Cn.Osterlin.Tessaly.GoldPurchase.10", nullptr, "￥ 6" },
    { "Cn.Osterlin.Tessaly.GoldPurchase.52", nullptr, "￥ 30" },
    { "Cn.Osterlin.Tessaly.GoldPurchase.116", nullptr, "￥ 68" },
    { "Cn.Osterlin.Tessaly.GoldPurchase.240", nullptr, "￥ 128" },
    { "Cn.Osterlin.Tessaly.GoldPurchase.600", nullptr, "￥ 328" },
    { "Cn.Osterlin.Tessaly.GoldPurchase.1250", nullptr, "￥ 648" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.4", "DOLLAR", "$ 0.99" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.20", "DOLLAR", "$ 4.99" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.42", "DOLLAR", "$ 9.99" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.85", "DOLLAR", "$ 19.99" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.240", "DOLLAR", "$ 49.99" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.500", "DOLLAR", "$ 99.99" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.4", "NTD", "NT$ 30" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.20", "NTD", "NT$ 150" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.42", "NTD", "NT$ 300" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.85", "NTD", "NT$ 590" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.240", "NTD", "NT$ 1490" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.500", "NTD", "NT$ 2990" },
};

constexpr const char* kTilePanel = "MonetizationTile";
constexpr const char* kExchangeTexts = "CoinExchangePopup";
// Gold per option step: options 1, 2 and 3 cost 5, 10 and 15. The label, the enabled state and the
// sum sent to the server all derive from this.
constexpr int kGoldStep = 5;
constexpr long long kSilverStep = 4550;

// A missing text falls back to its key, so a caption is never blank for want of a translation
// entry.
std::string exchangeText(const char* key)
{
    return UITextManager::getUITextByKey(key, kExchangeTexts).value_or(key);
}

// An outlet the layout did not fill stays null, so visibility changes go through these null
// checks.
void showView(const std::shared_ptr<ImageView>& view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

void showLabel(const std::shared_ptr<Label>& label, bool shown)
{
    if (label)
        label->setHidden(!shown);
}

} // namespace

// The outlets must be registered before init hands the tile to the layout loader, which connects
// by these names. The action reads cellIdentifier at the moment of the tap, so a tile from plain
// init, whose identifier is still empty, ignores taps.
MonetizationTile::MonetizationTile()
{
    outlet("view", view);
    outlet("buyButton", buyButton);
    outlet("buttonTitle", buttonTitle);
    outlet("silverIcon1", silverIcon1);
    outlet("silverIcon2", silverIcon2);
    outlet("goldIcon1", goldIcon1);
    outlet("goldIcon2", goldIcon2);
    outlet("exchangeArrowImageView", exchangeArrowImageView);
    outlet("exchangeText1", exchangeText1);
    outlet("exchangeText2", exchangeText2);
    outlet("purchaseText", purchaseText);
    // One button, two rows: the row's kind chooses the action.
    action("tileButtonTouched:", [this](Control&) {
        if (cellIdentifier == kBuyTile)
            buyButtonTouched();
        else if (cellIdentifier == kExchangeTile)
            exchangeButtonTouched();
    });
}

std::shared_ptr<MonetizationTile> MonetizationTile::init()
{
    auto tile = std::make_shared<MonetizationTile>();
    auto loaded = LayoutLoader::load(kLayoutName, *tile);
    // Two failures end here: the layout did not load, or it loaded without filling the view outlet
    // that the font pass and the table cells rely on.
    if (!loaded || !tile->view) {
        ConsoleLog::error(loaded ? std::string("the layout MonetizationTile has no view") : loaded.error());
        return nullptr;
    }
    ViewManager::setCustomFontAndShadow(*tile->view);
    return tile;
}

void MonetizationTile::setCaption(const std::string& caption)
{
    // On the larger screen the button carries its own title; otherwise the label over it does.
    const bool pad = ProgramSettings::isPadDevice();
    if (buyButton)
        buyButton->setTitle(pad ? caption : std::string());
    if (buttonTitle) {
        buttonTitle->setText(pad ? std::string() : caption);
        buttonTitle->setHidden(pad);
    }
}

std::shared_ptr<MonetizationTile> MonetizationTile::initWithSKProductCoder(
    const std::shared_ptr<SKProduct_Coder>& product)
{
    auto tile = product ? init() : nullptr;
    if (!tile)
        return nullptr;
    // Both kinds share the layout, so each factory sets the visibility of the parts itself instead
    // of relying on the layout's defaults.
    for (const auto& hidden : { tile->silverIcon1, tile->silverIcon2, tile->exchangeArrowImageView, tile->goldIcon2 })
        showView(hidden, false);
    showLabel(tile->exchangeText1, false);
    showLabel(tile->exchangeText2, false);
    showView(tile->goldIcon1, true);
    showLabel(tile->purchaseText, true);
    tile->product = product;
    if (tile->purchaseText) {
        // The first panel text is joined straight to the price and the rest is parted by spaces. A
        // product without a price row leaves the price empty but still gets its tile.
        tile->purchaseText->setText(fmt::format("{}{} {} {}", BasePanel::panelText(1, kTilePanel),
            priceLabel(product->productIdentifier, ProgramSettings::currencyCode()),
            BasePanel::panelText(2, kTilePanel), product->localizedTitle));
    }
    tile->setCaption(exchangeText("buyGold"));
    tile->cellIdentifier = kBuyTile;
    return tile;
}

std::shared_ptr<MonetizationTile> MonetizationTile::initWithOptionIndex(int optionIndex, ServerSession& server)
{
    if (optionIndex < 1 || optionIndex > 3) {
        ConsoleLog::error("Unexpected value of optionIndex");
        return nullptr;
    }
    auto tile = init();
    if (!tile)
        return nullptr;
    // Kept as a weak pointer, so a tile does not keep the session alive; the tap resolves it
    // again.
    tile->m_server = server.handle();
    showView(tile->silverIcon1, false);
    showView(tile->goldIcon1, false);
    showLabel(tile->purchaseText, false);
    for (const auto& shown : { tile->silverIcon2, tile->exchangeArrowImageView, tile->goldIcon2 })
        showView(shown, true);
    showLabel(tile->exchangeText1, true);
    showLabel(tile->exchangeText2, true);
    if (tile->exchangeText1)
        tile->exchangeText1->setText(
            ViewManager::getCommaSeparatedString(exchangeSilver(optionIndex, priceMultiplier(server))));
    if (tile->exchangeText2)
        tile->exchangeText2->setText(ViewManager::getCommaSeparatedString(kGoldStep * optionIndex));
    tile->setCaption(exchangeText("exchange"));
    tile->optionIndex = optionIndex;
    if (tile->buyButton) {
        tile->buyButton->setTag(optionIndex);
        // Affordability is judged once, while the tile is built: with 12 gold, options 1 and 2 are
        // enabled and option 3, at 15, is not. A later change of balance shows only when the panel
        // builds new tiles.
        auto player = server.user();
        tile->buyButton->setEnabled(player && player->realCash() >= kGoldStep * optionIndex);
    }
    tile->cellIdentifier = kExchangeTile;
    return tile;
}

std::string MonetizationTile::priceLabel(const std::string& productIdentifier, const std::string& currencyCode)
{
    for (const PriceRow& row : kPriceRows) {
        if (productIdentifier == row.product && (!row.currency || currencyCode == row.currency))
            return row.label;
    }
    return {};
}

// The division drops the remainder: option 2 with multiplier 3 shows 9100 / 3 = 3033.
long long MonetizationTile::exchangeSilver(int optionIndex, long long multiplier)
{
    // A multiplier below 1 would multiply or divide by zero: the plain figure stands.
    const long long silver = kSilverStep * optionIndex;
    return multiplier >= 1 ? silver / multiplier : silver;
}

// The stored value is returned as it is, even when zero or negative; exchangeSilver is what guards
// against those.
long long MonetizationTile::priceMultiplier(ServerSession& server)
{
    auto player = server.user();
    if (!player || !player->prices().isKeyed() || !player->prices().find("value"))
        return 1;
    return longLongValueOf(player->prices()["value"]);
}

void MonetizationTile::buyButtonTouched()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto store = PurchaseStore::defaultQueue();
    // Checked before the overlay is raised, so a refused payment leaves only the alert on screen.
    if (!store->canMakePayments()) {
        AlertView::create("", kNotAllowed, {}, "OK")->show();
        return;
    }
    TrackerWrapper::sharedInstance().trackGameActionWithContext("monetization", "getGold", true, std::nullopt, true);
    NotificationCenter::defaultCenter().post(kShowActivity, this);
    if (product)
        store->addPayment(product->productIdentifier);
}

void MonetizationTile::exchangeButtonTouched()
{
    TRACE_SCOPE(kTraceInfo, "option={}", optionIndex);
    ServerSession& server = ServerSession::of(m_server);
    auto player = server.user();
    const int gold = kGoldStep * optionIndex;
    // The balance may have fallen since the button was enabled, so it is tested again. Returning
    // before the notification keeps the overlay from going up with no request to end it.
    if (!player || player->realCash() < gold)
        return;
    NotificationCenter::defaultCenter().post(kShowActivity, this);
    // Option 2 is sent as item "12" with a sum of "10" gold. The tile passes itself as a weak
    // pointer, which works only because init creates it inside a shared_ptr.
    server.actions()->execute<HOGShopBuyItemDataAction>(kExchangeActionId, weak_from_this(),
        { .kind = PurchaseKind::Pack,
            .itemId = std::to_string(10 + optionIndex),
            .quantity = "1",
            .source = kExchangeSource,
            .spending = SpendingKind::Exchange,
            .ybl = std::to_string(gold) });
}

void MonetizationTile::executionCompletedWithActionId(int actionId, const Value&)
{
    if (actionId != kExchangeActionId)
        return;
    // The reload goes last: with the exchange tab showing, the panel replaces its tiles in
    // response and lets go of this one, so no member should be used after it.
    auto& center = NotificationCenter::defaultCenter();
    center.post(HOGShopBuyItemDataAction::kHideMonetizationActivity, this);
    center.post(kReloadTable, this);
}

bool MonetizationTile::executionFailedWithActionId(int actionId, const Value&)
{
    if (actionId != kExchangeActionId)
        return false;
    // A failed exchange lowers the overlay but asks for no reload, so the tiles stay as they were
    // built.
    NotificationCenter::defaultCenter().post(HOGShopBuyItemDataAction::kHideMonetizationActivity, this);
    return true;
}

} // namespace tessaly
