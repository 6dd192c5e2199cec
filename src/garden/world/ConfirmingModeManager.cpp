/*
 * Carries out what the player confirms in the garden editor and finishes the job when the server
 * answers. Each request reads the definition and record behind the preview (m_fakeBuilding) or the
 * selected building (m_realBuilding), then sends an action or a layout call. Bought buildings and
 * stored wonders appear once the answer reaches executionCompletedWithActionId, while moves,
 * storing and other inventory placements change the garden without waiting for it.
 * m_activeServiceCall tells layoutAnswered which layout call was last made, and m_wonderTitle and
 * m_wonderImage carry a completed wonder over to the share buttons.
 */
#include "garden/world/ConfirmingModeManager.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "garden/world/EditModePopUp.h"
#include "garden/world/IEditGamePlay.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/IsoManager.h"
#include "garden/world/MuseumUpgradeDecoration.h"
#include "garden/world/PlacementPopover.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/Logger/TraceLog.h"
#include "server/Logger/TraceMasking.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/HOGShopSellItemDataAction.h"
#include "server/player/ServerAmounts.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/RecordFields.h"
#include "ui/View.h"

#include <algorithm>

namespace tessaly {

namespace {

// A missing text reads as 0, so an item without a price fails the `>= 1` tests in priceEffects and
// buyCompleted and counts as free in that currency.
int confirmingNumber(const std::optional<std::string>& text)
{
    return text ? intValueOf(Value(*text)) : 0;
}

Value didValue(const DecorationVO& definition)
{
    return Value(definition.did.value_or(""));
}

} // namespace

ConfirmingModeManager::ConfirmingModeManager(IGardenEditHost& host, IPlacementHost& placement,
    std::weak_ptr<IsoManager> builder, std::weak_ptr<ServerSession> server)
    : ModeManager(host)
    , m_placement(placement)
    , m_builder(std::move(builder))
    , m_server(std::move(server))
{
}

// Resolved at each use because the manager holds its session weakly; don't keep the reference
// beyond the current call.
ServerSession& ConfirmingModeManager::server() const
{
    return ServerSession::of(m_server);
}

// The manager hands itself over as a weak pointer, so a pending call does not keep it alive. That
// needs the manager to be owned by a shared_ptr; otherwise weak_from_this() is empty and no answer
// can find it.
template <class T> void ConfirmingModeManager::run(int actionId, typename T::Args args)
{
    server().actions()->execute<T>(actionId, weak_from_this(), std::move(args));
}

// The senders post `false` once a call is on its way, and the answer posts `true`, whether it
// succeeded or failed. A new path that turns the layer off needs an answer that turns it on again.
void ConfirmingModeManager::postIsoLayer(bool active)
{
    m_host.notifications().post(active ? ViewManager::kActivateIsoLayer : ViewManager::kInactivateIsoLayer, this);
}

// The record must already hold its new position and rotation, since the builder takes it over
// before the layout call goes out. Without a builder the method returns early and
// m_activeServiceCall keeps its previous value.
void ConfirmingModeManager::sendLayout(const std::shared_ptr<MuseumDecorationVO>& record, int serviceCall)
{
    auto builder = m_builder.lock();
    if (!builder) {
        TRACE_LINE(kTraceErr, "no garden builder: the layout is not sent");
        return;
    }
    builder->handleRepositionObject(record);
    builder->callMuseumDecorate(weak_from_this());
    m_activeServiceCall = serviceCall;
}

// ---- Accept --------------------------------------------------------------------------------------

void ConfirmingModeManager::placeOKHandler(const Notification&)
{
    m_host.playSound(kSoundPlaceObject);
    checkSelection();
    // The branches must stay exclusive: acceptInInventoryMode ends by switching to edit mode, so
    // separate `if`s would let one tap run acceptInEditMode as well.
    if (m_currentMode == kModeCreate)
        acceptInCreateMode();
    else if (m_currentMode == kModeInventory)
        acceptInInventoryMode();
    else if (m_currentMode == kModeEdit)
        acceptInEditMode();
}

// Sends the request and places nothing itself. The preview stays up because buyCompleted, or
// layoutAnswered for a stored wonder, reads its definition and position when the answer comes.
void ConfirmingModeManager::acceptInCreateMode()
{
    auto definition = definitionOf(m_fakeBuilding.get());
    auto preview = recordOf(m_fakeBuilding.get());
    auto user = server().user();
    if (!definition || !preview || !user)
        return;
    HOGShopBuyItemDataAction::Args purchase { .kind = PurchaseKind::Building,
        .itemId = definition->did.value_or(""),
        .quantity = "1",
        .locX = std::to_string(preview->m_x),
        .locY = std::to_string(preview->m_z) };
    // A wonder already in the inventory is not bought again: its stored record takes the preview's
    // cell and rotation and goes out as a layout call. It stays in the inventory until
    // layoutAnswered places it.
    if (kindOf(definition.get()) == kKindWonder) {
        auto stored = user->getInventoryDataWithDid(didValue(*definition));
        if (!stored.empty()) {
            auto record = stored.front();
            record->m_x = preview->m_x;
            record->m_z = preview->m_z;
            record->b_rotation = preview->b_rotation;
            sendLayout(record, kServiceCallWonderFromInventory);
            postIsoLayer(false);
            return;
        }
        // This purchase goes out before `spending` and `ybl` are filled in, so it carries no
        // price, unlike the ordinary purchase at the end of the method.
        auto game = server().model<GameModel>();
        if (m_placement.isDeveloperBuild() && game && game->wonderToUnlock && definition->name
            && *game->wonderToUnlock == *definition->name) {
            run<HOGShopBuyItemDataAction>(kBuyId, purchase);
            postIsoLayer(false);
            return;
        }
        // No call was made, so no answer would turn the iso layer back on; that is why it is not
        // turned off here.
        TRACE_LINE(kTraceInfo, "a wonder neither stored nor to unlock: nothing is sent");
        return;
    }
    if (m_host.isTutorialMode() && definition->name && *definition->name == names::kTutorialBuilding
        && m_host.primaryAnubisStamped()) {
        m_host.setSecondAnubisHandled(true);
        postTutorialStep(m_host.primaryAnubisReady() ? 24 : 23, 1);
    }
    purchase.spending = SpendingKind::Building;
    purchase.ybl = definition->real_cash_cost;
    run<HOGShopBuyItemDataAction>(kBuyId, purchase);
    postIsoLayer(false);
}

// Places the stored building at once and reports the layout afterwards, so layoutAnswered has
// nothing left to place for this call.
void ConfirmingModeManager::acceptInInventoryMode()
{
    if (!m_fakeBuilding)
        return;
    auto definition = definitionOf(m_fakeBuilding.get());
    auto preview = recordOf(m_fakeBuilding.get());
    auto user = server().user();
    if (definition && preview && user) {
        auto stored = user->getInventoryDataWithDid(didValue(*definition));
        if (!stored.empty()) {
            // Copies of one building can be stored at different stages. The copy at the preview's
            // stage is preferred, else the last one is taken: with stages 1 and 3 stored, a
            // preview at 3 picks the second, and a preview at 2 finds no match and also gets the
            // last, stage 3.
            auto same = std::find_if(stored.begin(), stored.end(),
                [&](const auto& record) { return record->cur_stage == preview->cur_stage; });
            auto record = same != stored.end() ? *same : stored.back();
            record->m_x = preview->m_x;
            record->m_z = preview->m_z;
            record->b_rotation = preview->b_rotation;
            // The local shared pointer keeps the record alive while it passes from the inventory
            // to the placed list, and createRealBuilding and sendLayout go on using it.
            user->addToUserMuseumDecorationList(record);
            user->removeInventoryDataWithDid(record->did, record->mdid);
            createRealBuilding(definition, record);
            placementPopover().hidePopUp();
            sendLayout(record, kServiceCallFromInventory);
        }
    }
    // Reached even when no stored copy was found, so accepting ends inventory mode and drops the
    // preview in either case.
    setCurrentMode(kModeEdit);
    hideFakeBuilding();
    m_isPopupAllowed = true;
    m_visiblePopup = kPopupNone;
}

// Moves the real building to where the preview stands, then sends the result. If the world, the
// selected building or the preview is missing, nothing changes.
void ConfirmingModeManager::acceptInEditMode()
{
    World* w = world();
    BuildingController* building = m_realBuilding;
    if (!w || !building || !m_fakeBuilding)
        return;
    // The preview's record gives the target cell; the preview's own grid position stands in when
    // it has no record.
    auto preview = recordOf(m_fakeBuilding.get());
    w->moveBuilding(building, float(preview ? preview->m_x : m_fakeBuilding->gridX()),
        float(preview ? preview->m_z : m_fakeBuilding->gridZ()));
    w->flipBuilding(building, m_fakeBuilding->rotation());
    m_selectedBuildingIndex = -1;
    building->getView()->setVisible(true);
    placementPopover().hidePopUp();
    m_visiblePopup = kPopupNone;
    m_isPopupAllowed = true;
    // Position is read back from the building after moveBuilding, so the layout sent matches where
    // the building now stands in the world.
    if (auto record = recordOf(building)) {
        record->m_x = building->gridX();
        record->m_z = building->gridZ();
        record->b_rotation = m_fakeBuilding->rotation();
        sendLayout(record, kServiceCallMove);
    }
    // The preview goes last because its rotation is still read above, both for the flip and for
    // the record.
    hideFakeBuilding();
    refreshViews();
    showHideSingleTooltipForBuildingController(building, true);
}

// ---- Sell and store ------------------------------------------------------------------------------

void ConfirmingModeManager::sellBuilding(const Notification&)
{
    // The sale names the placed copy by its mdid, not the kind of building by its did. The
    // building stays in the garden until saleCompleted, so a failed sale has nothing to put back.
    checkSelection();
    auto record = recordOf(m_realBuilding);
    if (!record)
        return;
    run<HOGShopSellItemDataAction>(kSellId, { .kind = PurchaseKind::Building, .itemId = std::to_string(record->mdid) });
    postIsoLayer(false);
}

// Must run while the building still exists, since its game play and tooltip are reached through
// it. Each popover is hidden only if it is marked as showing, and its flag is cleared with it.
void ConfirmingModeManager::closeSelectionExtras(BuildingController* building)
{
    if (IEditGamePlay* play = gamePlayOf(building)) {
        if (play->isTapToFinishVisible())
            play->hideTapToFinishPopUp();
        if (play->hasTimeCrystalToolTip())
            play->hideTimeCrystalToolTip();
    }
    if (m_isConstructionPopupVisible) {
        m_host.hideConstructionPopover();
        m_isConstructionPopupVisible = false;
    }
    if (m_isStatusPopupVisible) {
        m_host.hideStatusPopover();
        m_isStatusPopupVisible = false;
    }
    showHideSingleTooltipForBuildingController(building, false);
}

// Stores the building without waiting for the answer: the player's inventory changes first, then
// the builder drops the object and sends the layout. If the building, record, player or world is
// missing, it stops before touching any of them.
void ConfirmingModeManager::moveToInventory(const Notification&)
{
    m_host.playSound(sounds::kItemStorage);
    checkSelection();
    BuildingController* building = m_realBuilding;
    auto record = recordOf(building);
    auto user = server().user();
    World* w = world();
    if (!building || !record || !user || !w)
        return;
    user->moveToInventoryWithMdid(record->mdid);
    editModePopUp().hidePopUp();
    if (auto builder = m_builder.lock()) {
        builder->handleRemoveObject(record);
        builder->callMuseumDecorate(weak_from_this());
    }
    // A stored building is gone from the garden: its controller leaves the game-play loop with
    // it and nothing keeps pointing at it.
    closeSelectionExtras(building);
    // m_realBuilding is a raw pointer, so it is cleared before the building is destroyed; the
    // local `building` still names it for removeBuilding.
    m_realBuilding = nullptr;
    m_selectedBuildingIndex = -1;
    w->removeBuilding(building).reset();
    m_activeServiceCall = kServiceCallToInventory;
}

// ---- Answers -------------------------------------------------------------------------------------

void ConfirmingModeManager::executionCompletedWithActionId(int actionId, const Value& object)
{
    // Turned on before the dispatch, so the layer comes back for each answered call, including ids
    // that have no case below and handlers that return early.
    postIsoLayer(true);
    switch (actionId) {
    case kBuyId: buyCompleted(object); break;
    case kSellId: saleCompleted(); break;
    case kUpgradeWonderId: wonderCompleted(true); break;
    case kInstantFinishWonderId: wonderCompleted(false); break;
    case kLayoutId: layoutAnswered(); break;
    default: break;
    }
}

// Leaves the preview, the selection and the records as they are. Nothing needs undoing for a
// purchase or sale, because their changes are made in buyCompleted and saleCompleted.
bool ConfirmingModeManager::executionFailedWithActionId(int actionId, const Value& failure)
{
    TRACE_LINE(kTraceWarn, "call {} failed: the gateway reports it", actionId);
    postIsoLayer(true);
    // A purchase or sale that may have reached the server: the garden shows what the server kept.
    if ((actionId == kBuyId || actionId == kSellId) && IsoManager::isUnknownOutcome(failure))
        if (auto builder = m_builder.lock())
            builder->reloadGardenFromServer();
    return false;
}

// Floats the cost and the gain over the preview, so it has to run before hideFakeBuilding. Silver
// wins over gold, and wonderRules suppresses the gold effect. At cell (10, 10) with silver 500 and
// xp 20, \"-500\" appears at x 7, z 10 and \"+20\" at x 8, z 8.
void ConfirmingModeManager::priceEffects(const DecorationVO& definition, bool wonderRules)
{
    auto preview = recordOf(m_fakeBuilding.get());
    if (!preview)
        return;
    const float x = float(preview->m_x);
    const float z = float(preview->m_z);
    const int silver = confirmingNumber(definition.ingame_cash_cost);
    const int gold = confirmingNumber(definition.real_cash_cost);
    const int xp = confirmingNumber(definition.xp);
    if (silver >= 1)
        m_placement.addAwardEffect(x - 3, z, 0, 1, kIconSilver, "-" + std::to_string(silver));
    else if (!wonderRules && gold >= 1)
        m_placement.addAwardEffect(x - 3, z, 0, 1, kIconGold, "-" + std::to_string(gold));
    if (xp >= 1)
        m_placement.addAwardEffect(x - 2, z - 2, 2, 0, kIconXp, "+" + std::to_string(xp));
}

void ConfirmingModeManager::openShortage(bool silver)
{
    m_placement.showShortage(silver ? NotEnoughGoldSilverPopUp::kSilverType : NotEnoughGoldSilverPopUp::kGoldType);
}

// Turns the first record of the reply into a building, then decides what the player is offered
// next. The preview may have gone since the request, so the definition can come from either the
// preview or the game model.
void ConfirmingModeManager::buyCompleted(const Value& reply)
{
    TRACE_LINE(kTraceInfo, "Buy successful");
    const Value& made = reply["dataVO"]["md_vos"];
    // A reply without a list, or with an empty one, gives a null record and ends in the error
    // trace below instead of a building.
    auto record = made.isArray() && made.size() > 0 ? recordFrom<MuseumDecorationVO>(made.at(0)) : nullptr;
    auto user = server().user();
    auto definition = definitionOf(m_fakeBuilding.get());
    if (!definition && record) {
        // The preview went while the answer was on its way (cancelled, or another mode): what the
        // server sold is placed all the same, from its own record.
        auto game = server().model<GameModel>();
        definition = game ? game->getDecorationWithDid(intValueOf(record->did)) : nullptr;
    }
    if (!definition || !record || !user) {
        TRACE_LINE(kTraceErr, "nothing placed: definition {}, placement record {} ({})", definition != nullptr,
            record != nullptr, describeShape(made));
        return;
    }
    const bool wonder = kindOf(definition.get()) == kKindWonder;
    // With no preview there is no cell for the price effects and no create mode to continue, so
    // the building is placed from the server's record alone and no further copy is offered.
    if (!m_fakeBuilding) {
        user->addToUserMuseumDecorationList(record);
        createRealBuilding(definition, record);
        if (auto builder = m_builder.lock())
            builder->confirmPlaced(*record);
        m_placement.updateReputationGain();
        return;
    }
    // Comes before either branch below, because both hide the preview whose position the effects
    // need.
    priceEffects(*definition, false);
    // placeWonderOnGardenWithDecoration updates the player's lists, hides the preview and confirms
    // the placement itself; the other branch does those steps here. Create mode ends after a
    // wonder, so no second copy follows.
    if (wonder) {
        placeWonderOnGardenWithDecoration(record);
        setCurrentMode(kModeEdit);
        m_isPopupAllowed = true;
        m_visiblePopup = kPopupEdit;
    } else {
        user->addToUserMuseumDecorationList(record);
        m_fakeBuilding->getView()->setColor(1, 1, 1, 1);
        createRealBuilding(definition, record);
        hideFakeBuilding();
        if (auto builder = m_builder.lock())
            builder->confirmPlaced(*record);
    }
    if (m_host.isTutorialMode() && m_placement.secondAnubisHandled()) {
        placementPopover().hidePopUp();
        return;
    }
    // The next one of the same kind, against the balances the answer has just set. One the player
    // cannot pay for is not offered, and create mode ends quietly: the player asked for no second
    // copy, so a shortage popup here would answer a question nobody asked.
    const int silver = confirmingNumber(definition->ingame_cash_cost);
    const int gold = confirmingNumber(definition->real_cash_cost);
    // A price equal to the balance is still affordable, and a price of 0 is not compared. With 250
    // silver left, a price of 250 offers another copy and a price of 300 cancels.
    const bool unaffordable = (silver >= 1 && silver > user->ingameCash()) || (gold >= 1 && gold > user->realCash());
    if (!wonder && unaffordable) {
        TRACE_LINE(kTraceInfo, "no further copy offered: its price is above what is left");
        m_host.notifications().post(kPlaceCancel, this);
    } else if (!wonder) {
        // The next preview stands directly beside the building just placed, using its width in the
        // rotation it was placed with: from x 10 and width 3, the next starts at x 13 on the same
        // z. The new preview itself starts unrotated.
        auto next = std::make_shared<MuseumDecorationVO>();
        next->did = didValue(*definition);
        next->m_x = record->m_x + definition->getWidth(record->b_rotation);
        next->m_z = record->m_z;
        next->b_rotation = 0;
        createFakeBuildingWithStaticData(definition, next);
        adjustPlacementPopover();
    }
    if (m_host.isTutorialMode() && !m_host.primaryAnubisStamped()) {
        postTutorialStep(22, 1);
        if (View* overlay = m_host.tutorialOverlay()) {
            overlay->setUserInteractionEnabled(false);
            if (View* parent = overlay->superview())
                parent->bringSubviewToFront(overlay);
        }
    }
    m_placement.updateReputationGain();
    // The scene unlock check and the construction popup below are kept out of the tutorial.
    if (m_host.isTutorialMode())
        return;
    auto game = server().model<GameModel>();
    // A missing model, rule set or setting matches neither mode, so nothing more happens. The
    // \"always\" value can only come from a model that was found, which is why that branch uses
    // `game` without testing it.
    const std::string mode = game && game->gameRules ? game->gameRules->instantFinishPopupMode.value_or("") : "";
    if (mode == "normal") {
        // Counts the reputation the player will have once the running constructions finish;
        // wonders are left out. With reputation 100 and two buildings under construction worth 20
        // and 5, the check gets 100 and 125.
        int pending = user->reputation();
        if (World* w = world()) {
            for (const auto& building : w->buildingControllers()) {
                auto d = definitionOf(building.get());
                IEditGamePlay* play = gamePlayOf(building.get());
                if (d && kindOf(d.get()) != kKindWonder && play
                    && play->activeState() == IEditGamePlay::kUnderConstruction)
                    pending = addServerAmount(pending, confirmingNumber(d->reputation), "the pending reputation");
            }
        }
        m_placement.newSceneUnlockCheck(user->reputation(), pending, true);
    } else if (mode == "always") {
        const int kind = kindOf(definition.get());
        // Paths, decorations and anything with a gold price count as finished at once, so buying
        // one does not bring up the offer to complete all constructions.
        const bool finishesAtOnce = kind == kKindPath || kind == wireNumber(DecorationKind::Decoration) || gold != 0;
        if (!finishesAtOnce && game->getBuildingRemainingConstructionTimeCost() != 0)
            m_placement.showPopup(names::kCompleteAllConstructionPopup, Value());
    }
}

void ConfirmingModeManager::saleCompleted()
{
    BuildingController* building = m_realBuilding;
    // Held as a shared pointer because the player's list and the builder still need the record
    // after the building that carries it is deleted.
    auto record = recordOf(building);
    World* w = world();
    if (building && record && w) {
        editModePopUp().hidePopUp();
        closeSelectionExtras(building);
        // Both selection fields are cleared before the deletion, so neither refers to the building
        // once it is gone.
        m_realBuilding = nullptr;
        m_selectedBuildingIndex = -1;
        // Deleting the building takes its controller off the game-play loop.
        w->removeBuilding(building).reset();
        if (auto user = server().user())
            user->removeFromUserMuseumDecorationList(record);
        if (auto builder = m_builder.lock())
            builder->forgetConfirmed(record->mdid);
    }
    m_placement.updateReputationGain();
}

void ConfirmingModeManager::wonderCompleted(bool stageChanged)
{
    BuildingController* building = m_realBuilding;
    auto definition = definitionOf(building);
    if (building && definition) {
        // Finished either way: with neighbours (a stage change) or for gold, the wonder now stands
        // complete and its popover no longer offers the purchase.
        if (auto record = recordOf(building))
            record->cur_stage = 1;
        if (IEditGamePlay* play = gamePlayOf(building))
            play->setStateOfBuilding(1);
        m_host.hideStatusPopover();
        m_isStatusPopupVisible = false;
        // Kept in members because getPostInfo builds the shared text and image from them later,
        // when a button of the box is pressed.
        m_wonderTitle = m_host.titleOfDecoration(definition->name.value_or("")).value_or("");
        m_wonderImage = definition->image_path.value_or("");
        m_placement.showWonderCompletePopUp(m_wonderTitle, m_wonderImage);
    }
    if (stageChanged)
        m_placement.updateReputationGain();
}

// Only a wonder taken from the inventory is still unplaced when its layout is answered. The other
// layout calls changed the garden before or while they were sent, so the method returns early for
// them.
void ConfirmingModeManager::layoutAnswered()
{
    if (m_realBuilding && m_activeServiceCall == kServiceCallToInventory)
        m_placement.updateReputationGain();
    if (m_activeServiceCall != kServiceCallWonderFromInventory || !m_fakeBuilding)
        return;
    // The answer has just turned the layer on; it goes off again while the wonder is placed. Keep
    // the code down to the closing postIsoLayer(true) free of early returns, or the layer stays
    // off.
    postIsoLayer(false);
    auto definition = definitionOf(m_fakeBuilding.get());
    auto preview = recordOf(m_fakeBuilding.get());
    auto user = server().user();
    if (definition && preview && user) {
        auto stored = user->getInventoryDataWithDid(didValue(*definition));
        if (!stored.empty()) {
            auto record = stored.front();
            // Only the cell is copied again: acceptInCreateMode already gave the stored record its
            // rotation when the call was sent.
            record->m_x = preview->m_x;
            record->m_z = preview->m_z;
            placeWonderOnGardenWithDecoration(record);
            setCurrentMode(kModeEdit);
            m_isPopupAllowed = true;
            m_visiblePopup = kPopupEdit;
        }
    }
    postIsoLayer(true);
}

// Shared end of both ways to place a wonder: a purchase passes the server's new record, a layout
// answer passes the stored one. It needs the preview for the definition and the effects, and does
// nothing without it.
void ConfirmingModeManager::placeWonderOnGardenWithDecoration(const std::shared_ptr<MuseumDecorationVO>& placed)
{
    auto definition = definitionOf(m_fakeBuilding.get());
    auto user = server().user();
    if (!definition || !placed || !user)
        return;
    priceEffects(*definition, true);
    auto record = placed;
    auto stored = user->getInventoryDataWithDid(didValue(*definition));
    if (!stored.empty()) {
        // When a copy is stored, that record is the one placed, so the wonder does not remain in
        // the inventory as well. It takes the cell, rotation and mdid of `placed` first, so the
        // list calls and confirmPlaced below use the same id.
        record = stored.front();
        record->m_x = placed->m_x;
        record->m_z = placed->m_z;
        record->b_rotation = placed->b_rotation;
        record->mdid = placed->mdid;
        user->addToUserMuseumDecorationList(record);
        user->removeInventoryDataWithDid(record->did, record->mdid);
    } else {
        user->addToUserMuseumDecorationList(record);
    }
    m_fakeBuilding->getView()->setColor(1, 1, 1, 1);
    createRealBuilding(definition, record);
    hideFakeBuilding();
    placementPopover().hidePopUp();
    if (auto builder = m_builder.lock())
        builder->confirmPlaced(*record);
}

// ---- Wonders -------------------------------------------------------------------------------------

int ConfirmingModeManager::firstStageFriends(const DecorationVO& wonder)
{
    if (!wonder.wonder_stages.isArray() || wonder.wonder_stages.size() == 0)
        return 0;
    return intValueOf(wonder.wonder_stages.at(0)["req_friends"]);
}

// Finds the wonder by name and subtracts the requirement of the one listed before it. If the list
// asks for 3 and then 8 friends, the second wonder gives 5; the first has no predecessor and gives
// its full 3.
int ConfirmingModeManager::getDifferenceWithPreviousWonder(ServerSession& server, const DecorationVO& wonder)
{
    auto game = server.model<GameModel>();
    if (!game || !game->sortedArrayOfWonders.isArray())
        return 0;
    const auto& list = game->sortedArrayOfWonders.items();
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto listed = recordFrom<DecorationVO>(list[i]);
        if (!listed || listed->name != wonder.name)
            continue;
        if (i == 0)
            return firstStageFriends(*listed);
        auto before = recordFrom<DecorationVO>(list[i - 1]);
        return firstStageFriends(*listed) - (before ? firstStageFriends(*before) : 0);
    }
    return 0;
}

