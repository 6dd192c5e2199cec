/*
 * Shows one featured item, a scene to unlock or a decoration to buy, as a two-sided card and
 * carries out its purchase. A factory loads the layout and sets the kind with its definition;
 * loadTileData then fills both sides once. Later steps branch on the kind and check that the
 * matching definition is there. A buy tap compares prices with the player's balances, then either
 * shows a shortage popup or blocks the popup layer and starts the purchase. The completion
 * callback records what was bought, and both callbacks take the overlay away.
 */
#include "store/FeatureTile.h"

#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/Utils.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/SceneVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "store/NewsPaperManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

namespace tessaly {

namespace {

// Prices, ids and times arrive as optional text. "1500" gives 1500 and an absent field gives 0,
// which the purchase checks treat as no price.
std::int64_t featureNumber(const std::optional<std::string>& text)
{
    return text ? longLongValueOf(Value(*text)) : 0;
}

// This helper and the two below pass over null outlets, so callers can name a view without testing
// whether the layout connected it.
template <class T> void featureShow(const std::shared_ptr<T>& view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

void featureText(const std::shared_ptr<Label>& label, const std::string& text)
{
    if (label)
        label->setText(text);
}

void featureButtonTitle(const std::shared_ptr<Button>& button, const std::string& title)
{
    if (button)
        button->setTitle(title);
}

} // namespace

FeatureTile::FeatureTile()
{
    // The root goes through setView rather than into a member, and a null root is reported back as
    // not connected.
    outlet("view", [this](const std::shared_ptr<View>& root) {
        setView(root);
        return root != nullptr;
    });
    outlet("fTileTitle", fTileTitle);
    outlet("fTileXpIcon", fTileXpIcon);
    outlet("fTileXpText", fTileXpText);
    outlet("fTileClockIcon", fTileClockIcon);
    outlet("fTileClockText", fTileClockText);
    outlet("fTileCostText", fTileCostText);
    outlet("fTileCoinIcon", fTileCoinIcon);
    outlet("fTileGoldIcon", fTileGoldIcon);
    outlet("fTileBuyButton", fTileBuyButton);
    outlet("fTileBuyButtonLabel", fTileBuyButtonLabel);
    outlet("fTileThumbnail", fTileThumbnail);
    outlet("fTileSceneThumbnail", fTileSceneThumbnail);
    outlet("fTileThumbBackground", fTileThumbBackground);
    outlet("fTileInfoButton", fTileInfoButton);
    outlet("bTileDesText", bTileDesText);
    outlet("bTileRepIcon", bTileRepIcon);
    outlet("bTileRepText", bTileRepText);
    outlet("bTileBackButton", bTileBackButton);
    outlet("bTileBuyButton", bTileBuyButton);
    outlet("bTileBuyButtonLabel", bTileBuyButtonLabel);
    action("buyButtonTouched:", [this](Control&) { buyButtonTouched(); });
}

// The common first half of both factories. It returns null when the layout cannot be loaded or
// brings no view, and the factories pass that null on to their callers.
std::shared_ptr<FeatureTile> FeatureTile::initializeView(std::weak_ptr<ViewManager> views)
{
    std::shared_ptr<FeatureTile> tile(new FeatureTile());
    tile->m_views = std::move(views);
    auto loaded = LayoutLoader::load(kLayoutName, *tile);
    if (!loaded || !tile->view()) {
        ConsoleLog::error(loaded ? std::string("Failed to load view") : loaded.error());
        return nullptr;
    }
    // Without the image the buttons keep the background the layout gave them.
    if (auto image = Image::named(kButtonImage)) {
        for (const auto& button : { tile->fTileBuyButton, tile->bTileBuyButton })
            if (button)
                button->setBackgroundImage(image->stretchable(10, 10));
    }
    // Both faces stay hidden until loadTileData runs, so the layout's unfilled texts are not seen.
    featureShow(tile->pTileFrontView, false);
    featureShow(tile->pTileBackView, false);
    ViewManager::setCustomFontAndShadow(*tile->view());
    return tile;
}

std::shared_ptr<FeatureTile> FeatureTile::initWithMissionInfo(
    std::shared_ptr<MissionVO> mission, std::weak_ptr<ViewManager> views)
{
    auto tile = initializeView(std::move(views));
    if (tile) {
        // The kind is set even when the definition passed in is null. Such a card is made, but
        // loadTileData leaves both its faces hidden.
        tile->missionVO = std::move(mission);
        tile->kind = kKindScene;
    }
    return tile;
}

std::shared_ptr<FeatureTile> FeatureTile::initWithDecorationInfo(
    std::shared_ptr<DecorationVO> decoration, std::weak_ptr<ViewManager> views)
{
    auto tile = initializeView(std::move(views));
    if (tile) {
        tile->decorationVO = std::move(decoration);
        tile->kind = kKindDecoration;
    }
    return tile;
}

std::string FeatureTile::getTimeFormat(std::int64_t seconds)
{
    // The formatter takes 32 bits, which holds about 68 years of seconds; longer times do not fit.
    return Utils::getLocalTimeFormat(static_cast<std::int32_t>(seconds));
}

void FeatureTile::loadTileData()
{
    // The table asks for this on each display of a row. A card that is already filled only has its
    // animations reset.
    if (dataLoaded()) {
        resetAllAnimations();
        return;
    }
    // Marked before the definitions are checked, so a card without one counts as loaded and is not
    // tried again.
    setDataLoaded(true);
    if (!decorationVO && !missionVO)
        return;
    featureShow(pTileFrontView, true);
    featureShow(pTileBackView, false);
    if (kind == kKindDecoration && decorationVO) {
        const DecorationVO& d = *decorationVO;
        const std::string name = d.name.value_or("");
        // Texts are looked up by the record's name: "fountain" asks for "fountain.title" and, if
        // there is no such text, shows "fountain" itself.
        featureText(fTileTitle, UITextManager::getDecorationTextByKey(name + ".title").value_or(name));
        featureText(fTileXpText, d.xp.value_or("0"));
        featureText(fTileClockText, getTimeFormat(featureNumber(d.build_time)));
        // Only the gold price appears on the card, while buyButtonTouched checks a silver price as
        // well.
        featureText(fTileCostText, ViewManager::getCommaSeparatedString(featureNumber(d.real_cash_cost)));
        featureShow(fTileThumbnail, true);
        featureShow(fTileGoldIcon, true);
        // The image view is handed straight to the loader, so the null test the helpers make has
        // to be made here.
        if (fTileThumbnail)
            Utils::loadImageForPath(GameModel::thumbnailKey(d.image_path.value_or("")), fTileThumbnail);
        featureShow(fTileSceneThumbnail, false);
        featureShow(fTileBuyButton, true);
        featureShow(fTileBuyButtonLabel, true);
        featureText(fTileBuyButtonLabel, BasePanel::panelText(1, kPanelName));
    } else if (kind == kKindScene && missionVO) {
        const MissionVO& m = *missionVO;
        const std::string name = m.name.value_or("");
        featureText(fTileTitle, UITextManager::getMissionTextByKey(name + ".title").value_or(name));
        // Experience and build time are filled for decorations only, so a scene card hides both
        // icons and both texts.
        for (const auto& hidden : { fTileXpIcon, fTileClockIcon })
            featureShow(hidden, false);
        featureShow(fTileXpText, false);
        featureShow(fTileClockText, false);
        featureText(fTileCostText, ViewManager::getCommaSeparatedString(featureNumber(m.unlock_cost)));
        auto scene = m.sceneRecord();
        // The thumbnail is named after the mission's scene, not the mission: a scene "attic" loads
        // "Scenes/thumbnails/attic.jpg". A missing scene or name gives an empty name here.
        const std::string sceneName = scene && scene->name ? *scene->name : std::string();
        if (fTileSceneThumbnail)
            Utils::loadImageForPath("Scenes/thumbnails/" + sceneName + ".jpg", fTileSceneThumbnail);
        featureShow(fTileSceneThumbnail, true);
        featureShow(fTileThumbnail, false);
        featureShow(fTileBuyButton, true);
        featureShow(fTileBuyButtonLabel, true);
        const std::string unlock = BasePanel::panelText(2, kPanelName);
        featureButtonTitle(fTileBuyButton, unlock);
        featureText(fTileBuyButtonLabel, unlock);
    } else {
        return;
    }
    // The back is filled together with the front, so a later flip only has to turn the card.
    configureBackTile();
    setFlashingStar();
}

// Relies on loadTileData having matched kind and definition. Reputation belongs to decorations:
// "5" reads "+5" and an absent value "+0", while a scene hides icon and text. The button says
// panel text 1 for a decoration and 2 for a scene, as on the front.
void FeatureTile::configureBackTile()
{
    if (kind == kKindDecoration && decorationVO) {
        const std::string name = decorationVO->name.value_or("");
        featureText(bTileRepText, "+" + decorationVO->reputation.value_or("0"));
        featureText(bTileDesText, UITextManager::getDecorationTextByKey(name + ".description").value_or(""));
        featureShow(bTileRepIcon, true);
        featureShow(bTileRepText, true);
        const std::string label = BasePanel::panelText(1, kPanelName);
        featureButtonTitle(bTileBuyButton, label);
        featureText(bTileBuyButtonLabel, label);
    } else if (kind == kKindScene && missionVO) {
        auto scene = missionVO->sceneRecord();
        const std::string sceneName = scene && scene->name ? *scene->name : std::string();
        featureText(bTileDesText, UITextManager::getSceneTextByKey(sceneName + ".description").value_or(""));
        featureShow(bTileRepIcon, false);
        featureShow(bTileRepText, false);
        const std::string label = BasePanel::panelText(2, kPanelName);
        featureButtonTitle(bTileBuyButton, label);
        featureText(bTileBuyButtonLabel, label);
    }
    featureShow(bTileBuyButton, true);
    featureShow(bTileBuyButtonLabel, true);
}

// Only a decoration card turns over. A scene card opens the unlock popup with its mission and then
// asks the newspaper to close; that request is posted even when the popup could not be shown.
void FeatureTile::flipTile()
{
    TRACE_SCOPE(kTraceInfo, "kind={}", kind);
    if (kind == kKindScene) {
        if (auto views = m_views.lock(); views && missionVO)
            views->showPopup(names::kLockPremiumScenePopUp, views->popupLayer().get(),
                Value::dictionary({ { "mission", Value::object(MissionVO::kClassName, {}, missionVO) } }));
        NotificationCenter::defaultCenter().post(NewsPaperManager::kCloseNewspaper);
        return;
    }
    FlippingTileView::flipTile();
}

void FeatureTile::showShortage(int type)
{
    if (auto views = m_views.lock())
        views->show<NotEnoughGoldSilverPopUp>({ .type = type });
}

void FeatureTile::buyButtonTouched()
{
    TRACE_SCOPE(kTraceInfo, "kind={}", kind);
    auto user = ViewManager::serverOf(m_views).user();
    // Without a user both balances count as 0, so any positive price ends in the shortage popup.
    const std::int64_t silver = user ? user->ingameCash() : 0;
    const std::int64_t gold = user ? user->realCash() : 0;
    if (kind == kKindDecoration && decorationVO) {
        const std::int64_t silverPrice = featureNumber(decorationVO->ingame_cash_cost);
        const std::int64_t goldPrice = featureNumber(decorationVO->real_cash_cost);
        // Silver is tested first, so a player short of both sees only the silver popup. A price of
        // 0 is not tested, and a price equal to the balance passes: 50 gold buys at 50, 49 does
        // not.
        if (silverPrice > 0 && silverPrice > silver) {
            showShortage(NotEnoughGoldSilverPopUp::kSilverType);
            return;
        }
        if (goldPrice >= 1 && goldPrice > gold) {
            showShortage(NotEnoughGoldSilverPopUp::kGoldType);
            return;
        }
        buy();
    } else if (kind == kKindScene && missionVO) {
        // A mission has a single price, in gold; an absent one reads as 0.
        if (gold < featureNumber(missionVO->unlock_cost)) {
            showShortage(NotEnoughGoldSilverPopUp::kGoldType);
            return;
        }
        buy();
    }
}

// Must be called only with the definition that matches the kind set, as buyButtonTouched ensures;
// both are dereferenced here without a test.
void FeatureTile::buy()
{
    // The overlay goes up before the action starts, so either callback finds it in place. If the
    // view manager is gone, overlay and sound are skipped but the purchase still starts.
    if (auto views = m_views.lock()) {
        if (const auto& layer = views->popupLayer())
            views->addOverlayViewWithRect(layer->frame(), *layer, kOverlayTag);
        if (const auto& play = views->hooks().playSound)
            play(sounds::kBuySell);
    }
    const bool scene = kind == kKindScene;
    // An item without an id is sent as "0". A mission's price is read as a number and written back
    // as text; a decoration's price text is sent as it stands.
    const std::string itemId = scene ? missionVO->mid.value_or("0") : decorationVO->did.value_or("0");
    const std::string ybl
        = scene ? std::to_string(featureNumber(missionVO->unlock_cost)) : decorationVO->real_cash_cost.value_or("0");
    // The action id carries the kind into the completion callback, which picks its branch by it.
    ViewManager::serverOf(m_views).actions()->execute<HOGShopBuyItemDataAction>(
        scene ? kSceneActionId : kDecorationActionId, weak_from_this(),
        { .kind = scene ? PurchaseKind::MissionUnlock : PurchaseKind::Building,
            .itemId = itemId,
            .quantity = "1",
            .source = scene ? kSceneSource : kDecorationSource,
            .spending = scene ? SpendingKind::Scene : SpendingKind::Building,
            .ybl = ybl });
}

// Finds the overlay by its tag. With no view manager, no popup layer or no overlay it does
// nothing, so a repeated call does no harm.
void FeatureTile::removeOverlay()
{
    auto views = m_views.lock();
    if (const auto& layer = views ? views->popupLayer() : nullptr) {
        if (View* overlay = layer->viewWithTag(kOverlayTag))
            overlay->removeFromSuperview();
    }
}

void FeatureTile::executionCompletedWithActionId(int actionId, const Value& object)
{
    TRACE_SCOPE(kTraceInfo, "action={}", actionId);
    if (actionId == kSceneActionId && missionVO) {
        auto keep = shared_from_this(); // the strip drops this tile when it rebuilds
        // The mission leaves the manager's items before the notification goes out, because the
        // strip rebuilds its rows from those items when it hears it.
        NewsPaperManager::sharedInstance()->removeMission(*missionVO);
        removeOverlay();
        NotificationCenter::defaultCenter().post(names::kUpdateFeatureItems);
        // missionVO is still read here, after the rebuild, so keep has to last beyond the
        // notification.
        if (auto game = ViewManager::serverOf(m_views).model<GameModel>())
            game->addUnlockItem(
                wireNumber(UnlockedItemType::Mission), static_cast<std::int32_t>(featureNumber(missionVO->mid)));
        return;
    }
    if (actionId != kDecorationActionId || !decorationVO)
        return;
    // The conditional yields a temporary, and binding it to this reference keeps it alive to the
    // end of the method. The pointer made points into it, so data must remain a named local.
    const Value& data = object.isKeyed() ? object["dataVO"] : Value();
    const Value* made = data.isKeyed() ? data.find("md_vos") : nullptr;
    // Only the first entry of "md_vos" is used, since one item is bought at a time. A missing key,
    // another type or an empty list gives a null record.
    auto record
        = made && made->isArray() && made->size() > 0 ? made->items()[0].recordAs<MuseumDecorationVO>() : nullptr;
    // Removed before the record is tested, so an answer without one still unblocks the popups.
    removeOverlay();
    if (!record) {
        TRACE_LINE(kTraceWarn, "the featured purchase answered no placed record: nothing added");
        return;
    }
    // The popup is given the definition of the bought decoration, not the placed record from the
    // answer.
    if (auto views = m_views.lock())
        views->showPopup(SentToInventory::kClassName, nullptr,
            Value::dictionary(
                { { "decoration", Value::object("DecorationVO", {}, decorationVO) }, { "isDailyBonus", false } }));
    if (auto user = ViewManager::serverOf(m_views).user()) {
        user->beginEdit();
        // The move is given only the record's id, so the record has to be in the user's list
        // first. Both changes sit between beginEdit and update.
        user->addToUserMuseumDecorationList(record);
        user->moveToInventoryWithMdid(record->mdid);
        user->update();
    }
}

// Either purchase can end here, and both need only the overlay gone, so the id is ignored.
// Returning false leaves the failure unclaimed, so this card does not take over its handling.
bool FeatureTile::executionFailedWithActionId(int, const Value&)
{
    removeOverlay();
    return false;
}

} // namespace tessaly
