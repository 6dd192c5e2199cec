// The coordinator's duties outside a scene play: the start-up loads, the garden views at the end of
// start-up, the after-play ad wrapper, scene unlocks by reputation, finishing every construction
// for gold, the unlock reminder, the building drawer and the low-energy offer.
#include "hog/scene/HOGManager.h"

#include "BITracker/TrackerWrapper.h"
#include "BITracker/VezBIHelper.h"
#include "foundation/RunLoop.h"
#include "garden/hud/IBuildingDrawer.h"
#include "garden/world/IMuseumUpgradeDecoration.h"
#include "hog/scene/IHOGGardenLink.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManager.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/IABTestVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "ui/View.h"
#include "window/Application.h"
#include "window/LocalNotification.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// Turned by the user model into the name of the notification that reports a reputation change, so
// the observer and the model agree on one spelling.
constexpr const char* kReputationProperties = "reputation#";
constexpr const char* kMissionsKey = "missions";
constexpr const char* kFinishConstructionKey = "is_finish_construction";
constexpr const char* kPubIdKey = "burstlyPubID";
constexpr const char* kPadZoneKey = "burstlyIpadPostGameInterstitialZoneId";
constexpr const char* kPhoneZoneKey = "burstlyIphonePostGameInterstitialZoneId";
constexpr const char* kPopoverNames[] = { "EditModePopUp", "PlacementPopover", "BuildingStatusController" };
constexpr const char* kDrawerPage = "BuildingDrawerController";

std::shared_ptr<GameModel> startupGameModel(ServerSession& server)
{
    // The model is looked up afresh at every use and may be null, which is why the callers here
    // test the result before reading it.
    return server.model<GameModel>();
}

std::shared_ptr<UserModel> startupUserModel(ServerSession& server)
{
    return server.model<UserModel>();
}

// A mission's id as the unlock list keeps it; none when it has no readable integer id.
std::optional<std::int32_t> missionNumber(const MissionVO& mission)
{
    // A mission with no id at all is treated like one whose id is not a number: the caller gets no
    // value instead of a made-up zero.
    if (!mission.mid)
        return std::nullopt;
    const std::string& text = *mission.mid;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol leaves `end` at the start when it has read no digits, so "abc" gives none. Trailing
    // text is tolerated: "12a" gives 12.
    if (end == text.c_str())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool isUnlocked(const GameModel& game, const MissionVO& mission)
{
    // A mission without a readable id counts as locked. The unlock check can therefore still
    // announce it, although it cannot be put on the unlock list.
    auto id = missionNumber(mission);
    return id && game.isMissionUnlocked(*id);
}

// Every mission of every chapter, in the mission model's order.
std::vector<std::shared_ptr<MissionVO>> allMissions(ServerSession& server)
{
    std::vector<std::shared_ptr<MissionVO>> missions;
    auto model = server.missions();
    // Without a mission model the result is an empty list, so the unlock check and the reminder
    // simply find nothing to unlock.
    if (!model)
        return missions;
    for (const auto& story : model->_stories()) {
        if (!story)
            continue;
        for (const auto& mission : story->missionRecords())
            if (mission)
                missions.push_back(mission);
    }
    return missions;
}

std::string textOfValue(const Value& value)
{
    // Text is passed through and a number is written as a whole number. Any other kind of value
    // becomes empty text, so a missing ad setting does not stop the set-up.
    if (value.isString())
        return value.asString();
    if (value.isNumber())
        return std::to_string(value.asInt());
    return {};
}

Value missionList(const std::vector<std::shared_ptr<MissionVO>>& missions)
{
    // Each entry carries the mission object itself, by shared pointer, beside an empty dictionary.
    // The popup reads the mission from there, not from the dictionary's fields.
    Value list = Value::array();
    for (const auto& mission : missions)
        list.append(Value::object(MissionVO::kClassName, Dictionary {}, mission));
    return list;
}

// A construction the unlock rules count: under construction and not a wonder.
bool counts(const IHOGGardenLink::Construction& c)
{
    // The kind is optional, and an absent kind compares unequal to the wonder kind, so a
    // construction with no kind is counted as long as its state is 0.
    return c.activeState == 0 && c.kind != std::optional<std::string>(DecorationVO::kKindWonder);
}

} // namespace

