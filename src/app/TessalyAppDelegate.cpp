/*
 * Drives the process from launch to termination by turning application callbacks into calls on the
 * main controller, the popups and the notification store. Launch builds the controller and ends by
 * registering for push; the token that comes back is turned into text and sent through the action
 * manager, whose failure callback allows another send. Going inactive records the time, schedules
 * reminders and stops the game loop, and becoming active undoes this or asks for a restart. The
 * controller, popups and notification sources may be null, so they are tested before use.
 */
#include "app/TessalyAppDelegate.h"

#include "BITracker/TrackerWrapper.h"
#include "app/GameViewController.h"
#include "app/IAppMainController.h"
#include "app/IAppPopups.h"
#include "app/startup/CrashCallback.h"
#include "app/startup/DocumentsWipe.h"
#include "app/startup/FirstWeekReminders.h"
#include "app/startup/ILocalNotificationSources.h"
#include "app/startup/LaunchLocale.h"
#include "app/startup/LaunchPing.h"
#include "app/startup/LaunchRecords.h"
#include "app/startup/NotificationInterceptor.h"
#include "app/startup/RegisterDeviceTokenAction.h"
#include "foundation/ApplicationHome.h"
#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/DeviceInfo.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/Logger/TraceMasking.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "services/AppRatingPrompt.h"
#include "services/CrashReporter.h"
#include "services/LocalNotificationStore.h"
#include "services/OfferWallClient.h"
#include "shell/SharedNames.h"
#include "social/network/KIVFacebookProvider.h"
#include "store/PaymentTransactionObserver.h"
#include "window/Application.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

// Callers test the result for null, since the game model may not exist yet.
std::shared_ptr<GameModel> delegateGameModel()
{
    return ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
}

// Gives no value when the payload is not keyed or its event is missing or null. An event that is
// not text is described instead of dropped, so it can still be tracked.
std::optional<std::string> eventTypeOf(const Value& userInfo)
{
    const Value* event = userInfo.isKeyed() ? userInfo.find(names::kEventTypeKey) : nullptr;
    if (!event || event->isNullish())
        return std::nullopt;
    return event->isString() ? event->asString() : event->describe();
}

} // namespace

// The store is built on the shared application here, so local notifications can be restored before
// the launch callback runs.
TessalyAppDelegate::TessalyAppDelegate(Parts parts)
    : m_parts(std::move(parts))
    , m_localNotifications(std::make_unique<LocalNotificationStore>(Application::shared()))
{
}

// Removes the observers that launch registered under this object's address, which must not outlive
// it.
TessalyAppDelegate::~TessalyAppDelegate()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

std::string TessalyAppDelegate::deviceTokenDescription(const std::vector<std::uint8_t>& token)
{
    std::string text = "<";
    for (std::size_t i = 0; i < token.size(); ++i) {
        // A space goes before bytes 4, 8 and so on, never at the end: 01 02 03 04 ab gives
        // "<01020304 ab>", and an empty token gives "<>".
        if (i > 0 && i % 4 == 0)
            text += ' ';
        text += fmt::format("{:02x}", token[i]);
    }
    return text + ">";
}

std::string TessalyAppDelegate::describeDefaultsKeys(const UserDefaults& defaults)
{
    std::string keys;
    Value all = defaults.dictionaryRepresentation();
    // The separator is added only once a key is present, so keys a and b give "{a, b}" and no keys
    // give "{}".
    for (const auto& [key, value] : all.entries())
        keys += (keys.empty() ? "" : ", ") + key;
    return "{" + keys + "}";
}

