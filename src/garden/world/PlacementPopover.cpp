#include "garden/world/PlacementPopover.h"

#include "foundation/NotificationCenter.h"
#include "garden/world/IGardenEditHost.h"
#include "isoEngine/building/BuildingView.h"
#include "ui/Button.h"

namespace tessaly {

void placeAboveAnchor(View& popover, float anchorX, float anchorY)
{
    const Rect frame = popover.frame();
    popover.setFrame({ double(anchorX) - frame.size.width / 2, double(anchorY) - frame.size.height, frame.size.width,
        frame.size.height });
}

PlacementPopover::PlacementPopover(IGardenEditHost& host)
    : ViewController(kLayoutName)
    , m_host(host)
{
    outlet("cancelButton", cancelButton);
    outlet("flipButton", flipButton);
    outlet("acceptButton", acceptButton);
    action("acceptButtonClicked:", [this](Control&) { acceptButtonClicked(); });
    action("flipButtonClicked:", [this](Control&) { flipButtonClicked(); });
    action("cancelButtonClicked:", [this](Control&) { cancelButtonClicked(); });
}

void PlacementPopover::viewDidLoad()
{
    if (!flipButton || !acceptButton || !cancelButton) {
        // A layout without its buttons still gives working (unseen) ones, so the machine never
        // touches a missing button.
        if (!cancelButton)
            cancelButton = std::make_shared<Button>();
        if (!flipButton)
            flipButton = std::make_shared<Button>();
        if (!acceptButton)
            acceptButton = std::make_shared<Button>();
    }
    flipButton->setEnabled(false);
    m_host.applyGameFont(*view());
}

void PlacementPopover::showPopoverinView(BuildingView* buildingView)
{
    if (!buildingView || !viewToAdd)
        return;
    auto popover = view();
    placeAboveAnchor(*popover, buildingView->getPopoverAnchorX(), buildingView->getPopoverAnchorY());
    View* overlay = m_host.isTutorialMode() ? m_host.tutorialOverlay() : nullptr;
    if (overlay && overlay->superview() == viewToAdd)
        viewToAdd->insertSubviewBelow(popover, overlay);
    else
        viewToAdd->addSubview(popover);
    m_host.bringHUDsToFront();
}

void PlacementPopover::hidePopUp()
{
    if (isViewLoaded())
        view()->removeFromSuperview();
}

bool PlacementPopover::isShown() const
{
    return const_cast<PlacementPopover*>(this)->isViewLoaded()
        && const_cast<PlacementPopover*>(this)->view()->superview() != nullptr;
}

void PlacementPopover::acceptButtonClicked()
{
    m_host.notifications().post(ModeManager::kPlaceOK);
}

void PlacementPopover::flipButtonClicked()
{
    m_host.playSound(sounds::kTabFlip1);
    isFlipped = true;
    m_host.notifications().post(ModeManager::kPlaceFlip);
}

void PlacementPopover::cancelButtonClicked()
{
    m_host.notifications().post(ModeManager::kPlaceCancel);
}

} // namespace tessaly
