/*
 * Takes a placed building from construction to its finished look. initialize() shows it built at
 * once or leaves it under construction, and tick() then compares the server time with the finish
 * time until a tap is due. The tap goes through setStateOfBuilding() and sendFinish() to the
 * server, and the answer either marks the record built or puts the controller back on the gameplay
 * loop. The record's cur_stage is the shared state: 0 means still to be built. A building that no
 * longer needs ticks leaves the loop.
 */
#include "garden/world/BuildingGamePlayController.h"

#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "garden/world/IConstructionHost.h"
#include "garden/world/MuseumUpgradeDecoration.h"
#include "garden/world/TapToFinish.h"
#include "isoEngine/IGameViewController.h"
#include "isoEngine/IModeManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"

namespace tessaly {

BuildingGamePlayController::BuildingGamePlayController(
    std::shared_ptr<IConstructionHost> host, bool honoursFinishCheat, std::weak_ptr<ServerSession> server)
    : ConstructionGamePlay(std::move(host), kCreated, std::move(server))
    , m_honoursFinishCheat(honoursFinishCheat)
{
}

BuildingGamePlayController::~BuildingGamePlayController()
{
    // The popover was made with a reference to this controller, so it is hidden before the
    // controller goes.
    hideTapToFinishPopUp();
}

void BuildingGamePlayController::leaveWorld()
{
    hideTapToFinishPopUp();
    // Needs m_parent to find the view, so it runs before the base class leaves the world.
    hideTimeCrystalToolTip();
    ConstructionGamePlay::leaveWorld();
}

std::shared_ptr<GameModel> BuildingGamePlayController::gameModel() const
{
    ServerSession& session = server();
    return m_game.in(session, [&session] { return session.model<GameModel>(); });
}

// Keeps the casts and the finish time between ticks, and renews them when the parent hands out
// another definition or record object. A build_time or created_time changed inside the same object
// is therefore not noticed, while cur_stage is read live through the pointer. Null means that
// there is no parent or that one of the casts failed.
const BuildingGamePlayController::Kept* BuildingGamePlayController::kept()
{
    if (!m_parent)
        return nullptr;
    const auto& definitionSource = m_parent->staticData();
    const auto& recordSource = m_parent->simulationData();
    if (definitionSource != m_kept.definitionSource || recordSource != m_kept.recordSource) {
        m_kept = Kept { definitionSource, recordSource };
        m_kept.definition = dynamic_cast<DecorationVO*>(definitionSource.get());
        m_kept.record = dynamic_cast<MuseumDecorationVO*>(recordSource.get());
        if (m_kept.definition && m_kept.record) {
            m_kept.instant = isInstant(*m_kept.definition);
            // Summed in 64 bits: a build_time of 300 on a created_time of 1000 finishes at 1300.
            m_kept.finish = std::int64_t(numberOf(m_kept.definition->build_time)) + m_kept.record->created_time;
        }
    }
    return m_kept.definition && m_kept.record ? &m_kept : nullptr;
}

// Decides who skips construction: initialize() shows such a piece built at once, and tick() offers
// no tap for it.
bool BuildingGamePlayController::isInstant(const DecorationVO& definition)
{
    // A missing gold price reads 0: such a piece is built over time.
    return definition.kind == wireText(DecorationKind::Path) || definition.kind == wireText(DecorationKind::Decoration)
        || numberOf(definition.real_cash_cost) != 0;
}

void BuildingGamePlayController::initialize()
{
    auto d = addArtStates();
    if (!d)
        return;
    auto r = record();
    BuildingView* view = m_parent->getView();

    // A stage other than 0 means the building was finished earlier, so the clock is not consulted.
    if (isInstant(*d) || r->cur_stage != 0) {
        showBuilt();
        return;
    }
    m_activeState = kUnderConstruction;
    view->setState(0, true);
    // A crystal building does not wait on time, so it gets no countdown.
    if (m_host->timeCrystalChaptersEnabled() && d->m_isCrystalBuilding) {
        m_timeRemain = 0;
        return;
    }
    auto game = gameModel();
    const std::int64_t now = game ? game->m_currentServerTime : 0;
    // Created at 1000 with a build_time of 300, the building has 200 left at time 1100.
    m_timeRemain = double(numberOf(d->build_time)) + double(r->created_time) - double(now);
}

void BuildingGamePlayController::showBuilt()
{
    showFinishedArt();
    m_isOriginalShowed = true;
    removeFromQueue();
}

// Changes the local record and view without sending a request. The stage is set first, so a later
// tick finds nothing left to finish.
void BuildingGamePlayController::finishedByPurchase()
{
    if (auto r = record())
        r->cur_stage = 1;
    showBuilt();
    hideTapToFinishPopUp();
    m_isTapToFinishVisible = false;
}

void BuildingGamePlayController::removeFromQueue()
{
    World* world = m_parent ? m_parent->world() : nullptr;
    IGameViewController* loop = world ? world->gameViewController() : nullptr;
    if (loop)
        loop->removeFromGameplayQueue(shared_from_this());
}

void BuildingGamePlayController::joinQueue()
{
    World* world = m_parent ? m_parent->world() : nullptr;
    IGameViewController* loop = world ? world->gameViewController() : nullptr;
    if (loop)
        loop->addToGamplayQueue(shared_from_this());
}

// The order of the checks matters: whose garden it is, then the cheat, then crystal buildings,
// then the clock. Leaving the loop means no further ticks until joinQueue() is called.
void BuildingGamePlayController::tick()
{
    ++m_tickCount;
    const int ownership = m_host->gardenOwnership();
    if (ownership == IConstructionHost::kNeighbourGarden || ownership == IConstructionHost::kSwitchingGarden) {
        removeFromQueue();
        return;
    }
    const Kept* building = kept();
    if (!building)
        return;
    // The kept sources hold both objects through the tick: only the next tick replaces them.
    const DecorationVO& d = *building->definition;
    const MuseumDecorationVO& r = *building->record;
    const std::int64_t finish = building->finish;
    const bool instant = building->instant;
    auto game = gameModel();
    const std::int64_t now = game ? game->m_currentServerTime : 0;

    // Leaving the loop here keeps the next tick from sending the same request again.
    if (m_honoursFinishCheat && game && game->finishConstructionCheat && r.cur_stage == 0) {
        sendFinish(true);
        removeFromQueue();
    }
    // The rules' switch is asked only of a crystal building still to be built.
    if (d.m_isCrystalBuilding && r.cur_stage == 0 && m_host->timeCrystalChaptersEnabled()) {
        // The old tooltip is taken down first so that a second pass does not stack another on it.
        if (m_timeCrystalToolTipShown)
            m_host->hideTimeCrystalToolTip(m_parent->getView());
        m_host->showTimeCrystalToolTip(m_parent->getView());
        m_timeCrystalToolTipShown = true;
        removeFromQueue();
        return;
    }
    // The comparison is strict: with a finish of 1300, time 1300 still waits and 1301 offers the
    // tap.
    if (now > finish && r.cur_stage == 0 && !instant) {
        World* world = m_parent->world();
        // The offer is put off while the drawer is open. The building stays on the loop, so a
        // later tick can make it.
        if (world && world->isBuildingDrawerVisible())
            return;
        // Made at the first need and reused afterwards.
        if (!m_tapToFinishPopup)
            m_tapToFinishPopup = std::make_unique<TapToFinish>(*this, *m_host);
        m_tapToFinishPopup->viewToAdd = m_host->isoLayer();
        // Put up again only when it is not where it stands: a garden waiting for the tap rests.
        if (!m_isTapToFinishVisible || !m_tapToFinishPopup->isShownOver(m_parent->getView())) {
            // Marked visible but not standing over this view, so the old popover is cleared before
            // it is shown again.
            if (m_isTapToFinishVisible)
                m_tapToFinishPopup->hidePopUp();
            m_tapToFinishPopup->showPopoverinView(m_parent->getView());
        }
        m_isTapToFinishVisible = true;
        if (m_host->isTutorialMode() && d.name && *d.name == names::kTutorialBuilding) {
            // The tutorial takes this popover over; the building waits off the loop for the tap.
            m_host->tutorialBuildingDue(*m_tapToFinishPopup->view());
            removeFromQueue();
        }
        // Negative from here on: a finish of 1300 at time 1310 gives -10.
        m_timeRemain = double(finish - now);
        m_host->hideEditPopoverOver(m_parent);
        return;
    }
    m_timeRemain = double(finish - now);
}

// Leaves m_isTapToFinishVisible as it is, so callers that are done with the popover clear the flag
// themselves. If the building is still due, a later tick sees that the popover is gone and shows
// it again.
void BuildingGamePlayController::hideTapToFinishPopUp()
{
    if (m_tapToFinishPopup)
        m_tapToFinishPopup->hidePopUp();
}

void BuildingGamePlayController::showTapToFinishPopUpinView(BuildingView* view)
{
    if (m_tapToFinishPopup && view)
        m_tapToFinishPopup->showPopoverinView(view);
}

void BuildingGamePlayController::hideTimeCrystalToolTip()
{
    if (m_timeCrystalToolTipShown && m_parent)
        m_host->hideTimeCrystalToolTip(m_parent->getView());
    // Cleared even without a parent, so the next crystal tick does not try to hide a tooltip
    // first.
    m_timeCrystalToolTipShown = false;
}

// Asks for the ordinary finish, whatever state is passed. The iso layer is made inactive here and
// active again by either answer.
void BuildingGamePlayController::setStateOfBuilding(int state)
{
    (void)state;
    m_isTapToFinishVisible = false;
    sendFinish(false);
    if (World* world = m_parent ? m_parent->world() : nullptr)
        world->notificationCenter().post(ViewManager::kInactivateIsoLayer, this);
}

// The flag separates the cheat's immediate finish from the player's tap. The delegate is passed
// weakly, so the call hands over no ownership of this controller.
void BuildingGamePlayController::sendFinish(bool bought)
{
    auto r = record();
    if (!r)
        return;
    if (auto actions = server().actions())
        actions->execute<MuseumUpgradeDecoration>(
            kFinishActionId, weak_from_this(), { .mdids = { std::to_string(r->mdid) }, .finishNow = bought });
}

void BuildingGamePlayController::executionCompletedWithActionId(int actionId, const Value& object)
{
    (void)object;
    // Comes before the id check, so the layer is active again whichever action completed.
    World* world = m_parent ? m_parent->world() : nullptr;
    if (world)
        world->notificationCenter().post(ViewManager::kActivateIsoLayer, this);
    if (actionId != kFinishActionId)
        return;
    ConsoleLog::debug(kSuccessLog);
    // Cleared after a successful finish, so the cheat does not go on finishing buildings at later
    // ticks.
    if (auto game = gameModel())
        game->finishConstructionCheat = false;
    // The stage changes only once the server has agreed; from then on tick() no longer treats the
    // building as due.
    auto r = record();
    if (r)
        r->cur_stage = 1;
    if (m_parent) {
        showBuilt();
        auto d = definition();
        // The view's animation is renewed from an is_upgradable of 2 upwards; 0, 1 or a missing
        // value leaves it alone.
        if (d && numberOf(d->is_upgradable) >= 2 && m_parent->getView())
            m_parent->getView()->updateAnimation();
    }
    m_host->updateReputationGain();
    adjustBuildingUpgradeTooltip();
}

bool BuildingGamePlayController::executionFailedWithActionId(int actionId, const Value& object)
{
    (void)object;
    // A failure must wake the layer too, or it would stay inactive after the tap.
    if (World* world = m_parent ? m_parent->world() : nullptr)
        world->notificationCenter().post(ViewManager::kActivateIsoLayer, this);
    if (actionId == kFinishActionId) {
        ConsoleLog::debug(kFailureLog);
        // Back on the loop: the tap-to-finish returns at the next tick, so the player can retry.
        if (m_parent && m_activeState == kUnderConstruction)
            joinQueue();
    }
    return true;
}

} // namespace tessaly