bool TessalyAppDelegate::applicationDidFinishLaunching(Application& app, const Value& launchOptions)
{
    TRACE_SCOPE(kTraceInfo, "application={}, launchOptions={}", fmt::ptr(&app), describeShape(launchOptions));
    auto home = ApplicationHome::current();
    if (m_parts.backgroundWork)
        DocumentsWipe::start(*home);
    app.setApplicationIconBadgeNumber(0);

    auto defaults = UserDefaults::standardUserDefaults();
    LaunchRecords records(*defaults);
    if (auto launchType = records.recordLaunch(RunLoop::main().now(), launchOptions)) {
        if (launchType->starts_with(LaunchRecords::kRemoteLaunchPrefix))
            app.setApplicationIconBadgeNumber(0);
    }
    TRACE(kTraceInfo, "StandardUserDefaults={}", describeDefaultsKeys(*defaults));

    NotificationInterceptor::setupNotificationInterceptor(NotificationCenter::defaultCenter());
    app.setIdleTimerDisabled(true);
    initGameViewController();

    CrashReporter& reporter = CrashReporter::sharedReporter();
    CrashCallback::install(reporter, home->cachesFolder());
    CrashCallback::refresh(*defaults);
    // A reporter that cannot start costs only a warning; the launch goes on.
    if (Status enabled = reporter.enable(); !enabled)
        ConsoleLog::warning("Warning: Could not enable crash reporter: " + enabled.error());
    // The rules may change "EnableLoggingForCrash" during start-up; read it again once ready.
    NotificationCenter::defaultCenter().addObserver(PaymentTransactionObserver::kSystemReady, nullptr, this,
        [](const Notification&) { CrashCallback::refresh(*UserDefaults::standardUserDefaults()); });

    // The observers are added before requestConnect, so an outcome posted as early as during that
    // call is still heard.
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(OfferWallClient::kConnectSucceededNotification, nullptr, this,
        [](const Notification&) { ConsoleLog::debug("Offer wall connected."); });
    center.addObserver(OfferWallClient::kConnectFailedNotification, nullptr, this, [](const Notification&) {
        ConsoleLog::error("Offer wall connection failed.");
        TRACE_LINE(kTraceErr, "offer wall connection failed");
    });
    OfferWallClient& offerWall = OfferWallClient::sharedClient();
    offerWall.requestConnect(m_parts.settings.offerWallPublisherId, m_parts.settings.offerWallKey);
    offerWall.setUserDefinedColor({ 208, 119, 0 });

    // An empty address switches the ping off even when background work is allowed.
    if (m_parts.backgroundWork && !m_parts.settings.launchPingAddress.empty()) {
        LaunchPing::start({ m_parts.settings.launchPingAddress, m_parts.settings.launchPingAppId,
            DeviceInfo::current()->uniqueIdentifier(), home->cachesFolder() });
    }
    registerForPushNotification();
    return true;
}

void TessalyAppDelegate::initGameViewController()
{
    TRACE_SCOPE(kTraceInfo, "");
    // The language is set up before the viewer or the controller is built, so both start with it
    // in place.
    LaunchLocale::initLOCAL(DeviceInfo::current()->localeIdentifier(), ApplicationHome::current()->cachesFolder());
    auto bundle = Bundle::mainBundle();
    const Value* sceneTest = bundle->objectForInfoDictionaryKey(kSceneTestAppKey);
    // The plist flag alone is not enough: without a viewer to run, start-up falls through to the
    // normal controller. When the viewer does run, m_mainController stays null, which is why the
    // life-cycle methods test it.
    if (sceneTest && sceneTest->asBool() && m_parts.makeSceneViewer) {
        m_parts.makeSceneViewer();
        return;
    }
    // A controller that already exists is kept, so a repeated call does not build a second one.
    if (m_parts.makeMainController && !m_mainController)
        m_mainController = m_parts.makeMainController();
}

// Writes both copies of the flag, so the state is kept even while no model exists.
void TessalyAppDelegate::setGameResignedActive(bool on)
{
    m_gameResignedActive = on;
    if (auto model = delegateGameModel())
        model->isGameResignedActive = on;
}

