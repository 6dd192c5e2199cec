/*
 * Turns a tap into one of two server actions, chosen by the tile's mode: buying the stored row's
 * pack for gold, or using one energy can. Each action starts under its own id, and the completion
 * and failure callbacks use that id to tell which blocking to undo. The button goes dead before
 * either action starts and comes back in the callbacks. A gold purchase also covers the popup
 * layer and freezes the offers popup. A gold tap does nothing until updateData has stored a row.
 */
#include "store/EnergyTile.h"

#include "foundation/ConsoleLog.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/UserModel.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "store/StorePopups.h"
#include "store/UseEnergyCansAction.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

std::string energyTileText(int key)
{
    return BasePanel::panelText(key, EnergyTile::kPanelName);
}

} // namespace

EnergyTile::EnergyTile()
{
    outlet("view", view);
    outlet("buyButton", buyButton);
    outlet("buyButtonLabel", buyButtonLabel);
    outlet("amountLabel", amountLabel);
    outlet("energyCountLabel", energyCountLabel);
    outlet("currencyImageView", currencyImageView);
    outlet("energyIconImageView", energyIconImageView);
    action("buyMoreButtonPressed:", [this](Control&) { buyMoreButtonPressed(); });
}

std::shared_ptr<EnergyTile> EnergyTile::initWithNibName(std::weak_ptr<ViewManager> views)
{
    auto tile = std::make_shared<EnergyTile>();
    tile->m_views = std::move(views);
    // The constructor has registered the outlets by now, so loading can fill them. A layout that
    // loads but leaves view empty counts as a failure too.
    auto loaded = LayoutLoader::load(kLayoutName, *tile);
    if (!loaded || !tile->view) {
        ConsoleLog::error(loaded ? std::string("the layout EnergyTile has no view") : loaded.error());
        return nullptr;
    }
    ViewManager::setCustomFontAndShadow(*tile->view);
    if (tile->buyButton) {
        if (auto image = Image::named(kButtonImage))
            tile->buyButton->setBackgroundImage(image->stretchable(10, 10));
        tile->buyButton->setTitle(energyTileText(1));
    }
    // The default caption for a can tile: a can value of 25 gives "+25" and the panel's text 2.
    // Without a game model it shows 0; updateData later replaces it for a gold offer.
    auto game = ViewManager::serverOf(tile->m_views).model<GameModel>();
    if (tile->energyCountLabel)
        tile->energyCountLabel->setText(fmt::format("+{} {}", game ? game->m_energyCanValue : 0, energyTileText(2)));
    return tile;
}

void EnergyTile::updateData(const EnergyCostVO& row)
{
    energyCostVO = row;
    if (energyCountLabel)
        energyCountLabel->setText(fmt::format("+{} {}", row.quantity, energyTileText(2)));
    if (amountLabel)
        amountLabel->setText(std::to_string(row.cost));
}

void EnergyTile::setButtonTouches(bool on)
{
    if (buyButton)
        buyButton->setUserInteractionEnabled(on);
}

void EnergyTile::buyMoreButtonPressed()
{
    TRACE_SCOPE(kTraceInfo, "mode={}", static_cast<int>(mode));
    if (mode == Mode::Gold)
        buyWithGold();
    else if (mode == Mode::Can)
        useCan();
}

void EnergyTile::buyWithGold()
{
    if (!energyCostVO)
        return;
    // A missing player is treated below like one who cannot pay. The price may equal the balance:
    // 10 gold buys a row costing 10, while 9 gold leads to the shortage popup.
    auto player = ViewManager::serverOf(m_views).user();
    auto views = m_views.lock();
    if (!views)
        return;
    // The currency of the row is not consulted: the offers always charge gold.
    if (!player || player->realCash() < energyCostVO->cost) {
        // The shortage takes the offers' place rather than standing over them with a second
        // cross: its own button leads on to the store. The tile lives in the offers popup, so it
        // keeps itself until it is done.
        auto self = shared_from_this();
        if (auto offers = views->getPopupIfOpen(names::kNotEnoughEnergyPopUp))
            offers->close();
        views->show<NotEnoughGoldSilverPopUp>({ .type = NotEnoughGoldSilverPopUp::kGoldType });
        return;
    }
    if (const auto& play = views->hooks().playSound)
        play(kBuySound);
    // Touches go off before the action starts, so a second tap cannot start a second purchase.
    setButtonTouches(false);
    // The action gets a weak reference to the tile. Item id and price travel as text: item 12 at
    // 30 gold goes out as "12" and "30".
    ViewManager::serverOf(m_views).actions()->execute<HOGShopBuyItemDataAction>(kGoldPurchaseActionId, weak_from_this(),
        { .kind = PurchaseKind::Pack,
            .itemId = std::to_string(energyCostVO->itemId),
            .quantity = "1",
            .source = kSource,
            .spending = SpendingKind::EnergyCan,
            .ybl = std::to_string(energyCostVO->cost) });
    // The tag is how endGoldPurchase finds this overlay again.
    if (const auto& layer = views->popupLayer())
        views->addOverlayViewWithRect(layer->frame(), *layer, kBlockingOverlayTag);
    if (auto popup = views->getPopupIfOpen(names::kNotEnoughEnergyPopUp); popup && popup->view())
        popup->view()->setUserInteractionEnabled(false);
}

// Undoes the blocking of buyWithGold after success and failure alike. The button comes first, so
// it is restored even when the view manager is gone; a missing overlay or closed popup is passed
// over.
void EnergyTile::endGoldPurchase()
{
    setButtonTouches(true);
    auto views = m_views.lock();
    if (!views)
        return;
    if (const auto& layer = views->popupLayer()) {
        if (View* overlay = layer->viewWithTag(kBlockingOverlayTag))
            overlay->removeFromSuperview();
    }
    if (auto popup = views->getPopupIfOpen(names::kNotEnoughEnergyPopUp); popup && popup->view())
        popup->view()->setUserInteractionEnabled(true);
}

void EnergyTile::useCan()
{
    auto player = ViewManager::serverOf(m_views).user();
    if (!player)
        return;
    TRACE_LINE(kTraceInfo, "energy:{},maxEnergy:{}", player->energy(), player->maxEnergy());
    // A can is used only below the maximum: 24 of 25 starts the action, 25 of 25 shows the popup
    // and sends nothing.
    if (player->energy() < player->maxEnergy()) {
        setButtonTouches(false);
        ViewManager::serverOf(m_views).actions()->execute<UseEnergyCansAction>(kCanActionId, weak_from_this());
    } else {
        StorePopups::showUnableToUseEnergyCanPopUp();
    }
}

void EnergyTile::executionCompletedWithActionId(int actionId, const Value&)
{
    if (actionId == kGoldPurchaseActionId) {
        endGoldPurchase();
        return;
    }
    if (actionId != kCanActionId)
        return;
    setButtonTouches(true);
    // The count is read from the player after the action is done. With 3 cans left the amount
    // label shows "3"; in this mode it holds cans, not a price. None left, or no player, runs the
    // drawer's callback instead.
    auto player = ViewManager::serverOf(m_views).user();
    const int cans = player ? player->energyCans() : 0;
    if (cans <= 0) {
        if (onLastCanUsed)
            onLastCanUsed();
    } else if (amountLabel) {
        amountLabel->setText(std::to_string(cans));
    }
}

bool EnergyTile::executionFailedWithActionId(int actionId, const Value&)
{
    if (actionId == kGoldPurchaseActionId)
        endGoldPurchase();
    else if (actionId == kCanActionId)
        setButtonTouches(true); // the player may try again
    return true;
}

} // namespace tessaly