// The delegate of the start-up loads and the finish-all call.
class HOGManager::StartupLink : public ActionManagerDelegate {
public:
    // The manager keeps this link in a member, so the link refers back weakly. A strong reference
    // would make the two keep each other alive.
    explicit StartupLink(std::weak_ptr<HOGManager> manager)
        : m_manager(std::move(manager))
    {
    }
    void executionCompletedWithActionId(int actionId, const Value&) override
    {
        if (auto manager = m_manager.lock())
            manager->startupCompleted(actionId);
    }
    bool executionFailedWithActionId(int actionId, const Value&) override
    {
        auto manager = m_manager.lock();
        // With the manager gone the answer is false, the same answer that leaves a failure to the
        // gateway's own handling.
        return manager && manager->startupFailed(actionId);
    }

private:
    std::weak_ptr<HOGManager> m_manager;
};

// ---- Start-up loads

void HOGManager::startupLoad(int actionId, const char* actionName, const Value& parameters, StartupDone done)
{
    // Repeated at every load because the user model may not exist at the first one. The observer
    // on reputation is added by whichever call first finds the model.
    observeStartupNotifications();
    // Stored under the action id before the action is sent, so that a prompt completion finds it.
    // Asking again with the same id replaces the waiting report, while an empty report leaves the
    // table as it was.
    if (done)
        m_startupReports[actionId] = std::move(done);
    // One link serves all the loads and is made on first use. The manager must already be owned by
    // a shared pointer here, or the link would hold nothing and drop every answer.
    if (!m_startupLink)
        m_startupLink = std::make_shared<StartupLink>(weak_from_this());
    server().actions()->executeActionId(actionId, actionName, m_startupLink, parameters);
}

void HOGManager::loadBootstrapData(StartupDone done)
{
    // No parameters are needed. The answer comes back through startupCompleted or startupFailed,
    // which tell the loads apart by this id alone.
    startupLoad(kBootstrapActionId, kBootstrapAction, Value(), std::move(done));
}

void HOGManager::loadDecorationTextManager(StartupDone done)
{
    startupLoad(kDecorationTextsActionId, kDecorationTextsAction, Value(), std::move(done));
}

void HOGManager::loadDecorationData(StartupDone done)
{
    startupLoad(kDecorationsActionId, names::kISOLoadDecorationDataAction, Value(), std::move(done));
}

void HOGManager::loadStoriesData(StartupDone done)
{
    startupLoad(kStoriesActionId, kStoriesAction, Value(), std::move(done));
}

void HOGManager::loadRequestsData(StartupDone done)
{
    // The request action takes a type, and the load asks for every type at once instead of sending
    // one request for each.
    startupLoad(kRequestsActionId, names::kRequestsGetAction,
        Value::dictionary({ { "type", names::kRequestsOfEveryType } }), std::move(done));
}

void HOGManager::loadABTestData(StartupDone done)
{
    startupLoad(kABTestActionId, IABTestVO::kLoadAction, Value(), std::move(done));
}

void HOGManager::startupCompleted(int actionId)
{
    // The start-up loads share one path, and the finish-all call, which also travels through
    // startupLoad, has its own. An unknown id is ignored.
    switch (actionId) {
    case kBootstrapActionId:
    case kDecorationTextsActionId:
    case kDecorationsActionId:
    case kStoriesActionId:
    case kRequestsActionId:
    case kABTestActionId:
        if (actionId == kABTestActionId && m_abTestRetry) {
            // A load asked again on a return to the foreground: the start-up is long over.
            m_abTestRetry = false;
            TRACE_LINE(kTraceInfo, "A/B values loaded on return to the foreground");
            // The choice to show ads depends on the A/B values, so the ad client can be set up
            // only now that they have arrived.
            initBurstly();
            break;
        }
        TRACE_LINE(kTraceInfo, "start-up load {} done", actionId);
        reportStartupLoad(actionId);
        // The first successful A/B load sets up the ads too, after the start-up has been told to
        // move on.
        if (actionId == kABTestActionId)
            initBurstly();
        break;
    case kFinishAllActionId: finishAllCompleted(); break;
    default: break;
    }
}