// The model's flag wins as soon as a model exists; the member answers only until then.
bool TessalyAppDelegate::isGameResignedActive() const
{
    if (auto model = delegateGameModel())
        return model->isGameResignedActive;
    return m_gameResignedActive;
}

void TessalyAppDelegate::applicationWillResignActive(Application& app)
{
    TRACE_SCOPE(kTraceInfo, "");
    ConsoleLog::debug("applicationWillResignActive");
    setGameResignedActive(true);
    // The time is written through the user defaults, because LaunchRecords is built anew in each
    // callback and none is kept as a member.
    LaunchRecords(*UserDefaults::standardUserDefaults()).recordWentBackground(RunLoop::main().now());
    initiateLocalNotifications();
    if (m_mainController)
        m_mainController->stopGameLoop();
    // Launch and the return to the foreground turn the idle timer off; here the device may sleep
    // again.
    app.setIdleTimerDisabled(false);
}

void TessalyAppDelegate::initiateLocalNotifications()
{
    TRACE_SCOPE(kTraceInfo, "");
    // Clearing comes first, so going inactive repeatedly does not pile up duplicates. It also
    // comes before the readiness test: if the system is not ready, the old notifications are gone
    // and no new ones are made.
    if (!Application::shared().scheduledLocalNotifications().empty())
        m_localNotifications->cancelAllLocalNotifications();
    if (!m_mainController || !m_mainController->isSystemReady())
        return;
    if (m_parts.notificationSources) {
        m_parts.notificationSources->initiateEnergyLocalNotification();
        m_parts.notificationSources->initiateSceneUnlockLocalNotification();
    }
    initiateFirstLaunchLocalNotifications();
}

void TessalyAppDelegate::initiateFirstLaunchLocalNotifications()
{
    // Without a recorded first launch there is no day to count the reminders from, so none are
    // scheduled.
    auto firstLaunch = LaunchRecords(*UserDefaults::standardUserDefaults()).firstLaunchTime();
    if (!firstLaunch)
        return;
    for (const LocalNotification& reminder : FirstWeekReminders::remindersFor(*firstLaunch, RunLoop::main().now()))
        m_localNotifications->scheduleLocalNotification(reminder);
}

void TessalyAppDelegate::addLocalNotify(const std::string& alertText, double fireDate, const std::string& key)
{
    m_localNotifications->scheduleLocalNotification(FirstWeekReminders::addLocalNotify(alertText, fireDate, key));
}

void TessalyAppDelegate::applicationDidEnterBackground(Application&)
{
    TRACE_SCOPE(kTraceInfo, "");
}

void TessalyAppDelegate::applicationWillEnterForeground(Application& app)
{
    TRACE_SCOPE(kTraceInfo, "");
    ConsoleLog::debug("applicationWillEnterForeground");
    // On a return from the background this runs before applicationDidBecomeActive, which starts
    // the loop again if the resigned flag is still set. The controller must therefore accept a
    // second start. A short interruption that never reaches the background passes only through the
    // other method.
    if (m_mainController)
        m_mainController->startGameLoop();
    app.setIdleTimerDisabled(true);
    AppRatingPrompt::sharedPrompt()->appEnteredForeground(true);
}

void TessalyAppDelegate::applicationDidBecomeActive(Application& app)
{
    TRACE_SCOPE(kTraceInfo, "");
    LaunchRecords records(*UserDefaults::standardUserDefaults());
    double now = RunLoop::main().now();
    // When a restart is due, loading is stopped and the popup shown, while the resigned flag stays
    // as it was and the loop is not started from here. The refresh and the cancelling below run in
    // either case.
    if (records.isForcedRestartDue(now)) {
        TRACE(kTraceInfo, "hours={} limit={}: forced restart", records.hoursSinceRestart(now).value_or(0),
            records.forcedRestartLimitHours());
        if (m_mainController)
            m_mainController->setStopGameLoading(true);
        if (m_parts.popups)
            m_parts.popups->showForceRestartPopup();
    } else {
        TRACE(kTraceInfo, "no forced restart");
        // At the first activation after launch the flag is normally still false, so the loop is
        // not started from here.
        if (isGameResignedActive()) {
            setGameResignedActive(false);
            if (m_mainController)
                m_mainController->startGameLoop();
        }
    }
    // The refresh needs a ready system and an earlier trip to the background, so a first
    // activation during loading does not ask for it.
    if (m_mainController && m_mainController->isSystemReady() && records.hasGoneBackground())
        m_mainController->updateUserInfo();
    // Reminders are meant for an absent player; the next applicationWillResignActive schedules
    // them afresh.
    if (!app.scheduledLocalNotifications().empty())
        m_localNotifications->cancelAllLocalNotifications();
}

