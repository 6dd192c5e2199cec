/*
 * Runs the editing of the garden: notifications from gestures and popup buttons change a small
 * shared state of mode, selection, preview and visible popup. The selection is held as an index
 * into the world's list and as a raw pointer, which checkSelection compares with the world before
 * use. Drags and flips work on a preview building with its own record, so the placed building
 * stays as it was. A pan or pinch hides popups but keeps their state, and its end shows them again
 * from that state. Notifications arrive once initializeListeners has run.
 */
#include "garden/world/ModeManager.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "garden/hud/GardenSession.h"
#include "garden/world/EditModePopUp.h"
#include "garden/world/IEditGamePlay.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/ModeSelect.h"
#include "garden/world/PlacementPopover.h"
#include "garden/world/SellPopUp.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "isoEngine/building/IBuildingGamePlayController.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "isoEngine/isoRenderer/Renderer.h"
#include "server/Logger/TraceLog.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "ui/Button.h"
#include "ui/View.h"

#include <cmath>
#include <cstdlib>

namespace tessaly {

namespace {

// The preview's tints: green where it may be placed and red where it may not, both slightly
// see-through. Plain is also the answer of fakeBuildingColor when there is no preview.
constexpr std::array<float, 4> kPlain { 1, 1, 1, 1 };
constexpr std::array<float, 4> kGreen { 0, 1, 0, 0.8f };
constexpr std::array<float, 4> kRed { 1, 0, 0, 0.8f };

// Definitions carry their numbers as text. Missing, empty or non-numeric text gives 0, and reading
// stops at the first character that is no digit, so "12a" gives 12.
int intOf(const std::optional<std::string>& text)
{
    return text && !text->empty() ? std::atoi(text->c_str()) : 0;
}

// A rectangle of grid cells whose far edges are not part of it. One at x 2 with width 2 covers
// cells 2 and 3, so a neighbour starting at x 4 does not overlap it, as 4 < 4 is false.
struct Footprint {
    int x, z, width, height;
    bool overlaps(const Footprint& other) const
    {
        return x < other.x + other.width && other.x < x + width && z < other.z + other.height && other.z < z + height;
    }
};

// Width and height are asked for the present rotation, since a flipped building may cover other
// cells. A building without a definition counts as one cell.
Footprint footprintOf(const BuildingController* building)
{
    const auto& definition = building->staticData();
    const int rotation = building->rotation();
    return { building->gridX(), building->gridZ(), definition ? definition->getWidth(rotation) : 1,
        definition ? definition->getHeight(rotation) : 1 };
}

// Null when the notification has no user info or no object in it; the mode starts then go on
// without a preview.
std::shared_ptr<DecorationVO> objectOf(const Notification& notification)
{
    const Value* object
        = notification.userInfo.isNull() ? nullptr : notification.userInfo.find(ModeManager::kObjectKey);
    return object ? object->recordAs<DecorationVO>() : nullptr;
}

} // namespace

ModeManager::ModeManager(IGardenEditHost& host)
    : m_host(host)
{
}

ModeManager::~ModeManager()
{
    // The registered handlers hold a plain pointer to this object, so they are taken out before
    // anything else is torn down.
    if (m_listening)
        m_host.notifications().removeObserver(this);
    removeModeSelector();
    closeSellPopUp();
    if (m_placementPopover)
        m_placementPopover->hidePopUp();
    if (m_editModePopUp)
        m_editModePopUp->hidePopUp();
    hideFakeBuilding();
}

std::shared_ptr<ModeManager> ModeManager::sharedInstance()
{
    return GardenSession::modes();
}

void ModeManager::initializeListeners()
{
    // A second registration would run each handler twice for one notification, and a flip done
    // twice would turn the preview again.
    if (m_listening)
        return;
    m_listening = true;
    using Handler = void (ModeManager::*)(const Notification&);
    // One table for the handlers that take the notification. They share one member pointer type,
    // so a single loop can register them, and since this object is the observer of each entry, the
    // destructor removes them with one call.
    const std::pair<const char*, Handler> handlers[] = {
        { names::kCreateModeInitiated, &ModeManager::createModeInitiate },
        { names::kInventoryModeInitiated, &ModeManager::inventoryModeInitiate },
        { kEditModeInitiated, &ModeManager::editModeInitiate },
        { names::kResetModes, &ModeManager::onResetMode },
        { GardenGestures::kSingleTap, &ModeManager::singleTapHandler },
        { GardenGestures::kTapOnView, &ModeManager::tapOnViewHandler },
        { GardenGestures::kPanStarted, &ModeManager::panStartedHandler },
        { GardenGestures::kPanOn, &ModeManager::panOnHandler },
        { GardenGestures::kPanEnd, &ModeManager::panEndHandler },
        { GardenGestures::kHandlePinchEvent, &ModeManager::handlePopupsForPinch },
        { kPlaceFlip, &ModeManager::placeFlipHandler },
        { kEditFlip, &ModeManager::editFlipHandler },
        { kPlaceCancel, &ModeManager::placeCancelHandler },
        { kPlaceOK, &ModeManager::placeOKHandler },
        { kEditSell, &ModeManager::sellBuilding },
        { kEditInventory, &ModeManager::moveToInventory },
        { kShowSellPopUp, &ModeManager::showSellPopUp },
        { kShowWonderPopup, &ModeManager::showWonderCompletePopup },
        { kMuseumInstantFinishWonder, &ModeManager::museumInstantFinish },
        { World::kNewAssetLoaded, &ModeManager::adjustPopUpAfterAssetLoading },
    };
    NotificationCenter& center = m_host.notifications();
    // The member pointer is copied into the closure, because the table is gone when this method
    // returns.
    for (const auto& [name, handler] : handlers)
        center.addObserver(
            name, nullptr, this, [this, member = handler](const Notification& n) { (this->*member)(n); });
    // This handler and the next take no notification and so do not fit the table's type.
    center.addObserver(
        kUpdateUpgradedBuilding, nullptr, this, [this](const Notification&) { updateUpgradedBuilding(); });
    center.addObserver(
        kUpdateTimeCrystalConstruction, nullptr, this, [this](const Notification&) { updateTCBuildingConstruction(); });
}

// ---- Small helpers --------------------------------------------------------------------------------

World* ModeManager::world() const
{
    return m_host.world();
}

std::shared_ptr<DecorationVO> ModeManager::definitionOf(const BuildingController* building)
{
    // Null means either no building or static data that is not a DecorationVO. kindOf turns that
    // null into 0, so callers can chain the two without a check.
    return building ? std::dynamic_pointer_cast<DecorationVO>(building->staticData()) : nullptr;
}

std::shared_ptr<MuseumDecorationVO> ModeManager::recordOf(const BuildingController* building)
{
    return building ? std::dynamic_pointer_cast<MuseumDecorationVO>(building->simulationData()) : nullptr;
}

IEditGamePlay* ModeManager::gamePlayOf(const BuildingController* building)
{
    return building ? dynamic_cast<IEditGamePlay*>(building->gamePlayController().get()) : nullptr;
}

Value ModeManager::objectValue(std::shared_ptr<DecorationVO> definition)
{
    return Value::object(kDecorationClass, {}, std::move(definition));
}

int ModeManager::kindOf(const DecorationVO* definition)
{
    // Kind 0 stands for a missing definition as well as for one without a kind.
    return definition ? intOf(definition->kind) : 0;
}

BuildingController* ModeManager::buildingAt(int index, const char* cause) const
{
    World* w = world();
    // An index is good only for the list as it is now, so it is checked again at each use. The
    // usual "nothing selected" value of -1 ends here too, with a trace that names the calling
    // handler.
    if (!w || index < 0 || std::size_t(index) >= w->buildingControllers().size()) {
        TRACE_LINE(kTraceWarn, "{}: buildIndex {} is not in the world's list of {} buildings", cause, index,
            w ? w->buildingControllers().size() : 0);
        return nullptr;
    }
    return w->buildingControllers()[std::size_t(index)].get();
}

void ModeManager::setRealBuilding(BuildingController* building)
{
    // Null is let through and clears the selection. A building that is not in the world's list is
    // refused and the former selection stays, so the raw pointer is not set to something the world
    // does not hold.
    if (building && (!world() || !world()->isListed(building))) {
        TRACE_LINE(kTraceWarn, "realBuilding: the building is not in the world");
        return;
    }
    m_realBuilding = building;
}

void ModeManager::checkSelection()
{
    // The world owns the buildings, so the stored pointer may be stale by the time a handler runs.
    // buildingRemoved compares and clears the pointer without reading the building behind it,
    // which is why a stale one can be passed.
    if (m_realBuilding && (!world() || !world()->isListed(m_realBuilding)))
        buildingRemoved(m_realBuilding);
}

void ModeManager::buildingRemoved(const BuildingController* building)
{
    // Other buildings may leave the world without touching the selection.
    if (!building || building != m_realBuilding)
        return;
    TRACE_LINE(kTraceInfo, "the selected building left the world: selection cleared");
    m_realBuilding = nullptr;
    m_selectedBuildingIndex = -1;
    // The popups closed from here on stood over the lost building. The placement popover is left
    // alone, as it belongs to the preview, which is a building of its own.
    if (m_visiblePopup == kPopupEdit) {
        editModePopUp().hidePopUp();
        m_visiblePopup = kPopupNone;
    }
    closeSellPopUp();
    if (m_isStatusPopupVisible) {
        m_host.hideStatusPopover();
        m_isStatusPopupVisible = false;
    }
    if (m_isConstructionPopupVisible) {
        m_host.hideConstructionPopover();
        m_isConstructionPopupVisible = false;
    }
}

std::array<float, 4> ModeManager::fakeBuildingColor() const
{
    return m_fakeBuilding ? m_fakeBuilding->getView()->color() : kPlain;
}

PlacementPopover& ModeManager::placementPopover()
{
    // Made on first use and then kept. view() is called at once, before a caller reaches for the
    // popover's buttons.
    if (!m_placementPopover) {
        m_placementPopover = std::make_shared<PlacementPopover>(m_host);
        m_placementPopover->view();
    }
    return *m_placementPopover;
}

EditModePopUp& ModeManager::editModePopUp()
{
    if (!m_editModePopUp) {
        m_editModePopUp = std::make_shared<EditModePopUp>(m_host);
        m_editModePopUp->view();
    }
    return *m_editModePopUp;
}

SellPopUp* ModeManager::sellPopUp() const
{
    // Null as soon as the popup is off the screen, even while m_sellPopUp still holds it.
    return m_sellPopUp && m_sellPopUp->isShown() ? m_sellPopUp.get() : nullptr;
}

void ModeManager::refreshViews()
{
    // A world without a main view has nothing to draw into, so the redraw is skipped.
    if (World* w = world(); w && w->getMainView())
        w->renderer().update();
}

void ModeManager::postTutorialStep(int step, int mode)
{
    m_host.notifications().post(names::kTutorialStepNotification, this,
        Value::dictionary(
            { { names::kTutorialStepKey, Value::integer(step) }, { names::kStepModeKey, Value::integer(mode) } }));
}

void ModeManager::tint(bool placeable)
{
    // Needs a preview; the callers check for one first.
    const auto& c = placeable ? kGreen : kRed;
    m_fakeBuilding->getView()->setColor(c[0], c[1], c[2], c[3]);
}

// ---- Modes and tooltips ----------------------------------------------------------------------------

void ModeManager::setCurrentMode(std::int32_t mode)
{
    // The former mode is kept because quests are refreshed on a real return to normal mode.
    // Setting normal mode while already in it does not refresh them again.
    const std::int32_t previous = m_currentMode;
    m_currentMode = mode;
    if (previous != kModeNormal && mode == kModeNormal)
        m_host.refreshQuests();
    // Although it says true, this call also takes the tooltips away: showAllUpgradeTooltips shows
    // them in edit mode alone and removes them in the other modes.
    showAllUpgradeTooltips(true);
}

void ModeManager::showAllUpgradeTooltips(bool show)
{
    if (!m_host.isSystemReady() || !world())
        return;
    const bool on = m_currentMode == kModeEdit && show;
    for (const auto& building : world()->buildingControllers())
        showHideSingleTooltipForBuildingController(building.get(), on);
}

void ModeManager::showHideSingleTooltipForBuildingController(BuildingController* building, bool show)
{
    // Buildings without an edit game-play controller, and a null building, have no tooltip to
    // change.
    IEditGamePlay* play = gamePlayOf(building);
    if (!play)
        return;
    if (show)
        play->adjustBuildingUpgradeTooltip();
    else
        play->removeBuildingUpgradeTooltip();
}

void ModeManager::hideEditPlacementTooltips()
{
    // m_visiblePopup is asked first, so a popover that was not yet needed is not created just to
    // be hidden.
    if (m_visiblePopup == kPopupPlacement)
        placementPopover().hidePopUp();
    else if (m_visiblePopup == kPopupEdit)
        editModePopUp().hidePopUp();
    m_visiblePopup = kPopupNone;
    // Lifts the block set while the placement popover was up, so that taps can open the edit popup
    // again.
    m_isPopupAllowed = true;
}

void ModeManager::hideFakeBuilding()
{
    if (!m_fakeBuilding)
        return;
    // The world gets ownership of the preview back along with the request to remove it.
    if (World* w = world())
        w->removeFakeBuilding(std::move(m_fakeBuilding));
    // Covers the case without a world, where nobody took the preview over.
    m_fakeBuilding.reset();
}

void ModeManager::addModeSelector()
{
    // One bar at a time: a second mode start replaces the bar rather than stacking another.
    removeModeSelector();
    View* layer = m_host.isoLayer();
    if (!layer)
        return;
    m_modeSelect = std::make_shared<ModeSelect>(m_host);
    m_modeSelect->addToGardenLayer(*layer);
}

void ModeManager::removeModeSelector()
{
    if (m_modeSelect)
        m_modeSelect->removeFromGardenLayer();
    m_modeSelect.reset();
}

void ModeManager::closeSellPopUp()
{
    // The popup can already have left the screen by itself; then it is just let go.
    if (m_sellPopUp && m_sellPopUp->isShown())
        m_sellPopUp->removeViewFromSuperview(false);
    m_sellPopUp.reset();
}

// ---- The preview --------------------------------------------------------------------------------

void ModeManager::createFakeBuildingWithStaticData(
    std::shared_ptr<DecorationVO> definition, std::shared_ptr<MuseumDecorationVO> record)
{
    World* w = world();
    if (!w || !definition || !record)
        return;
    // There is one preview at a time. The check above comes first, so a call with a missing part
    // leaves the present preview standing.
    hideFakeBuilding();
    const std::int32_t type = kindOf(definition.get()) == kKindPath ? kWorldTypePath : kWorldTypeBuilding;
    m_fakeBuilding = w->createFakeBuilding(definition, record, nullptr, type);
    // isBuildingPlaceable answers 0 for a free place. Outside the main app the preview keeps its
    // own colour.
    if (m_fakeBuilding && m_host.isMainApp())
        tint(w->isBuildingPlaceable(m_fakeBuilding.get()) == 0);
}

BuildingController* ModeManager::createRealBuilding(
    std::shared_ptr<DecorationVO> definition, std::shared_ptr<MuseumDecorationVO> record)
{
    World* w = world();
    const int kind = kindOf(definition.get());
    // Expansions do not become buildings here, and the caller gets null as it does for a missing
    // part. The present selection is then unchanged.
    if (!w || !definition || !record || kind == kKindExpansion)
        return nullptr;
    auto play = m_host.makeGamePlayController(kind == kKindWonder);
    const std::int32_t type = kind == kKindPath ? kWorldTypePath : kWorldTypeBuilding;
    // Noted now because play is empty once it has been moved into createBuilding.
    const bool withoutController = !play;
    BuildingController* building = w->createBuilding(definition, record, std::move(play), type);
    if (building && withoutController && building->getView()) {
        // No game-play controller to choose the art: the finished look.
        building->getView()->addState(0, definition);
        building->getView()->setState(0, false);
    }
    // The new building becomes the selection, but m_selectedBuildingIndex is not touched; a caller
    // that needs the index has to look it up, as updateUpgradedBuilding does.
    m_realBuilding = building;
    refreshViews();
    showHideSingleTooltipForBuildingController(building, true);
    return building;
}

std::shared_ptr<MuseumDecorationVO> ModeManager::recordAtScreenCentre() const
{
    auto record = std::make_shared<MuseumDecorationVO>();
    record->b_rotation = 0;
    World* w = world();
    float x = 0, z = 0;
    // The middle of the garden as drawn: on a phone the garden layer's points are not the
    // drawing's pixels, so its bounds would put the preview off the middle or off the ground.
    if (w && w->cellAtViewCentre(x, z)) {
        // The fractions are cut off, so a centre at 7.9 lands in cell 7.
        record->m_x = std::int32_t(x);
        record->m_z = std::int32_t(z);
    } else if (w && w->gridControllerManager()) {
        // No ground under the centre (the garden panned away): the grid's own centre instead.
        TRACE_LINE(kTraceInfo, "no ground tile under the garden's centre: the preview goes to the grid's centre");
        // A grid 11 cells wide gives cell 5. Without a grid the record simply keeps its initial
        // position.
        record->m_x = w->gridControllerManager()->width() / 2;
        record->m_z = w->gridControllerManager()->height() / 2;
    }
    return record;
}

std::shared_ptr<MuseumDecorationVO> ModeManager::copyRecordOf(const BuildingController* building) const
{
    // The preview gets a record of its own, so moving or flipping it does not write into the
    // placed piece, and a cancel can just drop it. Position and rotation are read from the
    // building itself, which must not be null.
    auto record = std::make_shared<MuseumDecorationVO>();
    if (auto original = recordOf(building)) {
        record->did = original->did;
        record->cur_stage = original->cur_stage;
    }
    record->m_x = building->gridX();
    record->m_z = building->gridZ();
    record->b_rotation = building->rotation();
    return record;
}

void ModeManager::handleTintOnFakeBuildingSetPlacementPopupButtons()
{
    World* w = world();
    if (!m_fakeBuilding || !w)
        return;
    checkSelection();
    m_fakeBuilding->getView()->setColor(kPlain[0], kPlain[1], kPlain[2], kPlain[3]);
    const int r = w->isBuildingPlaceable(m_fakeBuilding.get());
    // A result of 1 may still be fine when the one obstacle is the moved building's old place. A 2
    // x 2 building at (4, 4) dragged to (5, 4) overlaps itself and stays green. In create and
    // inventory mode the preview is a new piece, so the selected building blocks it like another
    // one would, and leaving the garden is refused in each mode.
    bool placeable = false;
    if (r == 0)
        placeable = true;
    else if (r == kOutsideGarden || !m_realBuilding)
        placeable = false;
    else
        // Only the building being moved is in the way.
        placeable = r == 1 && footprintOf(m_fakeBuilding.get()).overlaps(footprintOf(m_realBuilding))
            && m_currentMode != kModeCreate && m_currentMode != kModeInventory;
    tint(placeable);
    // The accept button follows the tint. It is set even while a drag has hidden the popover,
    // because m_visiblePopup keeps its value, so the button is right when the popover returns.
    if (m_visiblePopup == kPopupPlacement && placementPopover().acceptButton)
        placementPopover().acceptButton->setEnabled(placeable);
}

void ModeManager::showPlacementPopoverOverPreview()
{
    // Needs a preview, which the callers check. It is also called when the popover is already
    // open, to put it over the preview's new position.
    PlacementPopover& popover = placementPopover();
    popover.viewToAdd = m_host.isoLayer();
    popover.showPopoverinView(m_fakeBuilding->getView());
}

void ModeManager::adjustPlacementPopover()
{
    if (!m_fakeBuilding)
        return;
    PlacementPopover& popover = placementPopover();
    // A new building cannot be flipped from the popover at the start of create mode. The enabled
    // accept button is provisional, as the tint check at the end sets it to the real answer.
    if (m_currentMode == kModeCreate) {
        popover.acceptButton->setEnabled(true);
        popover.cancelButton->setEnabled(true);
        popover.flipButton->setEnabled(false);
    } else {
        popover.flipButton->setEnabled(true);
    }
    showPlacementPopoverOverPreview();
    // Must be set before the tint check below, which leaves the accept button alone unless the
    // placement popover is the visible one.
    m_visiblePopup = kPopupPlacement;
    // Keeps taps on other buildings from opening the edit popup while a placement is undecided.
    m_isPopupAllowed = false;
    handleTintOnFakeBuildingSetPlacementPopupButtons();
}

// ---- Mode starts ---------------------------------------------------------------------------------

void ModeManager::createModeInitiate(const Notification& notification)
{
    m_host.playSound(sounds::kBuySell);
    auto definition = objectOf(notification);
    if (!definition)
        TRACE_LINE(kTraceWarn, "createModeInitiated without a building: no preview");
    // Outside the main app there are no modes, bar or popover, just the preview.
    if (!m_host.isMainApp()) {
        if (definition)
            createFakeBuildingWithStaticData(definition, recordAtScreenCentre());
        return;
    }
    // The mode has to be set before adjustPlacementPopover, which chooses the buttons by it.
    setCurrentMode(kModeCreate);
    if (!m_host.isTutorialMode())
        addModeSelector();
    if (definition)
        createFakeBuildingWithStaticData(definition, recordAtScreenCentre());
    refreshViews();
    adjustPlacementPopover();
    if (m_host.isTutorialMode() && definition && definition->name && *definition->name == names::kTutorialBuilding)
        postTutorialStep(22, 0);
}

void ModeManager::inventoryModeInitiate(const Notification& notification)
{
    auto definition = objectOf(notification);
    if (!definition)
        TRACE_LINE(kTraceWarn, "inventoryModeInitiated without a building: no preview");
    setCurrentMode(kModeInventory);
    addModeSelector();
    if (definition) {
        auto record = recordAtScreenCentre();
        // The stage may come as text or as a number: "2" and 2 both give 2, and a missing one
        // gives 0.
        const Value& stage = notification.userInfo.isNull() ? Value() : notification.userInfo[kCurStageKey];
        record->cur_stage = stage.isString() ? std::atoi(stage.asString().c_str())
                                             : (stage.isNullish() ? 0 : std::int32_t(stage.asInt()));
        createFakeBuildingWithStaticData(definition, record);
    }
    adjustPlacementPopover();
}

void ModeManager::editModeInitiate(const Notification&)
{
    setCurrentMode(kModeEdit);
    // With -1 a tap in this mode opens nothing and a pan counts as a pan of the garden, until a
    // building is selected.
    m_selectedBuildingIndex = -1;
    addModeSelector();
}

void ModeManager::onResetMode(const Notification&)
{
    m_host.hideStatusPopover();
    // A reset closes the status popover for good: a later pan or pinch end must not bring it back.
    m_isStatusPopupVisible = false;
    // Going back to normal mode also refreshes the quests and takes the upgrade tooltips away, so
    // the calls below need not do it.
    setCurrentMode(kModeNormal);
    hideFakeBuilding();
    // The selected building is touched next, so a pointer the world no longer knows has to be
    // cleared first.
    checkSelection();
    if (m_realBuilding)
        m_realBuilding->getView()->setVisible(true);
    hideEditPlacementTooltips();
    closeSellPopUp();
    if (m_isConstructionPopupVisible) {
        m_host.hideConstructionPopover();
        m_isConstructionPopupVisible = false;
    }
    // The bar removes itself when it posted the reset; any other reset takes it off too.
    removeModeSelector();
}

void ModeManager::resetForNeighborVisiting()
{
    // Sent as a notification so that other listeners reset as well. It reaches this object only if
    // it is listening, which is why the mode is set again directly below.
    m_host.notifications().post(names::kResetModes, this);
    setCurrentMode(kModeNormal);
    // Both name a building of the garden being left and would mean nothing in the neighbour's
    // list.
    m_realBuilding = nullptr;
    m_selectedBuildingIndex = -1;
    m_fakeBuilding.reset();
    if (m_isStatusPopupVisible) {
        m_host.hideStatusPopover();
        m_isStatusPopupVisible = false;
    }
}

// ---- Taps ----------------------------------------------------------------------------------------

void ModeManager::showConstructionOfSelection()
{
    // Needs a selection. Without a game-play controller the remaining time is given as 0, and
    // without a definition the build time is too.
    auto definition = definitionOf(m_realBuilding);
    IEditGamePlay* play = gamePlayOf(m_realBuilding);
    m_host.showConstructionPopover(m_realBuilding->getView(), m_host.isoLayer(),
        definition ? intOf(definition->build_time) : 0, play ? int(play->timeRemain()) : 0);
}

void ModeManager::showStatusOfSelection()
{
    auto definition = definitionOf(m_realBuilding);
    m_host.showStatusPopover(m_realBuilding->getView(), m_host.isoLayer(), 0,
        definition ? intOf(definition->reputation) : 0, definition ? intOf(definition->is_upgradable) : 0);
}

void ModeManager::adjustStatusPopupForWonderinPositionX(float, float)
{
    if (!m_realBuilding)
        return;
    auto definition = definitionOf(m_realBuilding);
    IEditGamePlay* play = gamePlayOf(m_realBuilding);
    // A finished wonder gets the ordinary status popover; one under construction shows how many
    // friends it needs.
    if (!play || play->activeState() != IEditGamePlay::kUnderConstruction) {
        showStatusOfSelection();
    } else {
        const Value& stages = definition ? definition->wonder_stages : Value();
        // The number is taken from the first stage and may be text or a number. A missing list or
        // entry gives 0.
        const Value& required = stages.isArray() ? stages.at(0)["req_friends"] : Value();
        const int requiredFriends = required.isString() ? std::atoi(required.asString().c_str())
                                                        : (required.isNullish() ? 0 : int(required.asInt()));
        m_host.showWonderStatusPopover(m_realBuilding->getView(), m_host.isoLayer(), m_host.neighbourCount() - 1,
            requiredFriends, definition ? intOf(definition->reputation) : 0);
    }
    // Remembered so that the end of a pan or pinch opens the popover again.
    m_isStatusPopupVisible = true;
}

void ModeManager::showEditPopoverOverSelection()
{
    EditModePopUp& popup = editModePopUp();
    popup.viewToAdd = m_host.isoLayer();
    popup.showPopoverinView(m_realBuilding->getView());
    m_visiblePopup = kPopupEdit;
}

// In normal mode a tap selects the building and tells about it; in edit and inventory mode it
// opens the edit popup with the buttons that suit the building. Create mode ignores taps on
// buildings.
void ModeManager::singleTapHandler(const Notification& notification)
{
    m_host.playSound(kSoundTabFlip2);
    checkSelection();
    const Value& indexValue
        = notification.userInfo.isNull() ? Value() : notification.userInfo[GardenGestures::kBuildIndexKey];
    // A tap without an index becomes -1, which buildingAt refuses.
    const int index = indexValue.isNullish() ? -1 : int(indexValue.asInt());
    if (m_currentMode == kModeNormal) {
        // A tap that names no listed building changes nothing.
        BuildingController* building = buildingAt(index, "singleTap");
        if (!building)
            return;
        // Closed before the selection moves, as these popovers stand over the building selected
        // until now.
        m_host.hideConstructionPopover();
        m_isConstructionPopupVisible = false;
        m_host.hideStatusPopover();
        m_selectedBuildingIndex = index;
        m_realBuilding = building;
        auto definition = definitionOf(building);
        const int kind = kindOf(definition.get());
        if (kind == kKindPath)
            return;
        if (kind == kKindWonder) {
            adjustStatusPopupForWonderinPositionX(0, 0);
            return;
        }
        IEditGamePlay* play = gamePlayOf(building);
        const bool underConstruction = play && play->activeState() == IEditGamePlay::kUnderConstruction;
        const bool tapToFinish = play && play->isTapToFinishVisible();
        // The cases are tried in order: still building, ready to be finished by a tap, the time
        // machine, and last the plain status. A building that is under construction and also shows
        // its finish popup belongs to the second case, not the first.
        if (underConstruction && !tapToFinish) {
            // A crystal building gets the upgrade popup in place of the construction popover while
            // the time crystal chapters are on.
            if (m_host.timeCrystalChaptersEnabled() && definition && definition->m_isCrystalBuilding) {
                m_host.showUpgradeBuildingPopUp(recordOf(building), definition);
            } else {
                showConstructionOfSelection();
                m_isConstructionPopupVisible = true;
                m_isStatusPopupVisible = false;
            }
        } else if (tapToFinish) {
            // The building already has its finish popup over it, so no popover is added. Clearing
            // the flag keeps the end of a pan from opening the status popover there.
            m_isStatusPopupVisible = false;
        } else if (definition && definition->name && *definition->name == kTimeMachine) {
            if (m_host.isTutorialMode())
                postTutorialStep(5, 1);
            if (View* layer = m_host.isoLayer())
                m_host.addOverlayView(layer->frame(), *layer, kSceneSelectOverlayTag);
            // The delayed call may come after this object is gone. The closure holds the token
            // weakly and checks it before it touches the host through this.
            std::weak_ptr<int> alive = m_alive;
            m_host.runLoop().performAfterDelay(kSceneSelectDelay, [this, alive] {
                if (!alive.expired())
                    m_host.startSelectPanel();
            });
        } else {
            showStatusOfSelection();
            m_isStatusPopupVisible = true;
        }
        return;
    }
    // While a placement is undecided the popup is not allowed, so the tap must not change the
    // selection under the preview.
    if ((m_currentMode != kModeEdit && m_currentMode != kModeInventory) || !m_isPopupAllowed)
        return;
    if (m_selectedBuildingIndex == -1)
        return;
    BuildingController* building = buildingAt(index, "singleTap");
    if (!building)
        return;
    m_selectedBuildingIndex = index;
    m_realBuilding = building;
    EditModePopUp& popup = editModePopUp();
    popup.viewToAdd = m_host.isoLayer();
    auto definition = definitionOf(building);
    const int kind = kindOf(definition.get());
    // The arguments go to the flip, sell, cancel and upgrade buttons in that order; the store
    // choice sits on the popup's cancelButton.
    auto enable = [&popup](bool flip, bool sell, bool store, bool upgrade) {
        popup.flipButton->setEnabled(flip);
        popup.sellButton->setEnabled(sell);
        popup.cancelButton->setEnabled(store);
        popup.m_upgradeButton->setEnabled(upgrade);
    };
    // A wonder can be flipped and stored but not sold. In the tutorial its buttons stay as they
    // were last set.
    if (kind == kKindWonder) {
        if (!m_host.isTutorialMode()) {
            popup.flipButton->setEnabled(true);
            popup.cancelButton->setEnabled(true);
            popup.sellButton->setEnabled(false);
        }
        showEditPopoverOverSelection();
        return;
    }
    IEditGamePlay* play = gamePlayOf(building);
    // No edit popup over a finish popup. The selection has already moved to this building, so a
    // drag can still pick it up.
    if (play && play->isTapToFinishVisible())
        return;
    if (!play || play->activeState() != IEditGamePlay::kUnderConstruction) {
        // The time machine can be neither sold nor stored, and a path has no use for a flip.
        if (definition && definition->name && *definition->name == kTimeMachine)
            enable(true, false, false, true);
        else if (kind == kKindPath)
            enable(false, true, true, true);
        else
            enable(true, true, true, true);
    } else {
        // Under construction everything starts disabled. Outside the tutorial artifacts and
        // buildings get flip and sell back, while storing and upgrading stay off.
        enable(false, false, false, false);
        if (!m_host.isTutorialMode()
            && (kind == wireNumber(DecorationKind::Artifact) || kind == wireNumber(DecorationKind::Building))) {
            popup.flipButton->setEnabled(true);
            popup.sellButton->setEnabled(true);
        }
    }
    showEditPopoverOverSelection();
}

void ModeManager::tapOnViewHandler(const Notification&)
{
    // The edit and placement popups are not closed by such a tap. Clearing both flags means that
    // the end of a later pan has nothing to bring back.
    if (m_isConstructionPopupVisible)
        m_host.hideConstructionPopover();
    if (m_isStatusPopupVisible)
        m_host.hideStatusPopover();
    m_isConstructionPopupVisible = false;
    m_isStatusPopupVisible = false;
}

// ---- Pans ----------------------------------------------------------------------------------------

void ModeManager::forEachBuildingGamePlay(const std::function<void(BuildingController&, IEditGamePlay&)>& visit)
{
    World* w = world();
    if (!w)
        return;
    // The visitor runs while the world's list is being walked, so it must not add or remove
    // buildings. Wonders are passed over, as are buildings without an edit game-play controller.
    for (const auto& building : w->buildingControllers()) {
        if (kindOf(definitionOf(building.get()).get()) == kKindWonder)
            continue;
        if (IEditGamePlay* play = gamePlayOf(building.get()))
            visit(*building, *play);
    }
}

void ModeManager::hideTapToFinishAndTooltips()
{
    forEachBuildingGamePlay([](BuildingController&, IEditGamePlay& play) {
        if (play.isTapToFinishVisible())
            play.hideTapToFinishPopUp();
        if (play.hasTimeCrystalToolTip())
            play.hideTimeCrystalToolTip();
    });
}

void ModeManager::showTapToFinishAndTooltips()
{
    // Asks the same questions as hideTapToFinishAndTooltips, so what comes back is decided by each
    // building's state at the end of the pan and not by a list kept from its start.
    forEachBuildingGamePlay([this](BuildingController& building, IEditGamePlay& play) {
        if (play.isTapToFinishVisible())
            play.showTapToFinishPopUpinView(building.getView());
        if (play.hasTimeCrystalToolTip())
            play.showTimeCrystalToolTip(building.getView(), m_host.isoLayer());
    });
}

void ModeManager::panStartedHandler(const Notification& notification)
{
    checkSelection();
    const Value& indexValue
        = notification.userInfo.isNull() ? Value() : notification.userInfo[GardenGestures::kBuildIndexKey];
    // A pan without an index is treated as one that did not start on the selected building.
    const int index = indexValue.isNullish() ? kPanOffSelection : int(indexValue.asInt());
    // This is a pan of the garden. The popups are taken off the screen, but m_visiblePopup and the
    // two flags keep their values, and panEndHandler uses them to show the popups again at their
    // new places.
    if (m_selectedBuildingIndex == -1 || index == kPanOffSelection) {
        if (m_visiblePopup == kPopupPlacement)
            placementPopover().hidePopUp();
        else if (m_visiblePopup == kPopupEdit)
            editModePopUp().hidePopUp();
        hideTapToFinishAndTooltips();
        if (m_isConstructionPopupVisible)
            m_host.hideConstructionPopover();
        if (m_isStatusPopupVisible)
            m_host.hideStatusPopover();
        return;
    }
    if (m_currentMode == kModeNormal)
        return;
    BuildingController* building = buildingAt(m_selectedBuildingIndex, "panStarted");
    if (!building)
        return;
    m_realBuilding = building;
    // The drag moves a copy that starts on the building's own cells. It is not made when the
    // building's static data is no DecorationVO, hence the check that follows.
    createFakeBuildingWithStaticData(definitionOf(building), copyRecordOf(building));
    if (!m_fakeBuilding)
        return;
    if (m_visiblePopup == kPopupEdit)
        editModePopUp().hidePopUp();
    // The preview starts on top of the building it was copied from, so that one is left out; a
    // collision with a different building turns the preview red and blocks accepting.
    bool overlapsOther = false;
    for (BuildingController* other : world()->listCollidedBuildings(m_fakeBuilding.get()))
        overlapsOther = overlapsOther || other != m_realBuilding;
    PlacementPopover& popover = placementPopover();
    popover.acceptButton->setEnabled(true);
    popover.flipButton->setEnabled(true);
    m_fakeBuilding->getView()->setColor(kPlain[0], kPlain[1], kPlain[2], kPlain[3]);
    tint(!overlapsOther);
    if (overlapsOther)
        popover.acceptButton->setEnabled(false);
    if (kindOf(definitionOf(building).get()) == kKindPath)
        popover.flipButton->setEnabled(false);
    showPlacementPopoverOverPreview();
    // From here the drag is an undecided placement: the popover counts as open even while
    // panOnHandler hides it, and taps on other buildings are ignored.
    m_visiblePopup = kPopupPlacement;
    m_isPopupAllowed = false;
}

void ModeManager::panOnHandler(const Notification& notification)
{
    if (!m_host.isBuildingDragged() || m_currentMode == kModeNormal || !m_fakeBuilding)
        return;
    // The popup would cover the building under the finger. Its state stays, so panEndHandler can
    // show it again where the drag stops.
    if (m_selectedBuildingIndex != -1) {
        if (m_visiblePopup == kPopupPlacement)
            placementPopover().hidePopUp();
        else if (m_visiblePopup == kPopupEdit)
            editModePopUp().hidePopUp();
    }
    const Value& position
        = notification.userInfo.isNull() ? Value() : notification.userInfo[GardenGestures::kPositionKey];
    float worldX = 0, worldZ = 0;
    if (position.isNullish()
        || !m_host.getGridAtX(float(position["x"].asDouble()), float(position["y"].asDouble()), worldX, worldZ)) {
        TRACE_LINE(kTraceInfo, "panOn: no ground tile under the finger, the preview stays");
        return;
    }
    // Cutting both the point and the resulting cell to whole numbers makes the preview jump from
    // cell to cell and not slide between them.
    const Vector2 cell = world()->translateToGridwithX(float(int(worldX)), float(int(worldZ)));
    world()->moveFakeBuilding(m_fakeBuilding.get(), float(int(cell.x)), float(int(cell.y)));
    refreshViews();
    // Checked anew at each step, so the colour and the accept button belong to the cell where the
    // finger lifts.
    handleTintOnFakeBuildingSetPlacementPopupButtons();
}

void ModeManager::panEndHandler(const Notification&)
{
    checkSelection();
    // Tells the two kinds of pan apart: true when a building was moved, false when the garden was.
    // The finish popups and tooltips come back after the second kind.
    const bool dragged = m_host.isBuildingDragged();
    if (!dragged)
        showTapToFinishAndTooltips();
    if (m_currentMode == kModeNormal) {
        if (dragged || !m_realBuilding)
            return;
        // The popovers are opened again because the garden has moved under them and the selected
        // building now has another place on the screen.
        if (m_isConstructionPopupVisible)
            showConstructionOfSelection();
        if (m_isStatusPopupVisible) {
            if (kindOf(definitionOf(m_realBuilding).get()) == kKindWonder)
                adjustStatusPopupForWonderinPositionX(0, 0);
            else
                showStatusOfSelection();
        }
        return;
    }
    if (m_visiblePopup == kPopupPlacement && m_fakeBuilding) {
        // A path stays without a flip after its drag too.
        if (kindOf(definitionOf(m_fakeBuilding.get()).get()) == kKindPath)
            placementPopover().flipButton->setEnabled(false);
        showPlacementPopoverOverPreview();
        if (dragged)
            m_isPopupAllowed = false;
    } else if (!dragged && m_visiblePopup == kPopupEdit && m_realBuilding) {
        showEditPopoverOverSelection();
    }
}

void ModeManager::handlePopupsForPinch(const Notification& notification)
{
    checkSelection();
    const Value& scaleValue
        = notification.userInfo.isNull() ? Value() : notification.userInfo[GardenGestures::kScaleKey];
    // A missing scale or -1 means that the pinch is still going on; another value, such as 1.5,
    // marks its end. The popups are hidden during the first and shown again at the second.
    const bool running = scaleValue.isNullish() || scaleValue.asDouble() == -1;
    auto tapToFinishShown = [this] {
        // Works without a selection too: both helpers accept null, and the answer is then false.
        IEditGamePlay* play = gamePlayOf(m_realBuilding);
        return kindOf(definitionOf(m_realBuilding).get()) != kKindWonder && play && play->isTapToFinishVisible();
    };
    if (m_visiblePopup == kPopupPlacement && m_currentMode != kModeNormal) {
        if (running)
            placementPopover().hidePopUp();
        else if (m_fakeBuilding)
            showPlacementPopoverOverPreview();
    } else if (m_visiblePopup == kPopupEdit && m_currentMode != kModeNormal) {
        if (running) {
            editModePopUp().hidePopUp();
        } else if (m_realBuilding) {
            if (tapToFinishShown())
                return;
            showEditPopoverOverSelection();
        }
    } else if (m_currentMode == kModeNormal) {
        // The flag is not cleared while the popover is hidden, as the end of the pinch needs it to
        // know that the popover was open.
        if (running && m_isStatusPopupVisible) {
            m_host.hideStatusPopover();
        } else if (!running && m_realBuilding && m_isStatusPopupVisible) {
            if (tapToFinishShown())
                return;
            if (kindOf(definitionOf(m_realBuilding).get()) == kKindWonder)
                adjustStatusPopupForWonderinPositionX(0, 0);
            else
                showStatusOfSelection();
        }
    }
    // Upgrade tooltips exist in edit mode alone. They are removed while the pinch runs and set
    // anew when it ends.
    if (m_currentMode == kModeEdit && world())
        for (const auto& building : world()->buildingControllers())
            showHideSingleTooltipForBuildingController(building.get(), !running);
}

// ---- Flips, cancel, asset arrival ----------------------------------------------------------------

void ModeManager::placeFlipHandler(const Notification&)
{
    if (!m_fakeBuilding) {
        TRACE_LINE(kTraceWarn, "placeFlip without a preview");
        return;
    }
    world()->flipBuilding(m_fakeBuilding.get());
    PlacementPopover& popover = placementPopover();
    // Enabled for the moment; the tint check at the end turns accept off again if the flipped
    // footprint does not fit.
    popover.acceptButton->setEnabled(true);
    popover.flipButton->setEnabled(true);
    m_host.playSound(sounds::kTabFlip1);
    refreshViews();
    showPlacementPopoverOverPreview();
    handleTintOnFakeBuildingSetPlacementPopupButtons();
}

void ModeManager::editFlipHandler(const Notification&)
{
    m_host.playSound(sounds::kTabFlip1);
    checkSelection();
    // A flip from the edit popup turns a copy at the same place, so the placed building keeps its
    // rotation while the choice is open. A preview that already exists is flipped further.
    if (!m_fakeBuilding) {
        if (!m_realBuilding) {
            TRACE_LINE(kTraceWarn, "editFlip without a selected building");
            return;
        }
        createFakeBuildingWithStaticData(definitionOf(m_realBuilding), copyRecordOf(m_realBuilding));
        if (!m_fakeBuilding)
            return;
    }
    world()->flipBuilding(m_fakeBuilding.get());
    refreshViews();
    editModePopUp().hidePopUp();
    // The edit popup gives way to the placement popover. m_visiblePopup must say so before the
    // tint check, or the accept button would not be updated.
    m_visiblePopup = kPopupNone;
    PlacementPopover& popover = placementPopover();
    popover.acceptButton->setEnabled(true);
    popover.flipButton->setEnabled(true);
    showPlacementPopoverOverPreview();
    m_visiblePopup = kPopupPlacement;
    handleTintOnFakeBuildingSetPlacementPopupButtons();
    m_isPopupAllowed = false;
}

void ModeManager::placeCancelHandler(const Notification&)
{
    m_host.playSound(sounds::kClosePopup);
    checkSelection();
    // Cancelling a new building drops the preview and leads to edit mode, not back to normal mode.
    if (m_currentMode == kModeCreate) {
        hideFakeBuilding();
        setCurrentMode(kModeEdit);
        m_isPopupAllowed = true;
        if (m_host.isTutorialMode() && m_host.primaryAnubisStamped()) {
            m_host.setSecondAnubisHandled(true);
            // The tutorial goes on at step 24 when the first one is ready and at step 23
            // otherwise.
            postTutorialStep(m_host.primaryAnubisReady() ? 24 : 23, 1);
        }
    } else if (m_currentMode == kModeEdit || m_currentMode == kModeInventory) {
        // The preview goes and the placed building is made visible again. Its record was not
        // changed by the drag, so there is no position to restore.
        hideFakeBuilding();
        if (m_realBuilding)
            m_realBuilding->getView()->setVisible(true);
        m_isPopupAllowed = true;
        // The next pan moves the garden and not the building whose move was just cancelled.
        m_selectedBuildingIndex = -1;
    }
    placementPopover().hidePopUp();
    m_visiblePopup = kPopupNone;
}

void ModeManager::adjustPopUpAfterAssetLoading(const Notification&)
{
    // The popover is placed over the preview's view, so it is placed again when new art has
    // arrived. The notification is not checked for whose art it was.
    if (m_fakeBuilding)
        showPlacementPopoverOverPreview();
}

void ModeManager::showSellPopUp(const Notification&)
{
    checkSelection();
    BuildingController* building = buildingAt(m_selectedBuildingIndex, "showSellPopUp");
    View* layer = m_host.isoLayer();
    if (!building || !layer)
        return;
    editModePopUp().hidePopUp();
    closeSellPopUp();
    auto popup = std::make_shared<SellPopUp>(m_host, definitionOf(building));
    // The popup keeps the index as it is now, so a later change of the selection does not alter
    // which list entry it names.
    popup->sellItemIndex = m_selectedBuildingIndex;
    popup->addViewTo(*layer, false);
    popup->loadImage();
    popup->setBuildingNameText();
    const Size screen = m_host.layoutScreenSize();
    const Rect frame = popup->view()->frame();
    // Centres the popup using its own size: 300 x 200 on a 480 x 320 screen starts at (90, 60).
    popup->view()->setFrame({ screen.width / 2 - frame.size.width / 2, screen.height / 2 - frame.size.height / 2,
        frame.size.width, frame.size.height });
    m_sellPopUp = std::move(popup);
}

// ---- Upgrades --------------------------------------------------------------------------------------

void ModeManager::updateUpgradedBuilding()
{
    checkSelection();
    World* w = world();
    if (!m_realBuilding || !w)
        return;
    // Taken off while the old building still exists; createRealBuilding gives the new one its own.
    showHideSingleTooltipForBuildingController(m_realBuilding, false);
    // Holding both here keeps them alive after the old building is destroyed, and the new one is
    // made from the same definition and record.
    auto definition = definitionOf(m_realBuilding);
    auto record = recordOf(m_realBuilding);
    // The selection moves to the rebuilt building, so the removal is not a loss of selection.
    BuildingController* old = m_realBuilding;
    m_realBuilding = nullptr;
    // The world hands the old building back, and it is destroyed at once, before the new one is
    // created in the same place.
    w->removeBuilding(old).reset();
    BuildingController* rebuilt = createRealBuilding(definition, record);
    // The world appends the new building: the selection follows it, so the next drag moves it.
    m_selectedBuildingIndex = -1;
    const auto& list = w->buildingControllers();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == rebuilt)
            m_selectedBuildingIndex = int(i);
}

void ModeManager::updateTCBuildingConstruction()
{
    checkSelection();
    // Null without a selection as well, so this one check covers both cases.
    IEditGamePlay* play = gamePlayOf(m_realBuilding);
    if (!play)
        return;
    play->setStateOfBuilding(1);
    if (play->hasTimeCrystalToolTip())
        play->hideTimeCrystalToolTip();
}

// ---- The confirmation side (placement confirmation work fills these in) ------------------------------

void ModeManager::placeOKHandler(const Notification&) { }

void ModeManager::sellBuilding(const Notification&) { }

void ModeManager::moveToInventory(const Notification&) { }

void ModeManager::showWonderCompletePopup(const Notification&) { }

void ModeManager::museumInstantFinish(const Notification&) { }

} // namespace tessaly