void HOGManager::reportStartupLoad(int actionId)
{
    auto found = m_startupReports.find(actionId);
    if (found == m_startupReports.end())
        return;
    // The report is taken out and its entry erased before it is called. It therefore runs at most
    // once, and it may start another load under the same id without that new entry being erased
    // afterwards.
    StartupDone done = std::move(found->second);
    m_startupReports.erase(found);
    done();
}

bool HOGManager::startupFailed(int actionId)
{
    // False hands the error on to the gateway's own handling, while true, as returned further
    // down, means that the failure has been dealt with here.
    if (actionId == kFinishAllActionId) {
        finishAllFailed();
        return false;
    }
    if (actionId == kABTestActionId && m_abTestRetry) {
        // Swapping the two flags back reopens the guard in retryABTestData. No report is made,
        // because the start-up was already released by the first failure.
        m_abTestRetry = false;
        m_abTestRetryDue = true;
        TRACE_LINE(kTraceWarn, "A/B values failed again: asked at the next return to the foreground");
        return true;
    }
    if (actionId == kABTestActionId) {
        // The game runs without its A/B values (they keep their defaults, so no ads): the start-up
        // moves on and the values are asked for again at the next return to the foreground.
        TRACE_LINE(kTraceWarn, "start-up load {} failed: the game starts without its A/B values", actionId);
        // The retry is marked as due before the start-up is released. The report still runs, since
        // otherwise the phase waiting for the A/B values would never end.
        m_abTestRetryDue = true;
        observeForegroundForABTest();
        reportStartupLoad(actionId);
        return true;
    }
    // A failed start-up load ends the start-up: the loading-failed popup (its dismissal ends the
    // process) is shown here whatever the error's action, so a "notify" or "ignore" never leaves
    // the phases waiting behind a dismissed message.
    TRACE_LINE(kTraceErr, "start-up load {} failed", actionId);
    // Several loads can fail in one start-up. The popup is asked for at the first failure and
    // later ones are only traced.
    if (!m_loadingFailedShown) {
        m_loadingFailedShown = true;
        if (const auto& popups = server().serverServices().popups)
            popups->showLoadingFailedPopUp();
    }
    return true;
}

void HOGManager::observeForegroundForABTest()
{
    // One registration is enough for the coordinator's life. It stays in place after a successful
    // retry, when retryABTestData finds nothing due and returns.
    if (m_foregroundObserved)
        return;
    m_foregroundObserved = true;
    m_foregroundObserver
        = NotificationCenter::defaultCenter().observe(IMainViewController::kUserDataUpdatedInEnteringForeground,
            nullptr, [this](const Notification&) { retryABTestData(); });
}

void HOGManager::retryABTestData()
{
    // "Due" means that a retry is owed and "retry" that one is under way. After a failed load, the
    // first return to the foreground changes due/retry from true/false to false/true, and a second
    // return during that load sends nothing.
    if (!m_abTestRetryDue || m_abTestRetry)
        return;
    m_abTestRetryDue = false;
    m_abTestRetry = true;
    // No completion report is passed, which is also why startupCompleted has to recognise this
    // load by its flag.
    startupLoad(kABTestActionId, IABTestVO::kLoadAction, Value());
}

void HOGManager::initBurstly()
{
    auto game = startupGameModel(server());
    // With no game model the A/B object is null too, so the test that follows also guarantees that
    // `game` can be read below.
    auto ab = game ? std::dynamic_pointer_cast<IABTestVO>(game->abTest) : nullptr;
    if (!ab || !ab->showsFullScreenAd())
        return;
    // Without the device hook the phone's ad zone is used.
    const bool pad = m_startup.isPad ? m_startup.isPad() : false;
    const std::string pubId = textOfValue(game->burstlyParameters[kPubIdKey]);
    const std::string zone = textOfValue(game->burstlyParameters[pad ? kPadZoneKey : kPhoneZoneKey]);
    if (!m_startup.makeAd) {
        TRACE_LINE(kTraceWarn, "no ad client: full-screen ads stay off");
        return;
    }
    // The publisher id and the zone are fixed when the client is made, so the parameters must have
    // been loaded into the game model by then.
    m_collaborators.ad = m_startup.makeAd(pubId, zone);
}

