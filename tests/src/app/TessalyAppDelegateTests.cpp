/*
 * Drives the app delegate through the shared Application on a manual clock, then checks what is
 * left in the defaults, the notification store, and the counters of the recording main controller
 * and popups. A test sets up defaults or bundle, calls launch(), and then sends life-cycle or
 * notification calls in the order a device would. The setup has to come first, because the launch
 * itself reads it. Launch types and forced-restart limits run as tables of cases on the same
 * fixture. The push token action is swapped for a recorder before the launch, so the token can be
 * read without a server.
 */
#include "AppDelegateFixture.h"

#include "app/startup/FirstWeekReminders.h"
#include "app/startup/LaunchRecords.h"
#include "app/startup/RegisterDeviceTokenAction.h"
#include "foundation/ApplicationHome.h"
#include "foundation/NotificationCenter.h"
#include "server/actionInterface/ActionManager.h"
#include "server/vo/GameRulesVO.h"
#include "services/AppRatingPrompt.h"
#include "services/CrashReporter.h"
#include "services/LocalNotificationStore.h"
#include "services/OfferWallClient.h"
#include "shell/SharedNames.h"
#include "src/server/ScopedEnvironment.h"
#include "window/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace tessaly {
namespace {

constexpr double kStart = 1298937600.0; // the manual clock's wall time at the start of a test

// Stands in for the token action: keeps the parameters it was started with.
class RecordingTokenAction : public Action {
public:
    // Static because the action manager makes the action from its registered type, which leaves
    // the test no instance to ask.
    static inline std::vector<Value> started;
    void execute() override
    {
        // Reporting success within execute() ends the action in the same call, so no reply has to
        // be waited for.
        started.push_back(actionParameter());
        success({});
    }
};

class TessalyAppDelegateTest : public test::AppDelegateFixture {
protected:
    TessalyAppDelegateTest()
    {
        // The static list outlives a test, so entries of an earlier one would spoil the count of
        // exactly one start after a launch.
        RecordingTokenAction::started.clear();
        // Registered under the real action's class name, so starting that name runs the recorder.
        // It must happen before launch(), which already sends the token.
        ActionManager::sharedInstance()->registerAction<RecordingTokenAction>(RegisterDeviceTokenAction::kClassName);
    }

