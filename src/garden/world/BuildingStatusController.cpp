/*
 * Fills one reusable popover in one of three layouts: plain reputation, upgrade level, or a
 * wonder's progress. Opening takes two calls: an initialize method picks the layout by hiding and
 * showing groups of parts, then showPopoverinView reads which group is visible, adds the figures
 * of the tapped building and attaches the popover to viewToAdd. The visibility of the parts is
 * therefore shared state: popupButtonPress also reads it to decide where a press leads. A
 * notification observed from the constructor closes the popover from elsewhere in the garden.
 */
#include "garden/world/BuildingStatusController.h"

#include "foundation/ConsoleLog.h"
#include "foundation/StringUtils.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/ModeManager.h"
#include "garden/world/PlacementPopover.h"
#include "isoEngine/building/BuildingView.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <algorithm>
#include <cstdio>

namespace tessaly {

BuildingStatusController::BuildingStatusController(IGardenEditHost& host, std::weak_ptr<ServerSession> server)
    : ViewController(kLayoutName)
    , m_host(host)
    , m_server(std::move(server))
{
    outlet("statusInfo", statusInfo);
    outlet("buildingInfoBG", buildingInfoBG);
    outlet("repIcon", repIcon);
    outlet("m_upgradeInfoBG", m_upgradeInfoBG);
    outlet("m_upgradeLevel", m_upgradeLevel);
    outlet("m_straightLine", m_straightLine);
    outlet("m_upgradeReputationIcon", m_upgradeReputationIcon);
    outlet("m_upgradeReputationLabel", m_upgradeReputationLabel);
    outlet("m_tapToUpgradeLabel", m_tapToUpgradeLabel);
    outlet("wonderInfoBG", wonderInfoBG);
    outlet("wonderStatusInfo", wonderStatusInfo);
    outlet("constructIcon", constructIcon);
    outlet("wonderInfoFillBar", wonderInfoFillBar);
    outlet("wonderBarLabel", wonderBarLabel);
    outlet("timeMachineBG", timeMachineBG);
    outlet("popupButton", popupButton);
    action("popupButtonPress:", [this](Control&) { popupButtonPress(); });
    action("tapGesture:", [this](Control&) { tapGesture(); });
    // The callback captures this bare, so the token is kept in a member rather than dropped at the
    // end of the constructor.
    m_hideToken = m_host.notifications().observe(
        GardenGestures::kHideStatusPopover, nullptr, [this](const Notification&) { hidePopUp(); });
}

void BuildingStatusController::viewDidLoad()
{
    // An outlet the layout left empty gets a detached object here, so the methods below can use
    // labels and images without testing them for null.
    for (auto* label : { &statusInfo, &m_upgradeLevel, &m_straightLine, &m_upgradeReputationLabel, &m_tapToUpgradeLabel,
             &wonderStatusInfo, &wonderBarLabel })
        if (!*label)
            *label = std::make_shared<Label>();
    for (auto* image : { &buildingInfoBG, &repIcon, &m_upgradeInfoBG, &m_upgradeReputationIcon, &wonderInfoBG,
             &constructIcon, &wonderInfoFillBar, &timeMachineBG })
        if (!*image)
            *image = std::make_shared<ImageView>();
    if (!popupButton)
        popupButton = std::make_shared<Button>();
    m_host.applyGameFont(*view());
    // The full width has to be read before a wonder is shown, because initializeWonderStatusWith
    // shrinks this very frame. Read later, a bar of 120 cut to 45 would make 45 the full width of
    // the next wonder.
    wonderBarWidth = int(wonderInfoFillBar->frame().size.width);
    m_decoration.reset();
    m_museumDecoration.reset();
}

std::string BuildingStatusController::text(int key) const
{
    return m_host.panelText(key, kTextTable);
}

// The three group switches touch separate sets of parts, so a layout must call all three or parts
// of the previous building stay visible. popupButton and timeMachineBG belong to no group and are
// set by the initialize methods themselves.
void BuildingStatusController::showUpgradeParts(bool shown)
{
    for (View* part : std::initializer_list<View*> { m_upgradeInfoBG.get(), m_upgradeLevel.get(), m_straightLine.get(),
             m_upgradeReputationIcon.get(), m_upgradeReputationLabel.get(), m_tapToUpgradeLabel.get() })
        part->setHidden(!shown);
}

void BuildingStatusController::showWonderParts(bool shown)
{
    for (View* part : std::initializer_list<View*> { wonderInfoBG.get(), wonderStatusInfo.get(), constructIcon.get(),
             wonderInfoFillBar.get(), wonderBarLabel.get() })
        part->setHidden(!shown);
}

void BuildingStatusController::showBuildingParts(bool shown)
{
    for (View* part : std::initializer_list<View*> { statusInfo.get(), buildingInfoBG.get(), repIcon.get() })
        part->setHidden(!shown);
}

// Chooses between the upgrade layout and the plain one. With upgrades enabled by the host, an
// upgradable value of 3 gives the upgrade parts and an active button; a value of 1, or upgrades
// switched off, gives the reputation parts and a popover that takes no touches.
void BuildingStatusController::initializeBuildingStatus(int unused, const std::string& reputation, int upgradable)
{
    (void)unused;
    auto popover = view();
    // Touch handling is reset first because the same popover may last have served a wonder, which
    // leaves it switched on.
    popover->setUserInteractionEnabled(false);
    showWonderParts(false);
    timeMachineBG->setHidden(true);
    if (upgradable >= 2 && m_host.isUpgradeBuildingEnabled()) {
        popover->setUserInteractionEnabled(true);
        showBuildingParts(false);
        showUpgradeParts(true);
        popupButton->setEnabled(true);
        popupButton->setHidden(false);
    } else {
        showBuildingParts(true);
        showUpgradeParts(false);
        popupButton->setEnabled(false);
    }
    // The text is set in both layouts, though statusInfo is hidden in the upgrade one; there
    // showPopoverinView works out the reputation for the current stage itself.
    statusInfo->setText(reputation);
}

// Multiplies before dividing, as 3 / 8 in whole numbers would already be 0. For 3 neighbours of 8
// the result is 300 / 8 = 37, rounded down; 10 of 8 gives 125 and is capped at 100. A requirement
// of zero is answered before the division.
int BuildingStatusController::wonderPercent(int neighbours, int required)
{
    return required == 0 ? 0 : std::min(100, neighbours * 100 / required);
}

// The same proportion in layout units: 3 of 8 on a bar of 120 gives 360 / 8 = 45. Surplus
// neighbours cannot push the bar past fullWidth.
int BuildingStatusController::wonderFillWidth(int neighbours, int required, int fullWidth)
{
    return required == 0 ? fullWidth : std::min(fullWidth, fullWidth * neighbours / required);
}

void BuildingStatusController::initializeWonderStatusWith(int neighbours, int required, const std::string& reputation)
{
    (void)reputation;
    auto popover = view();
    popover->setUserInteractionEnabled(true);
    showBuildingParts(false);
    timeMachineBG->setHidden(true);
    popupButton->setEnabled(true);
    popupButton->setHidden(false);
    showWonderParts(true);
    showUpgradeParts(false);
    Rect bar = wonderInfoFillBar->frame();
    // Starts from the width saved at load, not from the current frame, so repeated openings do not
    // shrink the bar further.
    bar.size.width = wonderFillWidth(neighbours, required, wonderBarWidth);
    wonderInfoFillBar->setFrame(bar);
    wonderBarLabel->setText(std::to_string(wonderPercent(neighbours, required)) + "% " + text(6));
    // Reaching the required number exactly already selects text 4; with 7 of 8 it is still text 5.
    wonderStatusInfo->setText(text(neighbours >= required ? 4 : 5));
}

// Needs one of the initialize methods to have run for this building, since the upgrade figures are
// filled in only if that call left the upgrade parts visible. Without a building view or a parent
// view nothing changes, and the previous definition and record stay in place.
void BuildingStatusController::showPopoverinView(BuildingView* buildingView)
{
    if (!buildingView || !viewToAdd)
        return;
    BuildingController* building = buildingView->owner();
    // Both are kept beyond this call because popupButtonPress hands them to the upgrade popup
    // later.
    m_decoration = ModeManager::definitionOf(building);
    m_museumDecoration = ModeManager::recordOf(building);
    auto popover = view();
    if (!m_upgradeInfoBG->isHidden() && m_decoration && m_museumDecoration) {
        const int stage = m_museumDecoration->cur_stage;
        // A definition without the upgradable field counts as 0, which matches neither of the
        // branches below.
        const int upgradable = m_decoration->is_upgradable ? intValueOf(Value(*m_decoration->is_upgradable)) : 0;
        auto game = ServerSession::of(m_server).model<GameModel>();
        const int reputation = game ? game->calculatedReputationForDecoration(*m_decoration, stage) : 0;
        m_upgradeReputationLabel->setText(std::to_string(reputation));
        m_upgradeLevel->setText(text(1) + " " + std::to_string(stage));
        // upgradable is compared with the stage as the highest one: stage 2 of 3 shows text 2 with
        // the dividing line, stage 3 of 3 shows text 3.
        if (upgradable >= 2 && stage != upgradable) {
            m_straightLine->setHidden(false);
            m_tapToUpgradeLabel->setText(text(2));
        } else if (upgradable >= 2) {
            m_tapToUpgradeLabel->setText(text(3));
        }
    }
    placeAboveAnchor(*popover, buildingView->getPopoverAnchorX(), buildingView->getPopoverAnchorY());
    viewToAdd->addSubview(popover);
    // A wonder at the garden's side would open it past the screen's edge, its button out of reach.
    keepInsideScreen(*popover);
    // Comes after addSubview, so that the popover just added does not end up over the HUDs.
    m_host.bringHUDsToFront();
    // A building on the top rows would open it under the top bar and the garden's name.
    keepTextsClearOfTheBars(*popover);
}

void BuildingStatusController::hidePopUp()
{
    // The hide notification can arrive before the popover was ever opened; the test avoids loading
    // the layout merely to remove it.
    if (isViewLoaded())
        view()->removeFromSuperview();
}

void BuildingStatusController::popupButtonPress()
{
    // A null image means the layout has not been loaded yet, so there is nothing to act on. Both
    // initialize methods hide this image, which lets the press through.
    if (!timeMachineBG || !timeMachineBG->isHidden())
        return;
    // The hidden wonder background identifies a building layout. Such a press leads to the upgrade
    // popup if the upgrade parts are visible and both models were found; otherwise it does
    // nothing.
    if (wonderInfoBG->isHidden()) {
        if (!m_upgradeInfoBG->isHidden() && m_decoration && m_museumDecoration) {
            m_host.showUpgradeBuildingPopUp(m_museumDecoration, m_decoration);
            hidePopUp();
        }
        return;
    }
    m_host.notifications().post(ModeManager::kShowWonderPopup);
}

void BuildingStatusController::tapGesture()
{
    ConsoleLog::debug(kTapLog);
    m_host.notifications().post(ModeManager::kShowWonderPopup);
}

} // namespace tessaly