// Takes the smaller of what is missing in total and the wonder's step. With 8 friends required and
// a step of 5, a neighbour count of 5 gives min(4, 5) = 4 and a count of 2 gives min(7, 5) = 5.
// The result can be zero or negative, so callers must not treat it as a plain count.
int ConfirmingModeManager::missingNeighbours(const DecorationVO& wonder) const
{
    const int step = getDifferenceWithPreviousWonder(server(), wonder);
    const int needed = firstStageFriends(wonder) - m_host.neighbourCount() + 1;
    return std::min(needed, step);
}

void ConfirmingModeManager::showWonderCompletePopup(const Notification&)
{
    checkSelection();
    auto definition = definitionOf(m_realBuilding);
    auto record = recordOf(m_realBuilding);
    if (!definition || !record || kindOf(definition.get()) != kKindWonder)
        return;
    // The same sum as missingNeighbours, spelled out because the popup also shows the uncapped
    // `needed`.
    const int step = getDifferenceWithPreviousWonder(server(), *definition);
    const int needed = firstStageFriends(*definition) - m_host.neighbourCount() + 1;
    const int missing = std::min(needed, step);
    // With no neighbours missing, the wonder is upgraded straight away and the popup is skipped;
    // wonderCompleted(true) takes over when the answer comes.
    if (missing <= 0) {
        run<MuseumUpgradeDecoration>(
            kUpgradeWonderId, { .mdids = { std::to_string(record->mdid) }, .finishNow = false });
        postIsoLayer(false);
        return;
    }
    // The gold price equals the number of missing neighbours, one gold each, so `missing` fills
    // both fields. museumInstantFinish checks the player's gold against the same figure.
    m_placement.showPopup(CompleteWonderPopUp::kClassName,
        Value::dictionary({
            { "amount_reputation", Value(definition->reputation.value_or("")) },
            { "wonder_name", m_host.titleOfDecoration(definition->name.value_or("")).value_or("") },
            { "tot_neighbors_needed", std::to_string(needed) },
            { "neighbors_remain", std::to_string(missing) },
            { "wonder_build_cost", std::to_string(missing) },
            { "image_name", Value(definition->image_path.value_or("")) },
        }));
}