void HOGManager::observeStartupNotifications()
{
    // Owned tokens: they go with the coordinator, so `this` is never called after it.
    auto& center = NotificationCenter::defaultCenter();
    // The flag is raised only once the observer is really in place. While the user model is
    // missing, each later call tries again.
    if (!m_reputationObserved) {
        if (auto user = startupUserModel(server())) {
            m_reputationObserved = true;
            m_startupObservers.push_back(center.observe(user->getNotificationNameFromProperties(kReputationProperties),
                nullptr, [this](const Notification&) { reputationChanged(); }));
        }
    }
    // These observers need no model, so they are registered on the first call, guarded by a flag
    // of their own. A second set would run each handler twice for one notification.
    if (m_drawerObserved)
        return;
    m_drawerObserved = true;
    // Starting either mode closes the drawer, which would otherwise stay open over the garden.
    for (const char* name : { names::kCreateModeInitiated, names::kInventoryModeInitiated })
        m_startupObservers.push_back(center.observe(name, nullptr, [this](const Notification&) { closeBuildMenu(); }));
    m_startupObservers.push_back(
        center.observe(names::kDrawBottomDrawer, nullptr, [this](const Notification&) { drawBottom(); }));
}

// ---- Views at the end of start-up

void HOGManager::initializeHOGView(const std::shared_ptr<View>& root)
{
    // Called here as well as from startupLoad, so the observers are in place even when the user
    // model appeared after the last load was sent.
    observeStartupNotifications();
    m_rootView = root;
    auto views = this->views();
    auto scene = m_scenes->scene();
    if (const auto& layer = views ? views->hogLayer() : nullptr)
        layer->addSubview(scene->view());
    // The scene is attached now but kept hidden, so a later scene play finds its view already in
    // the layer.
    scene->view()->setHidden(true);
    hideHOGScene();
    // The garden's top and bottom HUD views are optional one by one. Without the layer or the
    // garden link neither is added.
    if (const auto& garden = views ? views->isoLayer() : nullptr; garden && m_startup.garden) {
        if (auto top = m_startup.garden->topHudView())
            garden->addSubview(top);
        if (auto bottom = m_startup.garden->bottomHudView())
            garden->addSubview(bottom);
    }
}

// ---- Scene unlocks

void HOGManager::reputationChanged()
{
    auto user = startupUserModel(server());
    // The model supplies both ends of the change, so the check covers exactly the step from the
    // last reputation to the present one.
    if (user)
        newSceneUnlockCheckWith(user->lastReputation(), user->reputation(), false);
}

void HOGManager::newSceneUnlockCheckWith(std::int32_t old, std::int32_t currRep, bool isCompleteBuilding)
{
    auto game = startupGameModel(server());
    auto user = startupUserModel(server());
    if (!game || !user)
        return;
    std::vector<std::shared_ptr<MissionVO>> reached;
    std::shared_ptr<MissionVO> next;
    // One pass finds two things: the missions whose threshold was crossed and the next one to aim
    // for. Going from 100 to 150 reaches thresholds 120 and 150, but not 100, which was already
    // met, nor 151.
    for (const auto& mission : allMissions(server())) {
        const bool unlocked = isUnlocked(*game, *mission);
        if (old < mission->reputation && mission->reputation <= currRep && !unlocked)
            reached.push_back(mission);
        // The next mission is the locked one with the lowest threshold above the highest
        // reputation ever held, not above the present one. On a tie the earlier mission in model
        // order stays.
        if (mission->reputation > user->maxReputation() && !unlocked
            && (!next || mission->reputation < next->reputation))
            next = mission;
    }
    // Set even when nothing was reached, and cleared to null when no locked mission lies ahead.
    // The check for a building leaves the stored value alone.
    if (!isCompleteBuilding)
        game->nextMissionToBeUnlocked = next;
    if (reached.empty())
        return;
    if (isCompleteBuilding) {
        // Only the first reached mission in model order is offered, and nothing is unlocked on
        // this path: the unlock list and the garden stay untouched.
        showFinishAllConstructionAndUnlockScenes({ reached.front() });
        return;
    }
    showUnlockedScenesPopup(reached);
    for (const auto& mission : reached) {
        // A mission without a readable id still appears in the popup and leaves the garden, but it
        // has no number to store in the unlock list.
        if (auto id = missionNumber(*mission))
            game->addUnlockItem(wireNumber(UnlockedItemType::Mission), *id);
        if (m_startup.garden)
            m_startup.garden->removeMission(*mission);
    }
    // Posted once after the loop, so that observers see the full set of new unlocks and not a
    // partly updated list.
    NotificationCenter::defaultCenter().post(names::kUpdateFeatureItems);
    if (m_startup.garden)
        m_startup.garden->updateReputation();
}

