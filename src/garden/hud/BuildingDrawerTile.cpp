/*
 * Runs one two-faced tile of the drawer's strip, from its layout through its prices and locks to
 * the tap that buys. The factory loads the layout and attaches a definition, then loadTileData
 * fills the front and hands over to configureBackTile, which fills the back and settles the buy
 * buttons on both faces. A tap goes through a short delay and then a chain of checks. It ends in a
 * notification for pieces placed by hand, or in a server purchase for expansions. The reply to
 * that purchase updates the player's list, rebuilds the garden and refreshes the drawer, in that
 * order.
 */
#include "garden/hud/BuildingDrawerTile.h"

#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "garden/hud/BuildingDrawerController.h"
#include "garden/hud/IBuildingDrawerHost.h"
#include "garden/hud/ISOBottomHudController.h"
#include "garden/world/BuildUserGarden.h"
#include "garden/world/CompleteWonderPopUp.h"
#include "garden/world/ModeManager.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/Utils.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

namespace tessaly {

namespace {

// Absent text counts as 0, so a definition without a price, level or neighbour requirement is
// treated like one that states zero.
int numberOf(const std::optional<std::string>& text)
{
    return text ? intValueOf(Value(*text)) : 0;
}

// Keys are numbered separately in each text table: the same number here and in drawerText names
// two different texts, so a key can't be moved from one helper to the other.
std::string tileText(int key)
{
    return BasePanel::panelText(key, BuildingDrawerTile::kLayoutName);
}

std::string drawerText(int key)
{
    return BasePanel::panelText(key, BuildingDrawerTile::kDrawerTexts);
}

// Null is tolerated here and in the helpers below, so a view the layout didn't supply is skipped
// and callers needn't test each outlet.
void show(const std::shared_ptr<View>& view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

// The list holds base View pointers, which lets one call mix labels, buttons and images.
void showAll(std::initializer_list<std::shared_ptr<View>> views, bool shown)
{
    for (const auto& view : views)
        show(view, shown);
}

void setText(const std::shared_ptr<Label>& label, const std::string& text)
{
    if (label)
        label->setText(text);
}

void setTitle(const std::shared_ptr<Button>& button, const std::string& title)
{
    if (button)
        button->setTitle(title);
}

// Once the host is gone the count is 0, so an expansion that needs neighbours then shows as
// locked.
int tileNeighbourCount(const std::shared_ptr<IBuildingDrawerHost>& host)
{
    return host ? host->neighbourCount() : 0;
}

} // namespace

// The names tie the layout's views to the fields and its two button actions to methods. They have
// to be registered before the factory passes the tile to LayoutLoader, which is why this happens
// in the constructor.
BuildingDrawerTile::BuildingDrawerTile()
{
    outlet("view", [this](const std::shared_ptr<View>& view) {
        setView(view);
        return true;
    });
    outlet("numberOfSameEntityLabel", numberOfSameEntityLabel);
    outlet("fTileWonderLockIcon", fTileWonderLockIcon);
    outlet("fTileTitle", fTileTitle);
    outlet("fTileXpIcon", fTileXpIcon);
    outlet("fTileXpText", fTileXpText);
    outlet("fTileClockIcon", fTileClockIcon);
    outlet("fTileClockText", fTileClockText);
    outlet("fTileBuyButton", fTileBuyButton);
    outlet("fTileBuyLabel", fTileBuyLabel);
    outlet("fTileCostText", fTileCostText);
    outlet("fTileCoinIcon", fTileCoinIcon);
    outlet("fTileGoldIcon", fTileGoldIcon);
    outlet("fTileThumbnail", fTileThumbnail);
    outlet("fTileLockText", fTileLockText);
    outlet("fTileLockView", fTileLockView);
    outlet("fTileInfoButton", fTileInfoButton);
    outlet("fTileThumbBackground", fTileThumbBackground);
    outlet("fTileWonderLockView", fTileWonderLockView);
    outlet("fTileWonderLockText", fTileWonderLockText);
    outlet("bTileRepIcon", bTileRepIcon);
    outlet("bTileRepText", bTileRepText);
    outlet("bTileDesText", bTileDesText);
    outlet("bTileEngRefIcon", bTileEngRefIcon);
    outlet("bTileEngIcon", bTileEngIcon);
    outlet("bTileEngText", bTileEngText);
    outlet("bTileEngRefText", bTileEngRefText);
    outlet("bTileBackButton", bTileBackButton);
    outlet("bTileBuyButton", bTileBuyButton);
    outlet("bTileBuyLabel", bTileBuyLabel);
    outlet("bTileExpIcon", bTileExpIcon);
    outlet("bTileExpText", bTileExpText);
    outlet("bTileGridText", bTileGridText);
    outlet("bTileWonderLockView", bTileWonderLockView);
    outlet("bTileWonderLockText", bTileWonderLockText);
    outlet("bTileUseButton", bTileUseButton);
    outlet("m_currentLevelText", m_currentLevelText);
    action("buyButtonTouched:", [this](Control&) { buyButtonTouched(); });
    action("useButtonTouched:", [this](Control&) { useButtonTouched(); });
}

BuildingDrawerTile::~BuildingDrawerTile() = default;

// Returns null when the layout fails to load or supplies no root view, so callers must test the
// result. A null definition is accepted and gives a tile of kind 0 that stays unfilled.
std::shared_ptr<BuildingDrawerTile> BuildingDrawerTile::initWithDecorationInfo(
    std::shared_ptr<DecorationVO> definition, std::weak_ptr<ViewManager> views, std::weak_ptr<IBuildingDrawerHost> host)
{
    auto tile = std::make_shared<BuildingDrawerTile>();
    tile->m_views = std::move(views);
    tile->m_host = std::move(host);
    auto loaded = LayoutLoader::load(kLayoutName, *tile);
    if (!loaded || !tile->view()) {
        ConsoleLog::error(loaded ? std::string("Failed to load view") : "Failed to load view: " + loaded.error());
        return nullptr;
    }
    // Runs before the definition is attached, so initializeView may only set up what is the same
    // on all tiles.
    tile->initializeView();
    tile->decorationVO = std::move(definition);
    tile->kind = tile->decorationVO ? numberOf(tile->decorationVO->kind) : 0;
    // Named after its building, so a finger (or the tutorial's hole) can find one tile among many.
    if (tile->decorationVO && tile->decorationVO->name)
        tile->view()->setAccessibilityIdentifier("buildTile-" + *tile->decorationVO->name);
    return tile;
}

void BuildingDrawerTile::initializeView()
{
    setTitle(bTileBuyButton, tileText(1));
    setTitle(fTileBuyButton, tileText(1));
    setText(bTileExpText, tileText(7));
    ViewManager::setCustomFontAndShadow(*view());
    if (auto green = Image::named(kBuyButtonImage)) {
        auto stretched = green->stretchable(10, 10);
        for (const auto& button : { fTileBuyButton, bTileBuyButton })
            if (button)
                button->setBackgroundImage(stretched);
    }
    // Both faces stay hidden until loadTileData shows the front, so an unfilled tile doesn't
    // display the layout's raw contents.
    showAll({ pTileFrontView, pTileBackView }, false);
}

// The count is ignored here; the text for a group of stored pieces reaches the tile through
// dressForInventory.
void BuildingDrawerTile::loadTileDataWithNumberOfInstances(const std::optional<std::string>&)
{
    loadTileData();
}

// Switches touches only and leaves visibility alone; setBuyControlsShown does the opposite. A
// button has to pass both to be usable.
void BuildingDrawerTile::setBuyButtonsEnabled(bool on)
{
    for (const auto& button : { fTileBuyButton, bTileBuyButton })
        if (button)
            button->setUserInteractionEnabled(on);
}

void BuildingDrawerTile::setBuyControlsShown(bool front, bool back)
{
    showAll({ fTileBuyButton, fTileBuyLabel }, front);
    showAll({ bTileBuyButton, bTileBuyLabel }, back);
}

// Fills the tile once. While the loaded flag is set, further calls just restore the buttons and
// reset the animations, so a change in the player's level, neighbours or stock doesn't show until
// the flag is cleared.
void BuildingDrawerTile::loadTileData()
{
    // Stands before the early return so that a tile shown again also gets its buttons back.
    setBuyButtonsEnabled(true);
    if (dataLoaded()) {
        resetAllAnimations();
        return;
    }
    setDataLoaded(true);
    if (!decorationVO)
        return;
    const DecorationVO& d = *decorationVO;
    auto game = server().model<GameModel>();
    auto user = server().user();
    show(pTileFrontView, true);
    show(pTileBackView, false);
    showAll({ fTileWonderLockView, bTileWonderLockView }, false);
    setText(fTileXpText, d.xp.value_or(""));
    setText(fTileClockText, getTimeFormat(numberOf(d.build_time)));

    // Silver takes precedence and gold is shown only when there is no silver price. With silver
    // 500 and gold 3 the tile reads 500 beside the coin; with silver absent and gold 3 it reads 3
    // beside the gold icon.
    const int silver = numberOf(d.ingame_cash_cost);
    show(fTileCoinIcon, silver != 0);
    show(fTileGoldIcon, silver == 0);
    setText(fTileCostText, ViewManager::getCommaSeparatedString(silver != 0 ? silver : numberOf(d.real_cash_cost)));

    show(fTileThumbnail, true);
    showAll({ fTileLockView, fTileSpecialView, fTileStarView, fTileLockText }, false);

    const std::vector<std::shared_ptr<View>> detailViews { fTileXpIcon, fTileXpText, fTileClockIcon, fTileClockText };
    if (kind == kKindExpansion) {
        if (fTileThumbBackground)
            fTileThumbBackground->setImage(Image::namedUncached(kExpansionBackground));
        show(fTileThumbnail, false);
        setText(fTileTitle,
            CompleteWonderPopUp::fill(
                "%@ %dX%d", { tileText(7), std::to_string(d.m_width), std::to_string(d.m_height) }));
        for (const auto& v : detailViews)
            show(v, false);
        // The lock text gives the number still lacking: 5 required and 3 present puts 2 into it.
        // The buy button isn't hidden by this lock, since buyButtonTapped repeats the test and
        // answers with a popup.
        const int required = numberOf(d.neighbor_req);
        const int neighbours = tileNeighbourCount(m_host.lock());
        if (neighbours < required) {
            setText(fTileLockText, CompleteWonderPopUp::fill(tileText(11), { std::to_string(required - neighbours) }));
            showAll({ fTileLockText, fTileLockView }, true);
        }
    } else {
        if (fTileThumbBackground)
            fTileThumbBackground->setImage(Image::named(kFeaturedBackground));
        // Falls back from the game's title to the definition's own name, and then to empty text.
        const auto title = game && d.name ? game->getTitleOfDecoration(*d.name) : std::nullopt;
        setText(fTileTitle, title.value_or(d.name.value_or("")));
    }
    // A starting state only: price and buttons are hidden and the lock is up, until
    // configureBackTile finds out whether the player owns the wonder and corrects this.
    if (kind == kKindWonder) {
        setFlashingStar();
        showAll({ fTileBuyButton, fTileBuyLabel, fTileLockView, fTileCoinIcon, fTileGoldIcon, fTileCostText }, false);
        for (const auto& v : detailViews)
            show(v, false);
        show(fTileWonderLockView, true);
    }
    if (kind == kKindPath)
        for (const auto& v : detailViews)
            show(v, false);
    const int unlockLevel = numberOf(d.unlock_level);
    // Level lock for everything but wonders, using the wonder lock view for its message. A level 7
    // player looking at an unlock level of 10 loses the buy button and sees the text followed by
    // 10. Without a user no lock is applied.
    if (kind != kKindWonder && unlockLevel >= 1 && user && user->level() < unlockLevel) {
        showAll({ fTileBuyButton, fTileBuyLabel }, false);
        show(fTileWonderLockView, true);
        setText(fTileWonderLockText, drawerText(13) + " " + d.unlock_level.value_or(""));
    }
    if (silver == 0)
        setFlashingStar();
    // Has to come last, because it also changes the front's buttons and lock views and would
    // otherwise be overwritten by the steps above.
    configureBackTile();
}

// Works by layers: a common base, then the changes for expansions and wonders, then the level
// lock, then the overrides at the end. A later block wins over an earlier one, so their order
// matters.
void BuildingDrawerTile::configureBackTile()
{
    if (!decorationVO)
        return;
    const DecorationVO& d = *decorationVO;
    auto game = server().model<GameModel>();
    auto user = server().user();
    showAll({ bTileEngIcon, bTileEngRefIcon, bTileEngRefText, bTileEngText, bTileExpText, bTileExpIcon, bTileGridText },
        false);
    show(bTileRepIcon, true);
    int reputation = numberOf(d.reputation);
    // From stage 2 on, the game works out the reputation of wonders and buildings for that stage;
    // at lower stages the definition's own figure stands.
    if ((kind == kKindWonder || kind == kKindBuilding) && m_currentLevel >= 2 && game)
        reputation = game->calculatedReputationForDecoration(d, m_currentLevel);
    setText(bTileRepText, "+" + std::to_string(reputation));
    const auto description = game && d.name ? game->getDescriptionOfDecoration(*d.name) : std::nullopt;
    setText(bTileDesText, description.value_or(""));
    if (kind == kKindExpansion) {
        showAll({ bTileExpText, bTileExpIcon }, true);
        showAll({ bTileRepText, bTileRepIcon }, false);
        show(bTileGridText, true);
        setText(bTileGridText, std::to_string(d.m_width) + "x" + std::to_string(d.m_height));
    }
    if (kind == kKindWonder) {
        showAll({ bTileBuyButton, bTileBuyLabel, bTileExpText, bTileExpIcon }, false);
        show(bTileWonderLockView, true);
        showAll({ fTileBuyButton, fTileBuyLabel }, false);
        const Value did = Value(d.did.value_or(""));
        // Ownership is looked up in two places, the inventory and the placed pieces. Without a
        // user both are false and the wonder shows as locked.
        const bool stored = user && !user->getInventoryDataWithDid(did).empty();
        const bool placed = user && !user->getMuseumDecorationWithDid(d.did.value_or("")).empty();
        // Three outcomes follow. A wonder neither stored nor placed is locked without buttons; one
        // that is stored but not placed gets its buttons back under another caption; one already
        // placed has no buttons, even if a further copy is stored.
        if (!stored && !placed) {
            showAll({ fTileWonderLockView, bTileWonderLockView, bTileDesText }, true);
            setText(fTileWonderLockText, drawerText(14));
            setText(bTileWonderLockText, drawerText(14));
            setBuyControlsShown(false, false);
        } else if (stored && !placed) {
            showAll({ fTileLockView, fTileWonderLockView, bTileWonderLockView, bTileDesText }, false);
            setText(bTileDesText, tileText(4));
            setBuyControlsShown(true, true);
            for (const auto& button : { fTileBuyButton, bTileBuyButton })
                setTitle(button, tileText(3));
            setText(fTileBuyLabel, tileText(3));
            setText(bTileBuyLabel, tileText(3));
        } else {
            show(fTileLockView, false);
            show(fTileWonderLockView, true);
            // The lock view is reused as a plain notice for a placed wonder, so its icon is taken
            // away.
            show(fTileWonderLockIcon, false);
            setText(fTileWonderLockText, tileText(5));
            show(bTileWonderLockView, false);
            show(bTileDesText, true);
            setText(bTileDesText, tileText(5));
            setBuyControlsShown(false, false);
        }
    }
    const int unlockLevel = numberOf(d.unlock_level);
    if (kind != kKindWonder && user && user->level() < unlockLevel) {
        showAll({ bTileBuyButton, bTileBuyLabel }, false);
        show(bTileWonderLockView, true);
        setText(bTileWonderLockText, drawerText(13) + " " + d.unlock_level.value_or(""));
    }
    // The test that a wonder is set comes first; otherwise a definition without a name could match
    // an unset value. The wonder next in line, or any other kind under the cheat, gets its buttons
    // back whatever the blocks above decided.
    const bool nextWonder = game && game->wonderToUnlock && d.name == game->wonderToUnlock;
    if (nextWonder || (game && game->unlockBuildingsCheat && kind != kKindWonder)) {
        setBuyControlsShown(true, true);
        show(fTileWonderLockView, false);
    }
}

std::string BuildingDrawerTile::thumbnailKey() const
{
    const std::string picture = decorationVO ? decorationVO->image_path.value_or("") : std::string();
    const int stages = decorationVO ? numberOf(decorationVO->is_upgradable) : 0;
    // Only the final stage has its own picture. With 3 stages, level 3 loads the file ending in
    // _upgraded while levels 1 and 2 load the plain one; a piece with fewer than 2 stages uses the
    // plain one throughout.
    if (stages >= 2 && m_currentLevel == stages)
        return GameModel::kThumbnailFolder + picture + "_upgraded" + GameModel::kThumbnailFile;
    return GameModel::thumbnailKey(picture);
}

// The picture depends on m_currentLevel, so the stage has to be set before this call.
void BuildingDrawerTile::loadTileImage()
{
    if (decorationVO && fTileThumbnail)
        Utils::loadImageForPath(thumbnailKey(), fTileThumbnail);
}

// The description is hidden only on the back of an expansion, where the grid size is shown.
void BuildingDrawerTile::showFace(bool front)
{
    FlippingTileView::showFace(front);
    show(bTileDesText, front || kind != kKindExpansion);
}

// Call this after the first loadTileData, which would otherwise put the price, locks and captions
// back. Later loads return early and leave this dressing in place. The flag set here makes a tap
// place a stored piece instead of buying one.
void BuildingDrawerTile::dressForInventory(const std::string& caption, const std::string& countText)
{
    m_inventoryUse = true;
    setTitle(bTileBuyButton, caption);
    setTitle(fTileBuyButton, caption);
    setText(bTileBuyLabel, caption);
    setText(fTileBuyLabel, caption);
    setBuyControlsShown(true, true);
    showAll({ fTileCoinIcon, fTileGoldIcon, fTileCostText, bTileWonderLockView, fTileWonderLockView }, false);
    setText(m_currentLevelText, countText);
    show(m_currentLevelText, true);
}

void BuildingDrawerTile::useButtonTouched()
{
    TRACE_LINE(kTraceInfo, "use button of drawer tile {}", tileIndex);
}

// The formatter takes 32 bits, so a duration must stay within 2,147,483,647 seconds.
std::string BuildingDrawerTile::getTimeFormat(std::int64_t seconds)
{
    return Utils::getLocalTimeFormat(static_cast<std::int32_t>(seconds));
}

// ---- The purchase

void BuildingDrawerTile::buyButtonTouched()
{
    TRACE_LINE(kTraceInfo, "buy button of drawer tile {}", tileIndex);
    auto views = m_views.lock();
    // A view the size of the screen is laid over the garden layer for the length of the delay;
    // buyButtonTapped finds it again by its tag and removes it.
    if (const auto& garden = views ? views->isoLayer() : nullptr) {
        views->addOverlayViewWithRect({ 0, 0, ViewManager::screenWidthPoints(), ViewManager::screenHeightPoints() },
            *garden, kPurchaseOverlayTag);
    }
    // The weak reference keeps the pending call from prolonging the tile's life; if the tile has
    // gone by then, buyButtonTapped isn't run.
    std::weak_ptr<BuildingDrawerTile> weak = weak_from_this();
    (void)RunLoop::main().performAfterDelay(kDeferSeconds, [weak] {
        if (auto self = weak.lock())
            self->buyButtonTapped();
    });
}

void BuildingDrawerTile::buyButtonTapped()
{
    // The bottom bar keeps the drawer's place (the garden session's, made on first ask).
    ISOBottomHudController::getSharedInstance()->lastRowVisitedAtBuildDrawer = tileIndex;
    auto views = m_views.lock();
    // Removal comes before the early returns below, so that none of them leaves the overlay in
    // place. A tag search can also return the view it starts from, hence the test against the
    // garden layer itself.
    if (const auto& garden = views ? views->isoLayer() : nullptr)
        if (View* overlay = garden->viewWithTag(kPurchaseOverlayTag); overlay && overlay != garden.get())
            overlay->removeFromSuperview();
    if (!decorationVO)
        return;
    const DecorationVO& d = *decorationVO;
    auto user = server().user();
    auto host = m_host.lock();
    auto& centre = NotificationCenter::defaultCenter();
    const Value object = ModeManager::objectValue(decorationVO);
    // The drawer marks the tiles it dressed for the inventory; a wonder still goes on to be bought.
    if (m_inventoryUse && kind != kKindWonder) {
        // No price is checked on this path, as the piece is already owned. The stage travels along
        // so that the receiver knows which one was picked from the inventory.
        centre.post(names::kInventoryModeInitiated, decorationVO.get(),
            Value::dictionary({ { ModeManager::kObjectKey, object },
                { ModeManager::kCurStageKey, std::to_string(m_currentLevel) } }));
        return;
    }
    // The neighbours are counted afresh, because the tile's lock was decided when it was filled
    // and the number may have changed since.
    if (kind == kKindExpansion && tileNeighbourCount(m_host.lock()) < numberOf(d.neighbor_req)) {
        if (views)
            views->showPopup(names::kAddMoreNeighborPopUp, nullptr,
                Value::dictionary({ { "headerText", BasePanel::panelText(1, names::kAddMoreNeighborPopUp) },
                    { "descriptionText", BasePanel::panelText(2, names::kAddMoreNeighborPopUp) },
                    { "placeImageRight", "0" } }));
        return;
    }
    const int silver = numberOf(d.ingame_cash_cost);
    const int gold = numberOf(d.real_cash_cost);
    const auto shortOf = [&](int type) {
        if (views)
            views->show<NotEnoughGoldSilverPopUp>({ .type = type });
    };
    // Silver and gold are tested separately, and a price of 0 passes its test. A price of 500
    // against 300 in hand opens the popup and ends the tap, while exactly 500 is enough. A missing
    // user counts as having nothing, and wonders skip both tests.
    if (kind != kKindWonder && silver >= 1 && silver > (user ? user->ingameCash() : 0)) {
        shortOf(NotEnoughGoldSilverPopUp::kSilverType);
        return;
    }
    if (kind != kKindWonder && gold >= 1 && gold > (user ? user->realCash() : 0)) {
        shortOf(NotEnoughGoldSilverPopUp::kGoldType);
        return;
    }
    // Posted only after the funds tests, so a tap that was turned down doesn't advance the
    // tutorial.
    if (host && host->isTutorialMode() && d.name == names::kTutorialBuilding)
        centre.post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, kTutorialBuyStep }, { names::kStepModeKey, 1 } }));
    if (kind == kKindExpansion) {
        // Touches go off before the request is sent; both reply handlers turn them on again.
        setBuyButtonsEnabled(false);
        if (host)
            host->playSound(sounds::kBuySell);
        // The action gets only a weak reference, so the tile holds itself until the answer
        // arrives, even if the strip drops it meanwhile. Both handlers must clear this, or the
        // tile would never be freed.
        m_buying = shared_from_this();
        server().actions()->execute<HOGShopBuyItemDataAction>(kExpansionPurchaseId, weak_from_this(),
            { .kind = PurchaseKind::Building,
                .itemId = d.did.value_or(""),
                .quantity = "1",
                .locX = "0",
                .locY = "0",
                .spending = SpendingKind::Building,
                .ybl = d.real_cash_cost.value_or("0") });
        return;
    }
    // Nothing is charged here: the other kinds, wonders included, are only announced with their
    // definition, and the purchase isn't sent from this method.
    centre.post(
        names::kCreateModeInitiated, decorationVO.get(), Value::dictionary({ { ModeManager::kObjectKey, object } }));
}

