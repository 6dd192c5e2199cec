/*
 * Gives construction controllers their access to the running game, forwarding to the edit host,
 * the screen's view manager and the mode manager. The controllers can outlive the game, so calls
 * that would reach it test a detached flag first and then answer with a neutral value or do
 * nothing. The object also owns two maps of popups keyed by building, one for upgrade markers and
 * one for crystal tooltips. Entries are made on the first show and removed on hide or detach, and
 * a building must be hidden before it is destroyed because the keys are bare pointers.
 */
#include "app/links/GardenConstructionHost.h"

#include "app/IMainScreen.h"
#include "app/links/GardenBars.h"
#include "garden/hud/BuildingUpgradeTooltip.h"
#include "garden/hud/MaterialManager.h"
#include "garden/world/EditModePopUp.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/ModeManager.h"
#include "garden/world/PlacementPopover.h"
#include "isoEngine/building/BuildingView.h"
#include "quests/TutorialManager.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "store/TimeCrystalToolTip.h"

namespace tessaly {

GardenConstructionHost::GardenConstructionHost(IMainScreen& screen, IGardenEditHost& editHost)
    : m_screen(screen)
    , m_editHost(editHost)
{
}

View* GardenConstructionHost::isoLayer()
{
    if (m_detached)
        return nullptr;
    return m_editHost.isoLayer();
}

// Every way of having no answer (detached, no view manager, no friend model) reads as
// kSwitchingGarden, so callers have one case to handle.
int GardenConstructionHost::gardenOwnership() const
{
    if (m_detached)
        return kSwitchingGarden;
    // The game the garden is drawn for: the server session its view manager is joined to.
    auto views = m_screen.viewManager();
    if (!views)
        return kSwitchingGarden;
    ServerSession& session = views->server();
    // The lambda is the lookup, run when the kept model does not belong to this session. The
    // member is mutable so that this const question can store the result.
    auto friends = m_friends.in(session, [&session] { return FriendModel::of(session); });
    // No session holds a game: nothing is being built here.
    return friends ? friends->gardenOwnershipState() : kSwitchingGarden;
}

bool GardenConstructionHost::timeCrystalChaptersEnabled() const
{
    if (m_detached)
        return false;
    return m_editHost.timeCrystalChaptersEnabled();
}

bool GardenConstructionHost::isUpgradeBuildingEnabled() const
{
    if (m_detached)
        return false;
    return m_editHost.isUpgradeBuildingEnabled();
}

std::string GardenConstructionHost::languageFolder() const
{
    // Reads a program setting and touches neither the screen nor the edit host, so it needs no
    // detached test.
    return ProgramSettings::languageFolder();
}

void GardenConstructionHost::playSound(const std::string& key)
{
    if (m_detached)
        return;
    m_editHost.playSound(key);
}

void GardenConstructionHost::queueAward(int x, int z, const std::string& text, int effect, int icon)
{
    if (m_detached)
        return;
    // Queued with no delay; x and z become the two coordinates of the point, so x 3 and z 7 give {
    // 3.0, 7.0 }.
    if (auto manager = m_screen.viewManager())
        manager->addToAwardEffectQueueWithTimeDelay(0, Point { double(x), double(z) }, text, effect, icon, true);
}

void GardenConstructionHost::updateReputationGain()
{
    if (m_detached)
        return;
    GardenBars::updateReputationGainWithAddedValue();
}

void GardenConstructionHost::bringHUDsToFront()
{
    if (m_detached)
        return;
    m_editHost.bringHUDsToFront();
}

void GardenConstructionHost::applyGameFont(View& view)
{
    if (m_detached)
        return;
    m_editHost.applyGameFont(view);
}

void GardenConstructionHost::hideEditPopoverOver(const BuildingController* building)
{
    if (m_detached)
        return;
    // There is one edit popover for the whole garden. It is closed only if it is up and belongs to
    // this building; otherwise a change to one building would close the popover the player has
    // open over another.
    ModeManager* modes = m_screen.modeManager();
    if (modes && modes->visiblePopup() == IModeManager::kPopupEdit && modes->realBuilding() == building)
        modes->editModePopUp().hidePopUp();
}

void GardenConstructionHost::showTimeCrystalToolTip(BuildingView* view)
{
    BuildingController* building = view ? view->owner() : nullptr;
    View* layer = isoLayer();
    if (m_detached || !building || !layer)
        return;
    // The index makes an empty slot on the first show, filled just below; later shows reuse the
    // same tooltip.
    auto& tip = m_crystalTips[building];
    // The callback keeps the bare building pointer, so the tooltip must not outlast the building:
    // hideTimeCrystalToolTip has to run before the building goes.
    if (!tip) {
        // The building's records are read at the tap: an upgrade may have replaced them since.
        tip = std::make_shared<TimeCrystalToolTip>([building] {
            MaterialManager::sharedInstance()->showUpgradeBuildingPopUp(
                ModeManager::recordOf(building), ModeManager::definitionOf(building));
        });
    }
    // A tooltip that is already up is taken down first, then shown afresh at the view.
    tip->hidePopUp();
    tip->showPopoverinView(*view, *layer);
}

// A null view gives a null key. The show method never stores one, so the search fails and nothing
// happens.
void GardenConstructionHost::hideTimeCrystalToolTip(BuildingView* view)
{
    BuildingController* building = view ? view->owner() : nullptr;
    auto found = m_crystalTips.find(building);
    if (found == m_crystalTips.end())
        return;
    // The building may be leaving the world: its tooltip goes with this hiding.
    auto tip = std::move(found->second);
    // The entry leaves the map before the popup is hidden, while the local pointer keeps the
    // tooltip alive. If hiding leads back here, the building is no longer found.
    m_crystalTips.erase(found);
    tip->hidePopUp();
}

// The pointer is borrowed: it is good until the building's tooltip is hidden or the host is
// detached.
TimeCrystalToolTip* GardenConstructionHost::crystalTipOver(const BuildingController* building) const
{
    auto found = m_crystalTips.find(building);
    return found == m_crystalTips.end() ? nullptr : found->second.get();
}

void GardenConstructionHost::showUpgradeTooltip(BuildingView* view)
{
    BuildingController* building = view ? view->owner() : nullptr;
    if (m_detached || !building)
        return;
    // One marker per building, made on the first show and reused until it is hidden. No garden
    // layer is needed here, as the marker is given only the building's view.
    auto& marker = m_upgradeMarkers[building];
    if (!marker)
        marker = std::make_shared<BuildingUpgradeTooltip>(m_screen.sharedModeManager());
    marker->showPopoverinView(view);
}

void GardenConstructionHost::hideUpgradeTooltip(BuildingView* view)
{
    BuildingController* building = view ? view->owner() : nullptr;
    auto found = m_upgradeMarkers.find(building);
    if (found == m_upgradeMarkers.end())
        return;
    // The building may be leaving the world: its marker goes with this hiding.
    auto marker = std::move(found->second);
    // Same order as for the crystal tooltip: out of the map first, then hidden through the local
    // pointer.
    m_upgradeMarkers.erase(found);
    marker->hidePopUp();
}

BuildingUpgradeTooltip* GardenConstructionHost::upgradeMarkerOver(const BuildingController* building) const
{
    auto found = m_upgradeMarkers.find(building);
    return found == m_upgradeMarkers.end() ? nullptr : found->second.get();
}

void GardenConstructionHost::detach()
{
    // The flag is set before any popup is hidden, so calls that hiding sets off already find the
    // host closed. The show methods return early from now on, so the maps stay empty and a second
    // call does no harm.
    m_detached = true;
    for (auto& [building, marker] : m_upgradeMarkers)
        marker->hidePopUp();
    m_upgradeMarkers.clear();
    for (auto& [building, tip] : m_crystalTips)
        tip->hidePopUp();
    m_crystalTips.clear();
}

void GardenConstructionHost::openPopup(const std::string& className, const Value& data)
{
    if (m_detached)
        return;
    if (auto manager = m_screen.viewManager())
        manager->showPopup(className, manager->popupLayer().get(), data);
}

bool GardenConstructionHost::isTutorialMode() const
{
    // The flag is tested first, so the edit host is not touched after detaching.
    return !m_detached && m_editHost.isTutorialMode();
}

void GardenConstructionHost::showBottomHud()
{
    if (!m_detached)
        m_editHost.showBottomHud();
}

void GardenConstructionHost::tutorialBuildingDue(View& tapToFinishView)
{
    // The layer is already null when the host is detached. The tutorial is taken only if it
    // exists; it is not created for this call.
    View* layer = isoLayer();
    auto tutorial = TutorialManager::existingInstance();
    if (m_detached || !layer || !tutorial)
        return;
    // The placement popover counts only while it is up (the second statue being placed).
    ModeManager* modes = m_screen.modeManager();
    // Stays null unless the placement popover is the visible popup, and the tutorial is given that
    // null as it is.
    View* placement = nullptr;
    if (modes && modes->visiblePopup() == IModeManager::kPopupPlacement)
        placement = modes->placementPopover().view().get();
    tutorial->tutorialBuildingDue(*layer, tapToFinishView, placement);
}

} // namespace tessaly