void HOGManager::showUnlockedScenesPopup(const std::vector<std::shared_ptr<MissionVO>>& missions)
{
    // The view manager is optional. Without one no popup appears, and the caller still carries on
    // with the unlocks.
    if (auto views = this->views())
        views->showPopup(names::kNewScenePopUp, views->popupLayer().get(),
            Value::dictionary({ { kMissionsKey, missionList(missions) } }));
}

void HOGManager::showFinishAllConstructionAndUnlockScenes(const std::vector<std::shared_ptr<MissionVO>>& missions)
{
    if (missions.empty() || !missions.front())
        return;
    auto id = missionNumber(*missions.front());
    // The number is preferred to the raw text, so "7" and "07" share one key. An id that cannot be
    // read is remembered by its text.
    const std::string key = id ? std::to_string(*id) : missions.front()->mid.value_or("");
    // The offer is made once for each mission during this object's life, however often
    // constructions bring the same mission within reach.
    if (std::find(m_sceneUnlockPopupShown.begin(), m_sceneUnlockPopupShown.end(), key) != m_sceneUnlockPopupShown.end())
        return;
    m_sceneUnlockPopupShown.push_back(key);
    // The extra key is what sets this popup apart from the plain unlock popup, and its value is
    // the text "true", not a boolean.
    if (auto views = this->views())
        views->showPopup(names::kNewScenePopUp, views->popupLayer().get(),
            Value::dictionary({ { kMissionsKey, missionList(missions) }, { kFinishConstructionKey, "true" } }));
}

// ---- The unlock reminder

void HOGManager::initiateSceneUnlockLocalNotification()
{
    // No reminder is scheduled during the tutorial.
    if (isTutorial())
        return;
    auto game = startupGameModel(server());
    auto user = startupUserModel(server());
    if (!game || !user)
        return;
    // The reminder looks ahead to the moment when all counted constructions are done. Totals are
    // kept in 64 bits, so adding up many gains does not overflow a 32-bit reputation.
    std::int64_t projected = user->reputation();
    std::int64_t longest = 0;
    if (m_startup.garden) {
        for (const auto& c : m_startup.garden->constructions()) {
            if (!counts(c))
                continue;
            // The gain is added even when no time remains, whereas the waiting time comes from the
            // slowest construction still running.
            projected += c.reputation;
            // The cap comes before the cast because converting a double beyond the integer's range
            // is undefined. Fractions are dropped, so 90.7 becomes 90, and a value that is not a
            // number fails the comparison and is skipped.
            if (c.timeRemain > 0)
                longest = std::max<std::int64_t>(longest, static_cast<std::int64_t>(std::min(c.timeRemain, 1e12)));
        }
    }
    // Without a gain there is nothing to announce, and with less than one whole second left there
    // is nothing to wait for.
    if (projected == user->reputation() || longest < 1)
        return;
    // With 100 reputation and two constructions worth 30 and 40 that end in 600 and 3600 seconds,
    // 170 is projected. A locked mission at 150 then causes a reminder after 3600 seconds,
    // provided the highest reputation so far is below 150.
    const bool any = std::ranges::any_of(allMissions(server()), [&](const auto& mission) {
        return mission->reputation > user->maxReputation() && mission->reputation > user->reputation()
            && mission->reputation <= projected && !isUnlocked(*game, *mission);
    });
    if (!any)
        return;
    LocalNotificationRequest request { static_cast<double>(longest), kUnlockAlert,
        Value::dictionary({ { names::kEventTypeKey, kUnlockEventType } }) };
    // A supplied hook replaces the platform scheduling altogether. It receives a delay, whereas
    // the notification built below needs a point in time.
    if (m_startup.scheduleLocalNotification) {
        m_startup.scheduleLocalNotification(request);
        return;
    }
    LocalNotification notification;
    notification.fireDate = RunLoop::main().now() + request.secondsFromNow;
    notification.timeZone = "local";
    notification.alertBody = request.alertBody;
    notification.userInfo = request.userInfo;
    Application::shared().scheduleLocalNotification(notification);
}