void ConfirmingModeManager::museumInstantFinish(const Notification&)
{
    checkSelection();
    auto definition = definitionOf(m_realBuilding);
    auto record = recordOf(m_realBuilding);
    auto user = server().user();
    if (!definition || !record || !user)
        return;
    // Worked out afresh instead of taken from the popup, since the neighbour count may have
    // changed while it was open. At 4 missing, a player with 3 gold gets the shortage popup and no
    // call is sent.
    const int missing = missingNeighbours(*definition);
    if (missing != 0 && user->realCash() < missing) {
        openShortage(false);
        return;
    }
    const Value stage = definition->wonder_stages.isArray() && definition->wonder_stages.size() > 0
        ? definition->wonder_stages.at(0)
        : Value();
    run<InstantFinishWonderAction>(kInstantFinishWonderId, { .mdid = std::to_string(record->mdid), .stage = stage });
    postIsoLayer(false);
}

// ---- The wonder-complete box ---------------------------------------------------------------------

WonderPost ConfirmingModeManager::getPostInfo() const
{
    // Depends on the title and image that wonderCompleted stored. Texts whose rule is absent stay
    // empty.
    WonderPost post;
    auto game = server().model<GameModel>();
    const GameRulesVO* rules = game ? game->gameRules.get() : nullptr;
    post.linkBody = rules ? rules->linkBodyFBWonderCompleteViral.value_or("") : "";
    if (!m_wonderTitle.empty()) {
        // The search resumes behind the inserted title, so a title that itself contained the
        // placeholder could not loop forever. In \"Finished %wonder%!\" the match at 9 becomes
        // \"Sphinx\" and the search goes on from 15.
        for (std::size_t at = post.linkBody.find(kWonderPlaceholder); at != std::string::npos;
             at = post.linkBody.find(kWonderPlaceholder, at + m_wonderTitle.size()))
            post.linkBody.replace(at, std::string(kWonderPlaceholder).size(), m_wonderTitle);
    }
    post.link = rules ? rules->appstoreLinkUrl.value_or("") : "";
    post.linkTitle = rules ? rules->linkTitleFacebook.value_or("") : "";
    post.image = m_placement.decideWhichUrl("Buildings/" + m_wonderImage + "/thumb.png");
    // The microblog call in share() passes just the body and the image, so the link has to travel
    // inside the body.
    if (m_placement.languageFolder() == GameRulesVO::kChineseSimplifiedFolder)
        post.linkBody += " " + (rules ? rules->appstoreShortLinkUrl.value_or("") : "");
    return post;
}

