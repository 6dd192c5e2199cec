#include "garden/world/TapToFinish.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "garden/world/BuildingGamePlayController.h"
#include "garden/world/IConstructionHost.h"
#include "garden/world/PlacementPopover.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "ui/Button.h"
#include "ui/Image.h"

namespace tessaly {

namespace {

// Neighbouring buildings often finish together: a bubble that would cover another one stands on
// top of it instead (or under it, `below`), so that each stays a finger's target of its own.
void standClearOfOtherBubbles(View& bubble, const View& layer, bool below = false)
{
    constexpr int kMostMoves = 16;
    for (int move = 0; move < kMostMoves; ++move) {
        const Rect frame = bubble.frame();
        const View* covered = nullptr;
        for (const auto& other : layer.subviews())
            if (other.get() != &bubble && !other->isHidden()
                && other->accessibilityIdentifier() == TapToFinish::kLayoutName && other->frame().intersects(frame)) {
                covered = other.get();
                break;
            }
        if (!covered)
            return;
        const double y = below ? covered->frame().maxY() : covered->frame().minY() - frame.size.height;
        bubble.setFrame({ frame.x(), y, frame.size.width, frame.size.height });
    }
}

} // namespace

TapToFinish::TapToFinish(BuildingGamePlayController& initiator, IConstructionHost& host)
    : ViewController(kLayoutName)
    , m_initiator(initiator)
    , m_host(host)
{
    outlet("tapToFinishButton", tapToFinishButton);
    action("tapToFinishPressed:", [this](Control&) { tapToFinishPressed(); });
}

void TapToFinish::viewDidLoad()
{
    if (!tapToFinishButton)
        tapToFinishButton = std::make_shared<Button>();
    m_host.applyGameFont(*view());
    if (m_host.languageFolder() != GameRulesVO::kChineseSimplifiedFolder)
        tapToFinishButton->setBackgroundImage(Image::named(kButtonImage));
}

void TapToFinish::showPopoverinView(BuildingView* buildingView)
{
    if (!buildingView || !viewToAdd)
        return;
    auto popover = view();
    position_x = buildingView->getPopoverAnchorX();
    position_y = buildingView->getPopoverAnchorY();
    placeAboveAnchor(*popover, position_x, position_y);
    standClearOfOtherBubbles(*popover, *viewToAdd);
    viewToAdd->addSubview(popover);
    m_host.bringHUDsToFront();
    // Stacked up under the top bar (a building near the top), it stands under the others instead.
    if (drawnUnderTheBars(*popover)) {
        placeAboveAnchor(*popover, position_x, position_y);
        standClearOfOtherBubbles(*popover, *viewToAdd, true);
        keepTextsClearOfTheBars(*popover);
    }
}

bool TapToFinish::isShownOver(BuildingView* buildingView)
{
    return buildingView && viewToAdd && isViewLoaded() && view()->superview() == viewToAdd
        && position_x == buildingView->getPopoverAnchorX() && position_y == buildingView->getPopoverAnchorY();
}

void TapToFinish::hidePopUp()
{
    if (isViewLoaded())
        view()->removeFromSuperview();
}

void TapToFinish::tapToFinishPressed()
{
    hidePopUp();
    m_host.playSound(sounds::kFinishBuilding);
    auto definition = m_initiator.definition();
    auto record = m_initiator.record();
    const int reputation = definition && definition->reputation ? intValueOf(Value(*definition->reputation)) : 0;
    if (reputation > 0 && record)
        m_host.queueAward(record->m_x, record->m_z, "+" + std::to_string(reputation), kAwardEffect, kReputationIcon);
    m_initiator.setStateOfBuilding(1);
    // The building's world posts the garden's notifications; the controller may go with the queue,
    // the popover itself with the mode reset.
    World* world = m_initiator.buildingController() ? m_initiator.buildingController()->world() : nullptr;
    NotificationCenter* center = m_host.isTutorialMode() && world ? &world->notificationCenter() : nullptr;
    IConstructionHost& host = m_host;
    m_initiator.removeFromQueue();
    if (!center)
        return;
    // The tutorial's placement has no mode bar to leave edit mode by: the garden goes back to
    // normal with its bottom bar.
    center->post(names::kTutorialStepNotification, nullptr,
        Value::dictionary({ { names::kTutorialStepKey, Value::integer(kTutorialStep) },
            { names::kStepModeKey, Value::integer(kCleanUpMode) } }));
    center->post(names::kResetModes, this);
    host.showBottomHud();
}

} // namespace tessaly