// ---- Finishing every construction for gold

void HOGManager::sendFinishAllConstruction()
{
    auto game = startupGameModel(server());
    auto user = startupUserModel(server());
    if (!game || !user)
        return;
    const std::int32_t cost = game->getBuildingRemainingConstructionTimeCost();
    // Having exactly the cost is enough. With less, the popup for missing gold is shown and
    // neither the report nor the request is sent.
    if (user->realCash() < cost) {
        if (auto views = this->views())
            views->show<NotEnoughGoldSilverPopUp>({ .type = NotEnoughGoldSilverPopUp::kGoldType });
        return;
    }
    // Ids travel as text. Crystal buildings are left out here and again in finishAllCompleted, and
    // the two filters must stay alike so that the garden finishes the constructions that were
    // sent.
    Value mdids = Value::array();
    if (m_startup.garden)
        for (const auto& c : m_startup.garden->constructions())
            if (counts(c) && !c.isCrystalBuilding)
                mdids.append(std::to_string(c.mdid));
    // The order matters, because the fallback passes the entries by position: spending kind, cost,
    // "0", level, "0".
    const std::vector<std::string> report { std::string(wireText(SpendingKind::FinishConstructions)),
        std::to_string(cost), "0", std::to_string(user->level()), "0" };
    if (m_startup.reportConsumption)
        m_startup.reportConsumption(report);
    else if (auto helper = VezBIHelper::create())
        helper->userConsume(report[0], report[1], report[2], report[3], report[4]);
    // The call borrows the start-up path for its delegate only. It has no report, and the action
    // id leads the answer to finishAllCompleted or finishAllFailed.
    startupLoad(kFinishAllActionId, IMuseumUpgradeDecoration::kClassName,
        Value::dictionary(
            { { IMuseumUpgradeDecoration::kMdidsKey, mdids }, { IMuseumUpgradeDecoration::kBoolKey, true } }));
    // The garden takes no input while the request is open. Both outcomes post the matching
    // activation, and a new way out of this call would have to do so too.
    NotificationCenter::defaultCenter().post(ViewManager::kInactivateIsoLayer, this);
}

void HOGManager::finishAllCompleted()
{
    if (m_startup.garden) {
        // The list is taken once before the loop, because finishConstruction is given a position
        // and the positions tested must come from one and the same list.
        const auto constructions = m_startup.garden->constructions();
        for (std::size_t i = 0; i < constructions.size(); ++i)
            if (counts(constructions[i]) && !constructions[i].isCrystalBuilding)
                m_startup.garden->finishConstruction(i);
        // Refreshed once after the loop, when every counted construction has been finished,
        // instead of after each one.
        m_startup.garden->updateReputationGainWithAddedValue();
    }
    NotificationCenter::defaultCenter().post(ViewManager::kActivateIsoLayer, this);
}

void HOGManager::finishAllFailed()
{
    // The gateway's own handling follows this answer; the garden must take input again whatever
    // it shows, since nothing else would undo "inactivateIsoLayer".
    std::weak_ptr<HOGManager> weak = weak_from_this();
    (void)RunLoop::main().performAfterDelay(0, [weak] {
        // The delayed call may run after the manager is gone. The weak pointer then makes it do
        // nothing instead of posting with a dead sender.
        if (auto self = weak.lock())
            NotificationCenter::defaultCenter().post(ViewManager::kActivateIsoLayer, self.get());
    });
}

// ---- The building drawer

