/*
 * Draws one material row of the upgrade popup and runs the ways to get more of it.
 * initWithRequirement() loads the layout and works out the counts and cost, and loadTileData()
 * then draws them, so they run in that order. A button press either opens another popup or,
 * through buyOne(), puts an overlay over the popup layer and sends a purchase with this tile as
 * its delegate. The answer takes the overlay down, and a completed purchase also refreshes the
 * open upgrade popup. Views, overlay and server are reached through a weakly held view manager.
 */
#include "garden/hud/UpgradeRequirementTile.h"

#include "garden/hud/MaterialGiftPopup.h"
#include "garden/hud/MaterialGiftsView.h"
#include "garden/hud/MaterialManager.h"
#include "garden/hud/UpgradeBuildingPopUp.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/modelInterface/DecorationTitle.h"
#include "shell/LayoutRoot.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/UpgradeRequirementVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

// Absent text counts as 0, so a missing count or price needs no check at the call.
std::int32_t tileNumber(const std::optional<std::string>& text)
{
    return text ? intValueOf(Value(*text)) : 0;
}

// With no text for the key, the key itself is shown instead of a blank.
std::string tileText(const char* key, const char* textClass)
{
    return UITextManager::getUITextByKey(key, textClass).value_or(key);
}

} // namespace

UpgradeRequirementTile::UpgradeRequirementTile(std::weak_ptr<ViewManager> views)
    : m_views(std::move(views))
{
    outlet("title", title);
    outlet("materialImageView", materialImageView);
    outlet("countLabel", countLabel);
    outlet("buySilverButton", buySilverButton);
    outlet("buySilverLabel", buySilverLabel);
    outlet("silverIconImageView", silverIconImageView);
    outlet("buyGoldButton", buyGoldButton);
    outlet("buyGoldLabel", buyGoldLabel);
    outlet("goldIconImageView", goldIconImageView);
    outlet("completeLabel", completeLabel);
    outlet("progressFill", progressFill);
    outlet("m_askFriendsButton", m_askFriendsButton);
    outlet("m_askFriendsLabel", m_askFriendsLabel);
    action("buySilverOrAskedButtonPressed:", [this](Control&) { buySilverOrAskedButtonPressed(); });
    action("buyGoldButtonPressed:", [this](Control&) { buyGoldButtonPressed(); });
    action("askFriendsButtonPressed:", [this](Control&) { askFriendsButtonPressed(); });
}

// Gathers the numbers without drawing them. A failed layout load returns before any of the tile's
// data is set.
bool UpgradeRequirementTile::initWithRequirement(std::shared_ptr<UpgradeRequirementVO> requirement)
{
    auto loadedRoot = loadLayoutRoot(kLayoutName, *this);
    if (!loadedRoot) {
        return false;
    }
    if (!isViewLoaded())
        setView(loadedRoot);
    ViewManager::setCustomFontAndShadow(*view());
    is_TimeCrystal = false;
    m_requirement = std::move(requirement);
    const std::string material = m_requirement && m_requirement->material ? *m_requirement->material : "";
    auto game = server().model<GameModel>();
    // Starts from zero so that a material without an inventory entry reads as none held.
    m_materialAvailableCount = 0;
    if (game && game->materialInventory()) {
        auto held = game->materialInventory()->find(material);
        if (held != game->materialInventory()->end() && held->second)
            m_materialAvailableCount = tileNumber(held->second->count);
    }
    m_materialDecoration = game ? game->getDecorationWithDid(intValueOf(Value(material))) : nullptr;
    is_TimeCrystal
        = m_materialDecoration && tileNumber(m_materialDecoration->kind) == wireNumber(DecorationKind::TimeCrystal);
    const std::int32_t need = m_requirement ? tileNumber(m_requirement->count) : 0;
    // Worked in 64 bits so that neither the difference nor the product overflows before the clamp
    // to 32 bits. Needing 10, holding 4 at a price of 3 gives 6 * 3 = 18; holding 12 gives 0.
    const std::int64_t missing = std::int64_t(need) - m_materialAvailableCount;
    const std::int64_t price = m_materialDecoration ? tileNumber(m_materialDecoration->unlock_cost) : 0;
    m_purchaseCost = missing <= 0 ? 0 : std::int32_t(std::clamp<std::int64_t>(missing * price, 0, INT32_MAX));
    return true;
}

