/*
 * Runs a countdown popup over a building whose construction is still going on. Opening it stores a
 * weak link to the building's game-play controller and starts a repeating timer; each tick reads
 * the remaining time afresh from that controller instead of counting down by itself. The tick also
 * decides whether the popup is shown, merely hidden, or closed for good. The caller sets viewToAdd
 * before opening, and totalTime as well, since the bar is measured against it.
 */
#include "garden/world/BuildingUnderConstruction.h"

#include "garden/world/BuildingGamePlayController.h"
#include "garden/world/IConstructionHost.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/ModeManager.h"
#include "garden/world/PlacementPopover.h"
#include "isoEngine/IModeManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/modelInterface/Utils.h"
#include "shell/popups/HidePopUpHandle.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <algorithm>

namespace tessaly {

BuildingUnderConstruction::BuildingUnderConstruction(IGardenEditHost& host, IConstructionHost& construction)
    : ViewController(kLayoutName)
    , m_host(host)
    , m_construction(construction)
{
    outlet("timeElapsed", timeElapsed);
    outlet("timeProgressBar", timeProgressBar);
    outlet("tapToCompleteLabel", tapToCompleteLabel);
    outlet("buildingConstructionButton", buildingConstructionButton);
    action("buildingUnderConstructionPopupPressed:", [this](Control&) { buildingUnderConstructionPopupPressed(); });
}

BuildingUnderConstruction::~BuildingUnderConstruction()
{
    // The timer's callback holds a bare this, so it must be invalidated before the object goes.
    stopTimer();
}

void BuildingUnderConstruction::viewDidLoad()
{
    if (!timeElapsed)
        timeElapsed = std::make_shared<Label>();
    if (!tapToCompleteLabel)
        tapToCompleteLabel = std::make_shared<Label>();
    if (!timeProgressBar)
        timeProgressBar = std::make_shared<ImageView>();
    if (!buildingConstructionButton)
        buildingConstructionButton = std::make_shared<Button>();
    m_host.applyGameFont(*view());
    currentTime = 0;
    // Saved before setBar first changes the frame; later widths are fractions of this value.
    progressBarWidth = int(timeProgressBar->frame().size.width);
    tapToCompleteLabel->setText(m_host.panelText(1, kTextTable));
}

// The bar grows as time runs out. With 45 of 60 seconds left and a full width of 200, it is 15 /
// 60 * 200 = 50. A total of zero or less yields the full bar instead of a division by zero.
double BuildingUnderConstruction::barWidth(int total, int current, double full)
{
    if (total <= 0)
        return full;
    return std::min(full, double(total - current) / double(total) * full);
}

void BuildingUnderConstruction::setBar(int current)
{
    Rect bar = timeProgressBar->frame();
    bar.size.width = barWidth(totalTime, current, progressBarWidth);
    timeProgressBar->setFrame(bar);
}

void BuildingUnderConstruction::stopTimer()
{
    if (m_constructionPopUpTimer)
        m_constructionPopUpTimer->invalidate();
    m_constructionPopUpTimer.reset();
}

void BuildingUnderConstruction::showPopoverinView(BuildingView* buildingView, int time)
{
    BuildingController* building = buildingView ? buildingView->owner() : nullptr;
    if (!building || !viewToAdd)
        return;
    // Fetched before currentTime is assigned, because a first load runs viewDidLoad, which sets
    // currentTime to 0.
    auto popover = view();
    m_constructionBuilding = building->gamePlayController();
    timeElapsed->setText(Utils::getLocalTimeFormat(time));
    currentTime = time;
    placeAboveAnchor(*popover, buildingView->getPopoverAnchorX(), buildingView->getPopoverAnchorY());
    setBar(currentTime);
    popover->setHidden(false);
    viewToAdd->addSubview(popover);
    // Opening on another building while the popup is up would otherwise leave the earlier timer
    // running beside the new one.
    stopTimer();
    m_constructionPopUpTimer = m_host.runLoop().scheduleTimer(kInterval, true, [this](Timer&) { updateTime(); });
    m_host.bringHUDsToFront();
}

void BuildingUnderConstruction::updateTime()
{
    // The locked pointer keeps the controller alive for the whole tick; both raw pointers below
    // depend on it. If the building is gone, the lock is empty and both casts give null.
    auto controller = m_constructionBuilding.lock();
    auto* play = dynamic_cast<IEditGamePlay*>(controller.get());
    auto* construction = dynamic_cast<BuildingGamePlayController*>(controller.get());
    if (!play || (construction && !construction->buildingController())) {
        // The building left the world: nothing is left to count.
        hidePopUp();
        return;
    }
    // The cast drops the fraction, so 0.6 seconds left becomes 0 and closes the popup on this
    // tick.
    currentTime = int(play->timeRemain());
    // A construction finished for gold leaves the clock where it stood: its state says it is built.
    if (currentTime <= 0 || play->activeState() == IEditGamePlay::kFinished) {
        hidePopUp();
        return;
    }
    World* world = m_host.world();
    if (world && world->currentMode() == IModeManager::kModeNormal) {
        makePopUpVisible();
        timeElapsed->setText(Utils::getLocalTimeFormat(currentTime));
        setBar(currentTime);
    } else {
        // Hiding leaves the timer running, so the first tick back in normal mode makes the popup
        // visible again with the current time.
        makePopUpInvisible();
    }
}

// Closes for good, unlike makePopUpInvisible: the timer, the view's place in its parent and the
// link to the building all go. It may be called when nothing is open, as each step copes with
// that.
void BuildingUnderConstruction::hidePopUp()
{
    stopTimer();
    // The edit's mode machine joins the garden session while the edit stands, and only then.
    if (auto modes = ModeManager::sharedInstance())
        modes->setIsConstructionPopupVisible(false);
    if (isViewLoaded())
        view()->removeFromSuperview();
    m_constructionBuilding.reset();
}

void BuildingUnderConstruction::makePopUpVisible()
{
    view()->setHidden(false);
}

void BuildingUnderConstruction::makePopUpInvisible()
{
    view()->setHidden(true);
}

// Answers by the timer, not by the view, so it stays true while the popup is hidden outside normal
// mode.
bool BuildingUnderConstruction::isShown() const
{
    return m_constructionPopUpTimer && m_constructionPopUpTimer->isValid();
}

void BuildingUnderConstruction::buildingUnderConstructionPopupPressed()
{
    // The handle passed to the offer may outlive this popup. A weak pointer neither keeps the
    // popup alive nor dangles: once it is gone, the callback does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_construction.openPopup(names::kCompleteAllConstructionPopup,
        Value::dictionary({ { kDelegateKey, HidePopUpHandle::make([weak] {
                                 if (auto self = std::static_pointer_cast<BuildingUnderConstruction>(weak.lock()))
                                     self->hidePopUp();
                             }) } }));
}

} // namespace tessaly