void TessalyAppDelegate::applicationWillTerminate(Application&)
{
    TRACE_SCOPE(kTraceInfo, "");
}

void TessalyAppDelegate::applicationDidReceiveMemoryWarning(Application&)
{
    TRACE_SCOPE(kTraceWarn, "");
}

bool TessalyAppDelegate::handleOpenURL(Application&, const std::string& url)
{
    // Only the address is traced: a login's return carries its token in the query or fragment.
    TRACE_SCOPE(kTraceInfo, "url={}", url.substr(0, url.find_first_of("?#")));
    // The Facebook login comes back by a URL of its own scheme; the provider sees no other URL.
    KIVFacebookProvider::routeLoginReturnURL(url);
    // True is returned for any URL, including one the provider does not take.
    return true;
}

void TessalyAppDelegate::restoreLocalNotifications()
{
    m_localNotifications->restore();
}

void TessalyAppDelegate::registerForPushNotification()
{
    TRACE_SCOPE(kTraceInfo, "");
    ConsoleLog::debug("Registered for push notifications start.");
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setBool(true, kPushAlertKey);
    defaults->setBool(true, kPushBadgeKey);
    defaults->setBool(true, kPushSoundKey);
    Application& app = Application::shared();
    unsigned types = app.enabledRemoteNotificationTypes();
    // Types the system already reports as enabled are asked for again unchanged. Only when there
    // are none is the mask built from the three defaults, which were set to true just above, so it
    // normally holds alert, badge and sound.
    if (types == Application::RemoteNone) {
        bool alert = defaults->boolForKey(kPushAlertKey);
        bool badge = defaults->boolForKey(kPushBadgeKey);
        bool sound = defaults->boolForKey(kPushSoundKey);
        ConsoleLog::debug(fmt::format("{} {} {}", int(alert), int(badge), int(sound)));
        types = (alert ? Application::RemoteAlert : 0u) | (badge ? Application::RemoteBadge : 0u)
            | (sound ? Application::RemoteSound : 0u);
    }
    app.registerForRemoteNotificationTypes(types);
    ConsoleLog::debug("end for push notifications start.");
}

void TessalyAppDelegate::didRegisterForRemoteNotifications(Application&, const std::vector<std::uint8_t>& deviceToken)
{
    ConsoleLog::debug("Registered for push didRegisterForRemoteNotificationsWithDeviceToken successfully.");
    // Kept apart from m_sentToken: this is the last token the device gave, and a failed send does
    // not clear it.
    m_deviceToken = deviceTokenDescription(deviceToken);
    registerDeviceToken(m_deviceToken);
}

void TessalyAppDelegate::registerDeviceToken(const std::string& token)
{
    TRACE_SCOPE(kTraceInfo, "token={}", RegisterDeviceTokenAction::maskToken(token));
    // Drops a token already sent or on its way. As m_sentToken starts empty, an empty token is
    // dropped too.
    if (token == m_sentToken)
        return;
    // Set before the action starts: if the failure callback came during the call, setting it
    // afterwards would overwrite the cleared value and block the next try.
    m_sentToken = token;
    // The delegate is passed weakly, so this object must be owned by a shared_ptr for the result
    // to reach it.
    ActionManager::sharedInstance()->executeActionId(kRegisterDeviceTokenActionId,
        RegisterDeviceTokenAction::kClassName, weak_from_this(),
        Value::dictionary({ { RegisterDeviceTokenAction::kDeviceTokenKey, token } }));
}