// Draws from the values that initWithRequirement() stored; it does not read the inventory again,
// so a changed holding shows after a new init.
void UpgradeRequirementTile::loadTileData()
{
    if (!isViewLoaded())
        return;
    const std::int32_t held = m_materialAvailableCount;
    const std::int32_t need = m_requirement ? tileNumber(m_requirement->count) : 0;
    const bool enough = held >= need;
    completeLabel->setText(tileText("complete", kTextClass));
    title->setText(m_materialDecoration ? shownTitleOf(*m_materialDecoration) : std::string());
    countLabel->setText(fmt::format("{} / {}", held, need));
    Rect fill = progressFill->frame();
    // The bar is cut to whole points: 3 held of 8 gives 60 * 3 / 8 = 22.5, drawn as 22. Enough in
    // hand fills it to 60, and the test on need keeps a zero out of the division.
    fill.size.width = enough || need <= 0 ? kFillWidth : double(std::int64_t(kFillWidth * held / need));
    progressFill->setFrame(fill);

    // The controls of all three ways are switched together; the branches below then hide those
    // that do not fit the row.
    const std::vector<View*> buyAndAsk
        = { buyGoldButton.get(), buyGoldLabel.get(), goldIconImageView.get(), buySilverButton.get(),
              buySilverLabel.get(), silverIconImageView.get(), m_askFriendsButton.get(), m_askFriendsLabel.get() };
    if (enough) {
        completeLabel->setHidden(false);
        for (View* control : buyAndAsk)
            control->setHidden(true);
    } else {
        completeLabel->setHidden(true);
        for (View* control : buyAndAsk)
            control->setHidden(false);
        const std::string buy = tileText("buy", kTextClass);
        const std::string gold = m_materialDecoration ? m_materialDecoration->unlock_cost.value_or("0") : "0";
        buyGoldLabel->setText(fmt::format("{} {}", buy, gold));
        // Gold stays on offer in both cases. Silver and asking friends exclude each other:
        // is_silver equal to 1 keeps silver, anything else keeps asking.
        if (m_requirement && tileNumber(m_requirement->is_silver) == 1) {
            const std::int32_t silver = m_materialDecoration ? tileNumber(m_materialDecoration->ingame_cash_cost) : 0;
            buySilverLabel->setText(fmt::format("{} {}", buy, silver));
            m_askFriendsButton->setHidden(true);
            m_askFriendsLabel->setHidden(true);
        } else {
            m_askFriendsLabel->setText(tileText("ask", kTextClass));
            buySilverButton->setHidden(true);
            buySilverLabel->setHidden(true);
            silverIconImageView->setHidden(true);
        }
    }
    if (is_TimeCrystal) {
        // Crystals come from their own popup, whatever the counts.
        for (View* control : buyAndAsk)
            control->setHidden(true);
        completeLabel->setHidden(true);
        // The loop above hid the ask controls with the rest, so they are shown again here. This
        // block must come after the count branches, since it overrides what they set, the complete
        // label included.
        m_askFriendsButton->setHidden(false);
        m_askFriendsLabel->setHidden(false);
        const bool pad = ProgramSettings::isPadDevice();
        Rect button = m_askFriendsButton->frame();
        button.size.width = pad ? 120 : 123;
        m_askFriendsButton->setFrame(button);
        Rect label = m_askFriendsLabel->frame();
        label.size.width = pad ? 114 : 119;
        m_askFriendsLabel->setFrame(label);
        m_askFriendsLabel->setText(BasePanel::panelText(1, kLayoutName));
    }
    // The picture is optional: without a definition, an image path, a living view manager or a
    // stream hook, the image view is left alone.
    auto views = m_views.lock();
    if (m_materialDecoration && m_materialDecoration->image_path && views && views->hooks().streamToImageView)
        views->hooks().streamToImageView(
            fmt::format("Buildings/{}/thumb.png", *m_materialDecoration->image_path), materialImageView);
}

void UpgradeRequirementTile::showNotEnough(const std::shared_ptr<ViewManager>& views, bool gold)
{
    if (!views)
        return;
    views->show<NotEnoughGoldSilverPopUp>(
        { .type = gold ? NotEnoughGoldSilverPopUp::kGoldType : NotEnoughGoldSilverPopUp::kSilverType });
}

void UpgradeRequirementTile::buySilverOrAskedButtonPressed()
{
    buyOne(false);
}

void UpgradeRequirementTile::buyGoldButtonPressed()
{
    buyOne(true);
}