void HOGManager::launchBuldingPanel(int tab)
{
    // A drawer that is already open wins: the request is dropped, and the tab it asked for is not
    // selected.
    if (m_buildingDrawer)
        return;
    for (const char* name : kPopoverNames) {
        // When the hook is present it does the hiding. Otherwise a popover found open is hidden,
        // not closed, so it still exists afterwards.
        if (m_startup.hidePopover) {
            m_startup.hidePopover(name);
        } else if (auto popover = views() ? views()->getPopupIfOpen(name) : nullptr) {
            popover->view()->setHidden(true);
        }
    }
    auto drawer = m_startup.garden ? m_startup.garden->makeBuildingDrawer(m_collaborators.views) : nullptr;
    if (!drawer) {
        TRACE_LINE(kTraceErr, "no building drawer to open");
        return;
    }
    std::weak_ptr<HOGManager> weak = weak_from_this();
    // The last tab is remembered so that drawBottom can reopen the drawer there. The callbacks
    // hold the manager weakly because the manager itself owns the drawer.
    drawer->setOnTabChanged([weak](int selected) {
        if (auto self = weak.lock())
            self->m_currentBuildingDrawerTab = selected;
    });
    drawer->setOnTeardown([weak] {
        if (auto self = weak.lock()) {
            // Only the visible flag is lowered here. Letting go of the drawer and telling the
            // garden belong to closeBuildMenu and releaseBuildingDrawer.
            self->m_isBuildingDrawerVisible = false;
        }
    });
    m_buildingDrawer = drawer;
    drawer->setHighlight(tab);
    const Size size = drawer->drawerView()->frame().size;
    View& view = *drawer->view();
    // The drawer starts one full height down and slides up to the origin: with a height of 300, y
    // goes from 300 to 0. This frame must be set before the animation block, or the start position
    // would be animated as well.
    view.setFrame(Rect { { 0, size.height }, size });
    if (const auto& garden = views() ? views()->isoLayer() : nullptr)
        garden->addSubview(drawer->view());
    ViewManager::setCustomFont(view);
    m_isBuildingDrawerVisible = true;
    // The table is locked during the tutorial, so the player cannot scroll it away from what is
    // shown first.
    drawer->setTableScrollEnabled(!isTutorial());
    View::beginAnimations(kDrawerAnimation);
    View::setAnimationDuration(kDrawerSlideSeconds);
    view.setFrame(Rect { { 0, 0 }, size });
    View::commitAnimations();
    // The banner stays hidden while the drawer is open, and closeBuildMenu brings it back.
    if (m_startup.garden)
        m_startup.garden->setTapMeBannerVisibility(false);
    if (m_startup.trackPageview)
        m_startup.trackPageview(kDrawerPage);
    else
        TrackerWrapper::sharedInstance().trackPageview(kDrawerPage, false);
}

void HOGManager::closeBuildMenu()
{
    if (!m_buildingDrawer)
        return;
    // Moving the pointer out empties the member first. Should anything below lead back here, the
    // call finds no drawer and returns.
    auto drawer = std::move(m_buildingDrawer);
    if (drawer->energyTile())
        drawer->setEnergyTile(nullptr);
    drawer->view()->removeFromSuperview();
    // This reference is dropped before the garden is told that the drawer has been released.
    drawer.reset();
    m_isBuildingDrawerVisible = false;
    if (m_startup.garden) {
        m_startup.garden->hideBottomHud();
        m_startup.garden->setTapMeBannerVisibility(true);
        m_startup.garden->buildingDrawerReleased();
    }
}

void HOGManager::releaseBuildingDrawer()
{
    if (!m_buildingDrawer)
        return;
    // Unlike closeBuildMenu, this leaves the drawer's view, the bottom HUD and the banner as they
    // are. It gives up the reference, lowers the flag and informs the garden.
    auto drawer = std::move(m_buildingDrawer);
    m_isBuildingDrawerVisible = false;
    drawer.reset();
    if (m_startup.garden)
        m_startup.garden->buildingDrawerReleased();
}

void HOGManager::drawBottom()
{
    // Reopens at the tab last reported by the drawer's tab callback, and does nothing if a drawer
    // is already open.
    launchBuldingPanel(m_currentBuildingDrawerTab);
}

// ---- The low-energy offer on the return to the garden

void HOGManager::showEnergyPopupFromHogToISO()
{
    auto views = this->views();
    if (!views || !views->showEnergyPopUp())
        return;
    auto user = startupUserModel(server());
    // The offer is for less than half the maximum: with a maximum of 100, an energy of 49 queues
    // the popup and 50 does not.
    if (user && user->energy() < user->maxEnergy() / 2)
        views->addQueuedPopup(names::kNotEnoughEnergyPopUp, Value::dictionary());
    // Lowered whether or not the popup was queued, so one raised flag gives one check and later
    // returns stay quiet.
    views->setShowEnergyPopUp(false);
}

} // namespace tessaly