void TessalyAppDelegate::didFailToRegisterForRemoteNotifications(Application& app, const std::string& error)
{
    TRACE_SCOPE(kTraceErr, "application={}, error={}", fmt::ptr(&app), error);
    ConsoleLog::error("Failed to register for push notifications.");
}

// The prefix tells remote launches from local ones in the tracked context. A payload without an
// event type is not tracked at all.
void TessalyAppDelegate::trackLaunchFromNotification(const std::string& prefix, const Value& userInfo)
{
    if (auto event = eventTypeOf(userInfo))
        TrackerWrapper::sharedInstance().trackGameActionWithContext(
            "", GameStartupJobs::kAppLaunchAction, true, prefix + *event, true);
}

void TessalyAppDelegate::didReceiveRemoteNotification(Application& app, const Value& userInfo)
{
    ConsoleLog::debug("Registered for push didReceiveRemoteNotification successfully.");
    TRACE_SCOPE(kTraceInfo, "application={}, userInfo={}", fmt::ptr(&app), describeShape(userInfo));
    // The badge is cleared before the payload is looked at, so a notification with an empty
    // payload clears it too.
    app.setApplicationIconBadgeNumber(0);
    if (userInfo.isNullish())
        return;
    // An active application means the player is already in the game, so a popup may answer. In any
    // other state the arrival is tracked as a launch from the notification and no popup opens.
    if (app.state() == ApplicationState::Active)
        launchSocialPopup(userInfo);
    else
        trackLaunchFromNotification(LaunchRecords::kRemoteLaunchPrefix, userInfo);
}

void TessalyAppDelegate::didReceiveLocalNotification(Application& app, const LocalNotification& notification)
{
    ConsoleLog::debug("Registered for push didReceiveLocalNotification successfully.");
    if (notification.userInfo.isNullish())
        return;
    // The same choice as for remote notifications, but the badge is left alone and the local
    // prefix is used.
    if (app.state() == ApplicationState::Active)
        launchSocialPopup(notification.userInfo);
    else
        trackLaunchFromNotification(LaunchRecords::kLocalLaunchPrefix, notification.userInfo);
}

void TessalyAppDelegate::launchSocialPopup(const Value& userInfo)
{
    TRACE_SCOPE(kTraceInfo, "userInfo={}", describeShape(userInfo));
    // A payload without an event type gives an empty optional, which never equals the invite
    // event, so it ends here as well.
    if (eventTypeOf(userInfo) != std::optional<std::string>(kInviteReceivedEvent) || !m_parts.popups)
        return;
    // Outside the garden view the invite is dropped, not kept for later.
    if (m_parts.popups->viewMode() != IAppPopups::kViewModeGarden)
        return;
    m_parts.popups->showPopup(names::kSocialPopUp, Value::dictionary({ { "index", 1 }, { "closePopup", true } }));
}

// Success needs no work: m_sentToken keeps its value, so later hand-overs of the same token are
// skipped.
void TessalyAppDelegate::executionCompletedWithActionId(int actionId, const Value&)
{
    TRACE_SCOPE(kTraceInfo, "actionId={}", actionId);
}

bool TessalyAppDelegate::executionFailedWithActionId(int actionId, const Value&)
{
    TRACE_SCOPE(kTraceErr, "self={}, actionId={}", fmt::ptr(this), actionId);
    // Failures of other actions are answered with false and leave the token alone.
    if (actionId != kRegisterDeviceTokenActionId)
        return false;
    // Nothing is sent again from here; clearing only lets the next registerDeviceToken call with
    // the same token through.
    m_sentToken.clear();
    return true;
}

} // namespace tessaly