// Buys a single unit, whatever the shortfall. The purse is checked first, so a player who cannot
// pay gets the popup with no overlay raised and no request sent.
void UpgradeRequirementTile::buyOne(bool gold)
{
    auto player = server().user();
    if (!player || !m_materialDecoration)
        return;
    const std::int32_t price
        = tileNumber(gold ? m_materialDecoration->unlock_cost : m_materialDecoration->ingame_cash_cost);
    const std::int32_t purse = gold ? player->realCash() : player->ingameCash();
    // A purse equal to the price is enough: 5 against 5 buys, 4 against 5 does not.
    if (purse < price) {
        showNotEnough(m_views.lock(), gold);
        return;
    }
    // Raised before the request goes out, because both answers remove it by its tag.
    auto views = m_views.lock();
    if (views && views->popupLayer())
        views->addOverlayViewWithRect(views->popupLayer()->frame(), *views->popupLayer(), kPurchaseOverlayTag);
    const std::string did = m_materialDecoration->did.value_or("0");
    // Set up as a silver purchase; gold then replaces the kind and adds the spending kind and its
    // price as text.
    HOGShopBuyItemDataAction::Args purchase { .kind = PurchaseKind::SilverMaterial, .itemId = did, .quantity = "1" };
    if (gold) {
        purchase.kind = PurchaseKind::GoldMaterial;
        purchase.spending = SpendingKind::Material;
        purchase.ybl = m_materialDecoration->unlock_cost.value_or("0");
    }
    // The two ids let the completion handler know its own purchases. shared_from_this() requires
    // that the tile is owned by a shared pointer.
    server().actions()->execute<HOGShopBuyItemDataAction>(gold ? kBuyGoldActionId : kBuySilverActionId,
        std::static_pointer_cast<UpgradeRequirementTile>(shared_from_this()), purchase);
}

void UpgradeRequirementTile::askFriendsButtonPressed()
{
    auto views = m_views.lock();
    if (!views)
        return;
    // Crystals have a popup of their own, so the gift popup and its preselection are skipped.
    if (is_TimeCrystal) {
        views->showPopup(names::kNeedMoreCrystalPopup, nullptr);
        return;
    }
    // A null result or a popup of another type both end as null here, and no gift is selected.
    auto popup = std::dynamic_pointer_cast<MaterialGiftPopup>(views->showPopup(kMaterialGiftPopup, nullptr));
    if (!popup)
        return;
    // Before the popup's first answer its grids do not exist yet: it picks the material then.
    // The material manager is the garden session's, made on first ask by its accessor.
    if (MaterialManager::sharedInstance()->isNeighborlistForMaterialRequested() && popup->materialGiftsView)
        popup->materialGiftsView->setSelectedGift(m_materialDecoration);
    else
        popup->setPreSelectedGift(m_materialDecoration);
}

void UpgradeRequirementTile::removePurchaseOverlay()
{
    auto views = m_views.lock();
    if (!views || !views->popupLayer())
        return;
    // The search may return the layer itself if it bears the tag; the comparison keeps the layer
    // from being removed in place of an overlay.
    if (View* overlay = views->popupLayer()->viewWithTag(kPurchaseOverlayTag);
        overlay && overlay != views->popupLayer().get())
        overlay->removeFromSuperview();
}

void UpgradeRequirementTile::executionCompletedWithActionId(int actionId, const Value&)
{
    if (actionId != kBuyGoldActionId && actionId != kBuySilverActionId)
        return;
    auto self = shared_from_this(); // the refresh replaces this tile
    if (auto views = m_views.lock()) {
        if (auto popup = views->getPopupIfOpen(UpgradeBuildingPopUp::kClassName)) {
            // The cast lets the refresh run only on the expected popup class; if the popup was
            // closed meanwhile, there is nothing to refresh.
            if (auto refreshable = std::dynamic_pointer_cast<UpgradeBuildingPopUp>(popup))
                refreshable->refreshPopUp();
        }
    }
    // Runs after the refresh and still reads m_views, which is why self must live to the end. The
    // overlay is found by tag on the layer, so it does not matter that the tile was replaced.
    removePurchaseOverlay();
}

// Takes the overlay down for whatever action failed, so the popup can be used again. The counts
// stay as they were.
bool UpgradeRequirementTile::executionFailedWithActionId(int, const Value&)
{
    removePurchaseOverlay();
    return true;
}

ServerSession& UpgradeRequirementTile::server() const
{
    return ViewManager::serverOf(m_views);
}

} // namespace tessaly
