#include "garden/hud/BuildingUpgradeTooltip.h"

#include "garden/world/EditModePopUp.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/ModeManager.h"
#include "garden/world/PlacementPopover.h"
#include "isoEngine/IModeManager.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/Logger/TraceLog.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/LayoutRoot.h"
#include "ui/Button.h"
#include "ui/LayoutLoader.h"
#include "ui/View.h"

namespace tessaly {

BuildingUpgradeTooltip::BuildingUpgradeTooltip(std::weak_ptr<ModeManager> modes)
    : m_modes(std::move(modes))
{
    outlet("m_buttonShowUpgrade", m_buttonShowUpgrade);
    action("showUpgradePopup:", [this](Control&) { showUpgradePopup(); });
}

BuildingUpgradeTooltip::~BuildingUpgradeTooltip()
{
    *m_alive = false;
    releaseDecorationData();
    stopAni();
}

void BuildingUpgradeTooltip::releaseDecorationData()
{
    m_decoration.reset();
    m_museumDecoration.reset();
}

void BuildingUpgradeTooltip::showPopoverinView(BuildingView* buildingView)
{
    hidePopUp();
    auto modes = m_modes.lock();
    BuildingController* building = buildingView ? buildingView->owner() : nullptr;
    if (!building || !modes)
        return;
    if (!isViewLoaded()) {
        auto loadedRoot = loadLayoutRoot(kLayoutName, *this);
        if (!loadedRoot) {
            return;
        }
        if (!isViewLoaded())
            setView(loadedRoot);
    }
    m_building = building;
    m_decoration = ModeManager::definitionOf(building);
    m_museumDecoration = ModeManager::recordOf(building);
    auto marker = view();
    const Rect frame = marker->frame();
    const double x = buildingView->getPopoverAnchorX() - frame.size.width / 2;
    const double y = buildingView->getPopoverAnchorY() - frame.size.height;
    marker->setFrame({ x, y, frame.size.width, frame.size.height });
    m_restingY = y;
    marker->setHidden(false);
    View* layer = modes->host().isoLayer();
    if (!layer)
        return;
    std::shared_ptr<View> editPopup;
    if (modes->visiblePopup() == IModeManager::kPopupEdit && modes->editModePopUp().isViewLoaded())
        editPopup = modes->editModePopUp().view();
    if (editPopup && editPopup->superview() == layer)
        layer->insertSubviewBelow(marker, editPopup.get());
    else
        layer->addSubview(marker);
    modes->host().bringHUDsToFront();
    // Over a building on the top row it comes down inside the screen and out from under the
    // bars, with room for its bob. Under an open edit popup it stays on its anchor: the popup is
    // in front of it on purpose, and hides the markers it covers when it opens.
    keepInsideScreen(*marker, kBobHeight);
    const double inside = marker->frame().y();
    if (!editPopup || editPopup->superview() != layer)
        keepButtonsReachable(*marker, { m_buttonShowUpgrade.get() });
    if (Rect frame = marker->frame(); frame.y() != inside) {
        frame.origin.y += kBobHeight;
        marker->setFrame(frame);
    }
    m_restingY = marker->frame().y();
    startAni();
}

void BuildingUpgradeTooltip::hidePopUp()
{
    if (isViewLoaded()) {
        view()->setHidden(true);
        view()->removeFromSuperview();
        releaseDecorationData();
        // A marker taken down must never act on a building that may be gone.
        m_building = nullptr;
    }
    stopAni();
}

void BuildingUpgradeTooltip::startAni()
{
    stopAni();
    std::weak_ptr<bool> alive = m_alive;
    m_timer = RunLoop::main().scheduleTimer(kBobInterval, true, [this, alive](Timer&) {
        if (alive.lock())
            aniStep1();
    });
}

void BuildingUpgradeTooltip::stopAni()
{
    if (m_timer && m_timer->isValid())
        m_timer->invalidate();
    m_timer.reset();
}

void BuildingUpgradeTooltip::aniStep1()
{
    if (!isViewLoaded())
        return;
    auto marker = view();
    std::weak_ptr<bool> alive = m_alive;
    View::animate(
        kBobDuration,
        [marker, top = m_restingY - kBobHeight] {
            Rect frame = marker->frame();
            frame.origin.y = top;
            marker->setFrame(frame);
        },
        [this, alive](bool) {
            if (alive.lock())
                aniStep2();
        });
}

void BuildingUpgradeTooltip::aniStep2()
{
    if (!isViewLoaded())
        return;
    auto marker = view();
    View::animate(kBobDuration, [marker, rest = m_restingY] {
        Rect frame = marker->frame();
        frame.origin.y = rest;
        marker->setFrame(frame);
    });
}

void BuildingUpgradeTooltip::showUpgradePopup()
{
    auto modes = m_modes.lock();
    if (!modes || modes->visiblePopup() == IModeManager::kPopupPlacement)
        return;
    modes->hideEditPlacementTooltips();
    modes->hideFakeBuilding();
    modes->setRealBuilding(m_building);
    auto building = m_museumDecoration;
    auto definition = m_decoration;
    modes->host().showUpgradeBuildingPopUp(std::move(building), std::move(definition));
}

} // namespace tessaly