    // Gives the event types in the order of the store's list; callers compare that order too.
    std::vector<std::string> keptReminderKeys()
    {
        std::vector<std::string> keys;
        auto kept = m_delegate->localNotifications().list();
        EXPECT_TRUE(kept.ok());
        for (const auto& n : *kept)
            keys.push_back(n.userInfo["event_type"].asString());
        return keys;
    }
};

TEST_F(TessalyAppDelegateTest, LaunchRecordsTimesAndPreparesTheProcess)
{
    // Leftovers of an earlier run: a background time one hour old and a badge of 7. The launch has
    // to clear both.
    defaults().setDate(kStart - 3600, names::kWentBackgroundTimeKey);
    Application::shared().setApplicationIconBadgeNumber(7);
    launch();
    // Moves the clock by nothing, so the recorded dates can be compared with kStart exactly.
    advance(0);

    EXPECT_EQ(defaults().dateForKey(LaunchRecords::kFirstLaunchTimeKey), kStart);
    EXPECT_EQ(defaults().dateForKey(LaunchRecords::kLastRestartDateKey), kStart);
    EXPECT_FALSE(defaults().contains(names::kWentBackgroundTimeKey));
    EXPECT_FALSE(defaults().contains(LaunchRecords::kLaunchTypeKey));
    EXPECT_EQ(Application::shared().applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(m_mainControllersMade, 1);
    EXPECT_EQ(ProgramSettings::languageFolder(), "zh_cn/");
    EXPECT_EQ(ProgramSettings::currencyCode(), "RMB");
    EXPECT_TRUE(CrashReporter::sharedReporter().isEnabled());

    OfferWallClient& wall = OfferWallClient::sharedClient();
    EXPECT_TRUE(wall.isConnected());
    EXPECT_EQ(wall.publisherId(), "publisherid");
    EXPECT_EQ(wall.userDefinedColor(), (OfferWallClient::Color { 208, 119, 0 }));

    // Push registration asks for alert, badge and sound and hands the token text to the server.
    EXPECT_EQ(Application::shared().enabledRemoteNotificationTypes(), 7u);
    EXPECT_TRUE(defaults().boolForKey(TessalyAppDelegate::kPushAlertKey));
    // An assertion, since the next line reads element 0.
    ASSERT_EQ(RecordingTokenAction::started.size(), 1u);
    std::string token = RecordingTokenAction::started[0]["deviceToken"].asString();
    EXPECT_EQ(token, TessalyAppDelegate::deviceTokenDescription(Application::shared().standInDeviceToken()));
    // 64 hex digits stand for 32 bytes; with 7 separators between the 8 groups and the two
    // brackets the text has 73 characters.
    EXPECT_EQ(token.size(), 1 + 64 + 7 + 1) << token; // "<" 8 groups of 8 hex digits ">"
    EXPECT_EQ(m_delegate->deviceToken(), token);

    // A relaunch keeps the first launch time and moves the restart date.
    advanceHours(5);
    // The relaunch is played by a direct recordLaunch() on the same defaults, with the time passed
    // in: kStart + 18000 seconds.
    LaunchRecords(defaults()).recordLaunch(kStart + 5 * 3600, {});
    EXPECT_EQ(defaults().dateForKey(LaunchRecords::kFirstLaunchTimeKey), kStart);
    EXPECT_EQ(defaults().dateForKey(LaunchRecords::kLastRestartDateKey), kStart + 5 * 3600);
}

TEST_F(TessalyAppDelegateTest, TheInfoPlistSwitchStartsTheSceneViewerInstead)
{
    // Has to stand before launch(), which picks between the scene viewer and the main controller.
    test::ScopedBundle bundle(Value::dictionary({ { TessalyAppDelegate::kSceneTestAppKey, true } }));
    launch();
    EXPECT_EQ(m_sceneViewersMade, 1);
    EXPECT_EQ(m_mainControllersMade, 0);
    EXPECT_FALSE(m_delegate->mainController());
    // Life-cycle calls without a main view controller reach nothing and fail nothing.
    Application::shared().enterBackground();
    Application::shared().enterForeground();
}

// The return value tells whether the delegate took the failure as its own; 1002 serves here as an
// id it does not own.
TEST_F(TessalyAppDelegateTest, TokenActionFailureIsHandledOnlyForItsOwnId)
{
    launch();
    EXPECT_TRUE(m_delegate->executionFailedWithActionId(TessalyAppDelegate::kRegisterDeviceTokenActionId, {}));
    EXPECT_FALSE(m_delegate->executionFailedWithActionId(1002, {}));
}

// An empty `stored` means that the launch type key must be absent from the defaults, not that it
// holds an empty text.
struct LaunchTypeCase {
    const char* name;
    Value options;
    std::optional<std::string> stored;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type. Failures then show the case name instead of raw bytes.
void PrintTo(const LaunchTypeCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already is a GoogleTest test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class LaunchTypeTable : public TessalyAppDelegateTest, public ::testing::WithParamInterface<LaunchTypeCase> { };

TEST_P(LaunchTypeTable, StoresHowTheProgramWasLaunched)
{
    launch(GetParam().options);
    auto stored = defaults().stringForKey(LaunchRecords::kLaunchTypeKey);
    EXPECT_EQ(stored, GetParam().stored);
}

// A local notification carries its event type under userInfo, a remote one at the top level. The
// stored text is the kind, a colon and the event type; a remote notification with an empty event
// type stores nothing.
INSTANTIATE_TEST_SUITE_P(Options, LaunchTypeTable,
    ::testing::Values(LaunchTypeCase { "Plain", Value::dictionary(), std::nullopt },
        LaunchTypeCase { "Local",
            Value::dictionary({ { "localNotification",
                Value::dictionary(
                    { { "userInfo", Value::dictionary({ { "event_type", "TSLM_reminder_2nd_day" } }) } }) } }),
            "localNotification:TSLM_reminder_2nd_day" },
        LaunchTypeCase { "Remote",
            Value::dictionary(
                { { "remoteNotification", Value::dictionary({ { "event_type", "EVENT_INVITE_RECEIVED" } }) } }),
            "remoteNotification:EVENT_INVITE_RECEIVED" },
        LaunchTypeCase { "RemoteWithoutEvent",
            Value::dictionary({ { "remoteNotification", Value::dictionary({ { "event_type", "" } }) } }),
            std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

// `hours` is the time spent inactive. Without a `limit` the defaults key stays unset and the
// built-in limit counts, which the rows place at 72 hours.
struct RestartCase {
    const char* name;
    double hours;
    std::optional<int> limit;
    bool restart;
};

void PrintTo(const RestartCase& c, std::ostream* os)
{
    *os << c.name;
}

class ForcedRestartTable : public TessalyAppDelegateTest, public ::testing::WithParamInterface<RestartCase> { };

TEST_P(ForcedRestartTable, ActivationPastTheLimitEndsTheProcessThroughItsPopup)
{
    const RestartCase& c = GetParam();
    if (c.limit)
        defaults().setInteger(*c.limit, GameRulesVO::kHoursForceRestartKey);
    launch();
    // The launch alone must not bring up the popup, or the count after the activation would prove
    // nothing.
    ASSERT_EQ(m_popups->count(RecordingAppPopups::kForceRestartPopup), 0);

    Application::shared().resignActive();
    // The clock moves between resigning and activating, so the whole time counts as time away.
    advanceHours(c.hours);
    Application::shared().becomeActive();

    EXPECT_EQ(m_popups->count(RecordingAppPopups::kForceRestartPopup), c.restart ? 1 : 0);
    EXPECT_EQ(m_main->stopGameLoading, c.restart);
    // Without a restart the render loop comes back; with one, nothing starts again.
    EXPECT_EQ(m_main->gameLoopStarts, c.restart ? 0 : 1);
    // Called for rows without a popup too: there it must not end the process, and the exit status
    // stays empty.
    m_popups->dismissForceRestartPopup();
    EXPECT_EQ(m_exitStatus, c.restart ? std::optional<int>(6) : std::nullopt);
}

// The limit itself is still allowed: 72 hours pass and 73 restart. With a stored limit of 24, 23
// pass and 25 restart.
INSTANTIATE_TEST_SUITE_P(Hours, ForcedRestartTable,
    ::testing::Values(RestartCase { "At71", 71, std::nullopt, false }, RestartCase { "At72", 72, std::nullopt, false },
        RestartCase { "At73", 73, std::nullopt, true }, RestartCase { "At25Limit24", 25, 24, true },
        RestartCase { "At23Limit24", 23, 24, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TessalyAppDelegateTest, ResignAndBecomeActiveScheduleAndCancelTheRemindersOnlyWhenReady)
{
    launch();
    EXPECT_EQ(m_main->userInfoUpdates, 0) << "the first activation refreshes nothing";

    // Not ready yet: nothing is scheduled, the render loop still stops.
    Application::shared().resignActive();
    EXPECT_TRUE(keptReminderKeys().empty());
    EXPECT_EQ(m_main->gameLoopStops, 1);
    EXPECT_EQ(m_main->energyNotifications, 0);
    EXPECT_FALSE(Application::shared().isIdleTimerDisabled());
    Application::shared().becomeActive();
    EXPECT_EQ(m_main->userInfoUpdates, 0);

    // From here on the same calls do schedule and refresh; readiness is the one thing switched.
    m_main->systemReady = true;
    advanceHours(30);
    Application::shared().resignActive();
    // Resigning writes this time; enterBackground() is not called in this test.
    EXPECT_EQ(defaults().dateForKey(names::kWentBackgroundTimeKey), kStart + 30 * 3600);
    EXPECT_EQ(keptReminderKeys(),
        (std::vector<std::string> { FirstWeekReminders::kFourthDayKey, FirstWeekReminders::kSixthDayKey }));
    auto kept = *m_delegate->localNotifications().list();
    // 259200 seconds are 3 days after the launch, so at hour 30 the fourth-day reminder is still
    // 42 hours ahead.
    EXPECT_EQ(kept[0].fireDate, kStart + 259200);
    EXPECT_EQ(Application::shared().scheduledLocalNotifications().size(), 2u);
    EXPECT_EQ(m_main->energyNotifications, 1);
    EXPECT_EQ(m_main->sceneUnlockNotifications, 1);

    // Activation clears both places a reminder lives in: the delegate's own store and the
    // application's schedule.
    Application::shared().becomeActive();
    EXPECT_TRUE(keptReminderKeys().empty());
    EXPECT_TRUE(Application::shared().scheduledLocalNotifications().empty());
    EXPECT_EQ(m_main->userInfoUpdates, 1);

    // The went-background time stays: every later activation refreshes again.
    Application::shared().resignActive();
    Application::shared().becomeActive();
    EXPECT_EQ(m_main->userInfoUpdates, 2);
}

TEST_F(TessalyAppDelegateTest, BackgroundAndForegroundStopAndRestartTheRenderLoop)
{
    launch();
    Application::shared().enterBackground();
    EXPECT_EQ(m_main->gameLoopStops, 1);
    // Taken after the background call, so the checks below measure just what the return to the
    // foreground adds.
    int startsBefore = m_main->gameLoopStarts;
    std::int64_t usesBefore = defaults().integerForKey(AppRatingPrompt::kUseCountKey);
    Application::shared().enterForeground();
    // Once from the foreground, once from the activation after the resign.
    EXPECT_EQ(m_main->gameLoopStarts, startsBefore + 2);
    EXPECT_TRUE(Application::shared().isIdleTimerDisabled());
    // One return counts as one use, although the render loop is started twice on the way.
    EXPECT_EQ(defaults().integerForKey(AppRatingPrompt::kUseCountKey), usesBefore + 1);
}

// View mode 0 is the garden here. An invite that arrives in mode 1 is dropped, not kept for later.
TEST_F(TessalyAppDelegateTest, AnInviteOpensTheSocialPopupOnlyInTheGarden)
{
    launch();
    Value invite = Value::dictionary({ { "event_type", TessalyAppDelegate::kInviteReceivedEvent } });
    m_popups->setViewMode(1);
    Application::shared().receiveRemoteNotification(invite);
    EXPECT_EQ(m_popups->count(names::kSocialPopUp), 0);

    m_popups->setViewMode(0);
    Application::shared().receiveRemoteNotification(invite);
    Application::shared().receiveRemoteNotification(Value::dictionary({ { "event_type", "OTHER" } }));
    // Exactly one popup: the invite from mode 1 did not show up late, and the event type OTHER
    // opened nothing.
    ASSERT_EQ(m_popups->count(names::kSocialPopUp), 1);
    EXPECT_EQ(m_popups->popups().back().data, Value::dictionary({ { "index", 1 }, { "closePopup", true } }));

    // A local notification carries the same dictionary as its userInfo and opens the popup in the
    // same way.
    LocalNotification local;
    local.userInfo = invite;
    Application::shared().presentLocalNotificationNow(local);
    EXPECT_EQ(m_popups->count(names::kSocialPopUp), 2);
}

} // namespace
} // namespace tessaly
