/*
 * Puts the edit buttons over a selected building and turns their taps into notifications or host
 * calls. Showing reads the building's definition and record, picks the normal or the upgrade row,
 * positions the popover and hides the upgrade markers beneath it; hiding takes the view away and
 * brings those markers back. Flip, sell and store post a notification and leave the work to its
 * observers, while the two upgrade buttons hand the host the definition and record kept from the
 * last showing. viewToAdd has to be set before the popover can show.
 */
#include "garden/world/EditModePopUp.h"

#include "foundation/NotificationCenter.h"
#include "garden/hud/BuildingUpgradeTooltip.h"
#include "garden/world/IEditGamePlay.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/ModeManager.h"
#include "garden/world/PlacementPopover.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

#include <cstdlib>

namespace tessaly {

EditModePopUp::EditModePopUp(IGardenEditHost& host)
    : ViewController(kLayoutName)
    , m_host(host)
{
    outlet("cancelButton", cancelButton);
    outlet("flipButton", flipButton);
    outlet("sellButton", sellButton);
    outlet("m_upgradeButton", m_upgradeButton);
    outlet("m_tcUpgradeButton", m_tcUpgradeButton);
    outlet("m_normalBackground", m_normalBackground);
    outlet("m_upgradeBackground", m_upgradeBackground);
    action("flipButtonClicked:", [this](Control&) { flipButtonClicked(); });
    action("sellButtonClicked:", [this](Control&) { sellButtonClicked(); });
    action("cancelButtonClicked:", [this](Control&) { cancelButtonClicked(); });
    action("upgradeButtonClicked:", [this](Control&) { upgradeButtonClicked(); });
    action("tcUpgradeButtonPressed:", [this](Control&) { tcUpgradeButtonPressed(); });
}

void EditModePopUp::viewDidLoad()
{
    // A button or image still empty at this point gets a plain one, so the rest of the class can
    // use them without null checks.
    for (auto* button : { &cancelButton, &flipButton, &sellButton, &m_upgradeButton, &m_tcUpgradeButton })
        if (!*button)
            *button = std::make_shared<Button>();
    for (auto* image : { &m_normalBackground, &m_upgradeBackground })
        if (!*image)
            *image = std::make_shared<ImageView>();
    m_host.applyGameFont(*view());
}

void EditModePopUp::showPopoverinView(BuildingView* buildingView)
{
    BuildingController* building = buildingView ? buildingView->owner() : nullptr;
    if (!building || !viewToAdd)
        return;
    // The view is fetched before any button is touched, since viewDidLoad is what guarantees that
    // the buttons exist.
    auto popover = view();
    IEditGamePlay* play = ModeManager::gamePlayOf(building);
    // A building without an edit game play counts as not under construction, so its upgrade button
    // is enabled.
    m_upgradeButton->setEnabled(!play || play->activeState() != IEditGamePlay::kUnderConstruction);
    m_decoration = ModeManager::definitionOf(building);
    m_museumDecoration = ModeManager::recordOf(building);
    // The last stage comes as text; a missing definition or a text that is no number gives 0,
    // which means no upgrade row.
    const int upgradable
        = m_decoration && m_decoration->is_upgradable ? std::atoi(m_decoration->is_upgradable->c_str()) : 0;
    const int stage = m_museumDecoration ? m_museumDecoration->cur_stage : 0;
    // With 3 stages, a piece at stage 2 gets the upgrade row and one at stage 3 the normal row; a
    // value of 1 gives the normal row even at stage 0. This sets the popover's width, so it comes
    // before the steps that position it.
    configureUI(upgradable >= 2 && stage < upgradable && m_host.isUpgradeBuildingEnabled());
    placeAboveAnchor(*popover, buildingView->getPopoverAnchorX(), buildingView->getPopoverAnchorY());
    viewToAdd->addSubview(popover);
    if (View* tooltip = play && play->hasUpgradeTooltip() ? play->upgradeTooltipView() : nullptr;
        tooltip && tooltip->superview() == viewToAdd)
        viewToAdd->bringSubviewToFront(popover.get());
    m_host.bringHUDsToFront();
    // Over a building on the top row or at a side its anchor puts it past the screen's edge or
    // under the bars: it comes inside, where a finger reaches every button.
    keepInsideScreen(*popover);
    keepButtonsReachable(*popover,
        { flipButton.get(), sellButton.get(), cancelButton.get(), m_upgradeButton.get(), m_tcUpgradeButton.get() });
    // Comes last, because the overlap test needs the popover's final frame and its parent layer.
    hideCoveredMarkers();
}

void EditModePopUp::configureUI(bool upgrade)
{
    auto popover = view();
    const ImageView* shown = nullptr;
    if (upgrade) {
        m_upgradeBackground->setHidden(false);
        m_normalBackground->setHidden(true);
        if (m_decoration && m_decoration->m_isCrystalBuilding) {
            // Nothing in this class enables the sell button again; that is left to the code that
            // prepares the popover.
            sellButton->setEnabled(false);
            m_tcUpgradeButton->setHidden(false);
            m_tcUpgradeButton->setEnabled(true);
        } else {
            m_tcUpgradeButton->setHidden(true);
            m_upgradeButton->setHidden(false);
        }
        shown = m_upgradeBackground.get();
    } else {
        m_normalBackground->setHidden(false);
        m_upgradeBackground->setHidden(true);
        m_upgradeButton->setHidden(true);
        m_tcUpgradeButton->setHidden(true);
        shown = m_normalBackground.get();
    }
    // The popover takes only its width from the background in use; its origin and height stay.
    const Rect frame = popover->frame();
    popover->setFrame({ frame.origin.x, frame.origin.y, shown->frame().size.width, frame.size.height });
}

void EditModePopUp::hidePopUp()
{
    // Without this check, hiding a popover that was never shown could load its view just to remove
    // it.
    if (isViewLoaded())
        view()->removeFromSuperview();
    showCoveredMarkers();
}

void EditModePopUp::hideCoveredMarkers()
{
    // Markers hidden by an earlier showing come back first, as the popover may now stand elsewhere
    // and no longer cover them.
    showCoveredMarkers();
    // A building's upgrade marker under the popover (its own building's or a neighbour's) would
    // take a finger meant for one of the popover's buttons; the popover's own upgrade button does
    // what the marker of its building does. Room is kept for the marker's bob.
    View* layer = view()->superview();
    if (!layer)
        return;
    const Rect popover = view()->frame();
    for (const auto& sub : layer->subviews()) {
        // A marker that is already hidden is left out of the list, so showCoveredMarkers can't
        // reveal one that something else hid.
        if (sub->layoutName() != BuildingUpgradeTooltip::kLayoutName || sub->isHidden())
            continue;
        // If the bob were 10, a marker at y 100 and 40 high would be tested from 90 to 140.
        Rect reach = sub->frame();
        reach.origin.y -= BuildingUpgradeTooltip::kBobHeight;
        reach.size.height += BuildingUpgradeTooltip::kBobHeight;
        if (reach.intersection(popover).isEmpty())
            continue;
        sub->setHidden(true);
        m_coveredMarkers.push_back(sub);
    }
}

void EditModePopUp::showCoveredMarkers()
{
    // Only a marker still standing over its building comes back; one taken down stays down.
    for (const auto& covered : m_coveredMarkers)
        if (auto marker = covered.lock(); marker && marker->superview())
            marker->setHidden(false);
    m_coveredMarkers.clear();
}

bool EditModePopUp::isShown() const
{
    auto* self = const_cast<EditModePopUp*>(this);
    // The loaded check goes first, so that merely asking never loads the view.
    return self->isViewLoaded() && self->view()->superview() != nullptr;
}

void EditModePopUp::flipButtonClicked()
{
    m_host.playSound(sounds::kTabFlip1);
    m_host.notifications().post(ModeManager::kEditFlip);
}

void EditModePopUp::sellButtonClicked()
{
    m_host.notifications().post(ModeManager::kShowSellPopUp);
}

void EditModePopUp::cancelButtonClicked()
{
    m_host.notifications().post(ModeManager::kEditInventory);
}

void EditModePopUp::upgradeButtonClicked()
{
    m_host.showUpgradeBuildingPopUp(m_museumDecoration, m_decoration);
    hidePopUp();
}

void EditModePopUp::tcUpgradeButtonPressed()
{
    // The popover stays up here, unlike after upgradeButtonClicked.
    m_host.showUpgradeBuildingPopUp(m_museumDecoration, m_decoration);
}

} // namespace tessaly
