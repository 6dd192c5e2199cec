/*
 * Builds the tiles of the hint shop and carries a purchase from the tap to its reply. A tile loads
 * its layout, takes its values, and keeps the price and pack id for the tap. The tap compares the
 * price with the player's cash, then either opens the shortage popup or sends the buy action with
 * a HintPurchase as its delegate. That object stays in a static set until the reply, so the tile
 * may be released meanwhile. Both replies close the shop that started the purchase; a successful
 * one also refreshes the hints on the running play's bottom bar.
 */
#include "hog/play/BuyGoodsTile.h"

#include "foundation/ConsoleLog.h"
#include "hog/play/GamePlayInterface.h"
#include "hog/play/HintJamPopup.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogBundleImage.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/UserModel.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <set>

namespace tessaly {

namespace {

// One purchase in flight. It holds the shop that started it only weakly and lives until the
// reply, so a reply after the shop closed reaches no released tile and closes no newer shop. The
// play whose bar shows the new counts is the one of the coordinator the shop's view manager plays on.
class HintPurchase : public ActionManagerDelegate, public std::enable_shared_from_this<HintPurchase> {
public:
    HintPurchase(std::weak_ptr<BasePanel> shop, std::weak_ptr<HOGManager> coordinator)
        : m_shop(std::move(shop))
        , m_coordinator(std::move(coordinator))
    {
    }
    static std::set<std::shared_ptr<HintPurchase>>& running()
    {
        // The strong reference in this set keeps a purchase alive from the tap until one of the
        // two replies erases it.
        static std::set<std::shared_ptr<HintPurchase>> purchases;
        return purchases;
    }
    void executionCompletedWithActionId(int actionId, const Value&) override
    {
        // Erasing may drop the last reference to this object, so the local one keeps its members
        // valid until the method returns.
        auto keep = shared_from_this();
        running().erase(keep);
        // A reply under another action id still ends the purchase, but leaves the shop open and
        // the bar as it was.
        if (actionId != BuyGoodsTile::kBuyActionId)
            return;
        closeOwnShop();
        // The bar of the running play shows the new counts.
        auto coordinator = m_coordinator.lock();
        auto play
            = std::dynamic_pointer_cast<GamePlayInterface>(coordinator ? coordinator->gameModeInstance() : nullptr);
        // The cast gives null when there is no coordinator, no running mode, or a mode of another
        // type; then there is no bar to refresh.
        if (play && play->hogBottomHud)
            play->hogBottomHud->hintSetup();
    }
    bool executionFailedWithActionId(int, const Value&) override
    {
        auto keep = shared_from_this();
        running().erase(keep);
        closeOwnShop();
        return true;
    }

private:
    void closeOwnShop()
    {
        auto shop = m_shop.lock();
        auto views = shop ? shop->viewManager() : nullptr;
        // closePopup goes by name and would close whichever hint shop is open. Comparing the
        // pointers first spares a shop that was opened after this one closed. When the own shop is
        // gone, views is null and nothing happens.
        if (views && views->getPopupIfOpen(HintJamPopup::kClassName) == shop)
            views->closePopup(HintJamPopup::kClassName);
    }
    std::weak_ptr<BasePanel> m_shop;
    std::weak_ptr<HOGManager> m_coordinator;
};

const char* tileIcon(int kind)
{
    const auto* info = HintJamPopup::kindInfo(kind);
    return info ? info->icon : nullptr;
}

} // namespace

BuyGoodsTile::BuyGoodsTile()
{
    outlet("itemIcon", itemIcon);
    outlet("tileTitle", tileTitle);
    outlet("costText", costText);
    outlet("tileSpecialView", tileSpecialView);
    outlet("tileBackView", tileBackView);
    outlet("goldIconView", goldIconView);
    outlet("coinIconView", coinIconView);
    outlet("buyButton", buyButton);
    action("buyButtonTouched:", [this](Control&) { buyButtonTouched(); });
}

std::shared_ptr<BuyGoodsTile> BuyGoodsTile::initWithKind(int kind, std::int32_t cost, std::int32_t quantity,
    bool isPremium, std::int32_t hintId, std::weak_ptr<ViewManager> views)
{
    // The constructor has already registered the outlets and the action, which the loader needs in
    // order to connect the layout to this tile.
    auto tile = std::make_shared<BuyGoodsTile>();
    tile->m_views = std::move(views);
    auto loaded = LayoutLoader::load(kLayoutName, *tile);
    if (!loaded || loaded.value().empty()) {
        ConsoleLog::error("Failed to load view");
        return nullptr;
    }
    tile->setView(loaded.value().front());
    if (tile->buyButton)
        tile->buyButton->setTitle(BasePanel::panelText(1, kLayoutName));
    // Filled only after the load, because the labels and images are null until the layout has
    // connected them.
    tile->loadTileDataWithKind(kind, cost, quantity, isPremium, hintId);
    return tile;
}

void BuyGoodsTile::loadTileDataWithKind(
    int kind, std::int32_t cost, std::int32_t quantity, bool isPremium, std::int32_t id)
{
    // buyButtonTouched reads the price and the id from these fields later, so they are stored even
    // when the kind is unknown. In that case the icon and title keep what the layout gave them.
    m_Kind = kind;
    m_Cost = cost;
    m_Quantity = quantity;
    hintId = id;
    if (const auto* info = HintJamPopup::kindInfo(kind)) {
        if (itemIcon)
            itemIcon->setImage(HogBundleImage::named(tileIcon(kind)));
        if (tileTitle)
            tileTitle->setText(std::to_string(quantity) + " " + BasePanel::panelText(info->tileTitleText, kLayoutName));
    }
    if (costText)
        costText->setText(std::to_string(cost));
    if (tileSpecialView)
        tileSpecialView->setHidden(!isPremium);
}

void BuyGoodsTile::buyButtonTouched()
{
    auto views = m_views.lock();
    auto user = ViewManager::serverOf(m_views).user();
    if (!views)
        return;
    // A missing user counts as too little cash. With a price of 30, a player holding 29 gets the
    // shortage popup and one holding exactly 30 may buy.
    if (!user || user->realCash() < m_Cost) {
        views->show<NotEnoughGoldSilverPopUp>(
            { .type = NotEnoughGoldSilverPopUp::kGoldType }, views->popupLayer().get());
        return;
    }
    auto shop = views->getPopupIfOpen(HintJamPopup::kClassName);
    if (auto open = std::dynamic_pointer_cast<HintJamPopup>(shop))
        open->startLoading();
    auto purchase = std::make_shared<HintPurchase>(shop, HOGManager::of(views));
    // Registered before the action starts: a reply arriving during the execute call must find its
    // entry to erase. Inserted afterwards, the entry would stay in the set for good.
    HintPurchase::running().insert(purchase);
    // The quantity sent is one pack, whatever number of uses the tile shows; the pack is named by
    // hintId and the price goes along as text.
    ViewManager::serverOf(m_views).actions()->execute<HOGShopBuyItemDataAction>(kBuyActionId, purchase,
        { .kind = PurchaseKind::Pack,
            .itemId = std::to_string(hintId),
            .quantity = "1",
            .source = kSource,
            .spending = SpendingKind::HintPack,
            .ybl = std::to_string(m_Cost) });
}

} // namespace tessaly