void BuildingDrawerTile::executionCompletedWithActionId(int actionId, const Value& reply)
{
    if (actionId != kExpansionPurchaseId)
        return;
    // Moving the self-reference into a local ends the cycle yet keeps the tile alive until this
    // method returns. Clearing the member directly could destroy the tile in the middle of the
    // work below.
    auto keep = std::move(m_buying);
    expansionBought(reply);
}

bool BuildingDrawerTile::executionFailedWithActionId(int actionId, const Value&)
{
    // The self-reference is given up on failure too, with the same local hold for the rest of the
    // method.
    auto keep = std::move(m_buying);
    // The buttons come back; the gateway's own error handling still shows what went wrong.
    if (actionId == kExpansionPurchaseId)
        setBuyButtonsEnabled(true);
    return false;
}

void BuildingDrawerTile::expansionBought(const Value& reply)
{
    // The conditional yields a temporary Value, and binding it to a const reference extends its
    // life to the end of the function. The pointer taken from it on the next line relies on that.
    const Value& data = reply.isKeyed() ? reply["dataVO"] : Value();
    const Value* placed = data.isKeyed() ? data.find("md_vos") : nullptr;
    // Only the first entry of md_vos is read. A missing key, an empty list or a value of another
    // shape all end as a null record.
    auto record = placed && placed->isArray() && placed->size() > 0 ? placed->items()[0].recordAs<MuseumDecorationVO>()
                                                                    : nullptr;
    // Done before the record is tested, so an answer without one still leaves the tile usable.
    setBuyButtonsEnabled(true);
    if (!record) {
        TRACE_LINE(kTraceErr, "the expansion purchase answered no placed record: nothing added");
        return;
    }
    auto user = server().user();
    auto game = server().model<GameModel>();
    // The new record must be in the player's list before the rebuild, which takes its placed
    // pieces from that list; in the other order the garden would be built without the expansion.
    if (user)
        user->addToUserMuseumDecorationList(record);
    auto host = m_host.lock();
    // Where the player's list or the game's definitions aren't loaded, empty collections stand in
    // for them.
    if (host)
        host->buildUserGardenWith(
            BuildUserGarden::parametersFor(
                user && user->museumDecorations() ? *user->museumDecorations() : BuildUserGarden::Placed {},
                game && game->decorationDefinitionDictionary() ? *game->decorationDefinitionDictionary()
                                                               : BuildUserGarden::Definitions {}),
            decorationVO);
    if (auto views = m_views.lock()) {
        // The definition can be dereferenced here because buyButtonTapped sends no purchase
        // without one.
        const DecorationVO& d = *decorationVO;
        views->showPopup(GenericPopUp::kClassName, nullptr,
            Value::dictionary({ { "style", 0 }, { "title", tileText(10) }, { "local_image", kExpansionBoughtImage },
                { "messageright",
                    CompleteWonderPopUp::fill(tileText(8), { std::to_string(d.m_width), std::to_string(d.m_height) }) },
                { "button1Text", tileText(9) } }));
    }
    // Comes last, after the player's list is up to date. Refreshing the drawer may make it drop
    // this tile, which then lives on only through the local reference held by the caller.
    if (host)
        if (auto drawer = host->openBuildingDrawer())
            drawer->getDecorationData();
}

ServerSession& BuildingDrawerTile::server() const
{
    // Looked up through the view manager on each call, so callers take the session afresh instead
    // of storing it.
    return ViewManager::serverOf(m_views);
}

} // namespace tessaly