void ConfirmingModeManager::share()
{
    // Both routes keep the box open when a login is needed, so the player can press share again
    // afterwards; it closes once the post has been handed over.
    const WonderPost post = getPostInfo();
    if (m_placement.languageFolder() == GameRulesVO::kChineseSimplifiedFolder) {
        if (m_placement.microblogPost(post.linkBody, post.image))
            m_placement.closeWonderCompletePopUp();
        else
            m_placement.showSocialLogin();
        return;
    }
    if (!m_placement.isSocialLoggedIn()) {
        m_placement.showSocialLogin();
        return;
    }
    auto game = server().model<GameModel>();
    if (game && game->gameRules && game->gameRules->isFBLevelPhotoUploadAllowed)
        m_placement.uploadGardenPicture();
    m_placement.logViralMessage();
    m_placement.postToFirstBoard(post);
    m_placement.closeWonderCompletePopUp();
}

void ConfirmingModeManager::onButtonClick(int buttonId)
{
    switch (buttonId) {
    case kButtonLeft:
    case kButtonClose: m_placement.closeWonderCompletePopUp(); break;
    case kButtonShare: share(); break;
    case kButtonPreview: {
        auto game = server().model<GameModel>();
        // Shows the same data share() would post, since both come from getPostInfo.
        m_placement.showPostPreview(
            getPostInfo(), game && game->gameRules ? game->gameRules->linkTitleFacebook.value_or("") : "");
        break;
    }
    default: break;
    }
}

} // namespace tessaly
