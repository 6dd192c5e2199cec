/*
 * Checks the tracker itself: which pairs each event carries, when it leaves, and what happens
 * before the start, after a desync and on misuse. Events pass from the tracker through its log
 * queue into a recording transport, and the helpers decode them again, newest first within a
 * flush. Two tables drive most of the coverage, one with a row per event operation and one with a
 * row per timed step. The manual clock moves the flush timer, the performance sampler and the
 * elapsed times together, so a long advance can trigger several of them.
 */
#include "AnalyticsTestSupport.h"
#include "BITracker/Tracker.h"
#include "support/ConsoleCapture.h"
#include "support/ManualClockFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tessaly {
namespace {

using test::FeedEvent;
using test::Pairs;

// Serves both as the address given to the tracker and as the prefix that feedEvents strips, so the
// two uses have to stay the same.
const std::string kTrackerBase = "http://feed.test/bi/track?";
// The five pairs in front of each event's tag, in sending order. view_network is "i" because
// start() passes an empty one, which then follows the network.
const Pairs kCommonPairs = { { "app", "tessaly_cn" }, { "user_id", "1001" }, { "network", "i" },
    { "view_network", "i" }, { "lang", "zh_CN" } };

class TrackerTest : public test::ManualClockFixture {
protected:
    // Starts with the long form. The user id, app, network and language given here are the ones
    // kCommonPairs expects.
    bool start(bool sendStart = true)
    {
        return m_tracker.initializeWithUserID(
            "1001", "tessaly_cn", "i", "1.4.2", sendStart, true, kTrackerBase, "", "zh_CN");
    }
    // Started, with player stats, and nothing waiting or sent.
    void startQuietly()
    {
        // A failed assertion in a helper leaves only the helper, so the test itself would carry
        // on. The stats set below give the level 7 and exp 120 found in the tables.
        ASSERT_TRUE(start());
        m_tracker.setDefaultPlayerStats(BasePlayerStats(7, 120));
        // The system event is still queued after the start. Flushing before clearing removes it
        // too; clearing alone would let it turn up in the first flush of the test. The performance
        // sampler keeps running, with its first sample due 30 seconds after the start.
        m_tracker.flushLogQueue();
        m_transport->sent.clear();
    }
    // Decodes the whole recording on each call, so an index taken earlier is only valid until the
    // transport is cleared.
    std::vector<FeedEvent> events() const { return test::feedEvents(*m_transport, kTrackerBase); }
    std::vector<FeedEvent> eventsTagged(const std::string& tag) const
    {
        std::vector<FeedEvent> matching;
        for (const FeedEvent& event : events())
            if (event.tag() == tag)
                matching.push_back(event);
        return matching;
    }

    // The order of these members matters: the tracker is built from the transport and the center
    // and runs on the test device, so it is declared last and destroyed first.
    test::ScopedTestDevice m_device;
    NotificationCenter m_center;
    std::shared_ptr<RecordingBITransport> m_transport = std::make_shared<RecordingBITransport>();
    Tracker m_tracker { m_transport, &m_center };
};

// One row per event operation: what it sends, and whether it empties the queue at once and
// goes synchronously.
struct EventCase {
    // Used as the test name, and also read by the test for events before initialization, which
    // recognizes the life-cycle rows by it.
    const char* name;
    std::function<void(Tracker&)> call;
    const char* tag; // nullptr: the operation sends nothing
    // The event's own pairs after the tag, in order. Pairs with an empty value are listed to show
    // what the operation was given, and are removed before comparing.
    Pairs pairs;
    bool flushes = false;
    // Set only together with flushes in this table; the test expects the event first and the
    // queued line behind it in either case.
    bool synchronous = false;
};

// Printed in a few words (not as raw bytes), so test names stay the same from run to run.
void PrintTo(const EventCase& c, std::ostream* out)
{
    *out << c.name;
}

// Amounts are written with six decimals, so 5 appears as "5.000000" and 1.5 as "1.500000".
const BaseMoney kGold("gold", 5);
const BaseMoney kSilver("silver", 1.5);

// Builds the table afresh for each caller: the parameterized test and the one that runs each
// operation on a tracker that has not started. The rows also fix some less obvious rules. A
// balance that is not a number leaves out the balance pair, an elapsed time of 0 leaves out
// elapsed_time_ms, an absent path name becomes "default", and a control impression reports
// "control" instead of its variant.
std::vector<EventCase> eventCases()
{
    return {
        { "Error", [](Tracker& t) { t.trackErrorWithContext("NetController", "GENERAL_NET_FAILURE", "timed out"); },
            "error",
            { { "reason", "GENERAL_NET_FAILURE" }, { "context", "NetController" }, { "message", "timed out" } } },
        { "GameAction",
            [](Tracker& t) { t.trackGameActionWithContext("Wonder", "viral_message", true, "Obelisk", true); },
            "game_action",
            { { "context", "Wonder" }, { "action", "viral_message" }, { "exp", "120" }, { "level", "7" },
                { "item_name", "Obelisk" }, { "engaged", "1" } } },
        { "GameActionWithMessageNoItem",
            [](Tracker& t) { t.trackGameActionWithContext("", "app_launch", false, std::nullopt, false, "hello"); },
            "game_action",
            { { "context", "" }, { "action", "app_launch" }, { "exp", "120" }, { "level", "7" }, { "message", "hello" },
                { "engaged", "0" } } },
        { "EnterBackground", [](Tracker& t) { t.appEnteredBackground(); }, "game_action",
            { { "context", "app_lifecycle" }, { "action", "enter_background" }, { "engaged", "0" } }, true },
        { "EnterForeground", [](Tracker& t) { t.appEnteredForeground(); }, "game_action",
            { { "context", "app_lifecycle" }, { "action", "enter_foreground" }, { "engaged", "1" } }, true },
        { "Terminated", [](Tracker& t) { t.appTerminated(); }, "game_action",
            { { "context", "app_lifecycle" }, { "action", "app_terminated" }, { "engaged", "0" } }, true, true },
        { "Launched", [](Tracker& t) { t.appLaunched(); }, nullptr, {} },
        { "Pageview", [](Tracker& t) { t.trackPageviewWithContext("BuildingDrawerController", false); }, "pageview",
            { { "location", "BuildingDrawerController" }, { "engaged", "0" } } },
        { "Popup", [](Tracker& t) { t.trackPopupWithStep("2", "daily_bonus", true); }, "popup",
            { { "tracking_code", "daily_bonus" }, { "step", "2" }, { "engaged", "1" } } },
        { "LevelUp",
            [](Tracker& t) {
                // The extra pairs are written after the balances and before "engaged". The
                // container is passed by pointer and lives until the call has returned.
                NameValuesContainer extra { "reward", "hint" };
                t.trackLevelUp({ kGold, kSilver }, &extra, true, true);
            },
            "level_up",
            { { "exp", "120" }, { "level", "7" }, { "balance_gold", "5.000000" }, { "balance_silver", "1.500000" },
                { "reward", "hint" }, { "engaged", "1" } } },
        { "Money",
            [](Tracker& t) {
                // Produces "subtype" twice: first the one inside the money ("hint"), then the one
                // given to the call ("shop"). The feed line keeps both, in that order.
                t.trackMoneyTransactionWithType("spend", BaseMoney("gold", 3, "hint"), "shop", 17, true, false);
            },
            "money",
            { { "type", "spend" }, { "currency", "gold" }, { "amount", "3.000000" }, { "subtype", "hint" },
                { "subtype", "shop" }, { "balance", "17.000000" }, { "exp", "120" }, { "level", "7" },
                { "engaged", "0" } } },
        { "MoneyWithoutBalance",
            [](Tracker& t) { t.trackMoneyTransactionWithType("earn", kGold, "quest", std::nan(""), true, true); },
            "money",
            { { "type", "earn" }, { "currency", "gold" }, { "amount", "5.000000" }, { "subtype", "" },
                { "subtype", "quest" }, { "exp", "120" }, { "level", "7" }, { "engaged", "1" } } },
        { "StepTiming", [](Tracker& t) { t.trackStepTimingWithContext("page_load", "assets", 12.5, "cdn", "ok"); },
            "step_timing",
            { { "context", "page_load" }, { "location", "assets" }, { "path_name", "cdn" }, { "result", "ok" },
                { "elapsed_time_ms", "12.500000" } },
            true },
        { "StepTimingDefaults", [](Tracker& t) { t.trackStepTimingWithContext("page_load", "splash", 0, ""); },
            "step_timing",
            { { "context", "page_load" }, { "location", "splash" }, { "path_name", "default" }, { "result", "" } },
            true },
        { "StatChange", [](Tracker& t) { t.trackStatChangeForStatName("energy", -3, "scene", "play", false); },
            "user_stat_change",
            { { "stat_name", "energy" }, { "amount", "-3" }, { "action", "play" }, { "context", "scene" },
                { "engaged", "0" } } },
        { "Performance", [](Tracker& t) { t.trackPerformanceWithFPS(0, 12); }, "performance",
            { { "fps", "0" }, { "memory_used", "12.00" }, { "time_since_start", "0" }, { "exp", "120" },
                { "level", "7" } },
            true },
        { "UserInfo", [](Tracker& t) { t.trackUserInfoWithNetworkType("wifi", "zh_CN"); }, "user_info",
            { { "birthday_date", "" }, { "gender", "" }, { "user_locale", "zh_CN" }, { "network_type", "wifi" },
                { "app_version", "1.4.2" }, { "os_version", "5.1" }, { "device_type", "iPad" },
                { "device_id", "$device" } },
            true },
        { "System", [](Tracker& t) { t.trackSystem(); }, "system",
            { { "app_version", "1.4.2" }, { "manufacturer", "Apple" }, { "os", "5.1" }, { "player_type", "iPad" },
                { "platform_string", "Pad2,1" }, { "fp_version", "" } } },
        { "TestImpression", [](Tracker& t) { t.trackTestImpression("newspaper", "B", false); }, "test_impression",
            { { "test", "newspaper" }, { "variant", "B" } } },
        { "TestImpressionControl", [](Tracker& t) { t.trackTestImpression("newspaper", "B", true); }, "test_impression",
            { { "test", "newspaper" }, { "variant", "control" } } },
        { "SendMessage",
            [](Tracker& t) {
                // Three recipients give num_sent 3 and one comma-joined value. The fixed timestamp
                // in the row can match only because the time comes from the test's clock, which
                // this test does not advance.
                t.trackSendMessageWithTrackingCode("gift", { "11", "12", "13" });
            },
            "send_message",
            { { "tracking_code", "gift" }, { "num_sent", "3" }, { "send_timestamp", "1298937600.000000" },
                { "target_user_id", "11,12,13" } } },
        { "SendMessageToNobody", [](Tracker& t) { t.trackSendMessageWithTrackingCode("gift", {}); }, nullptr, {} },
    };
}

class TrackerEvents : public TrackerTest, public ::testing::WithParamInterface<EventCase> { };

TEST_P(TrackerEvents, SendsItsPairsAndFlushesAsItShould)
{
    const EventCase& row = GetParam();
    startQuietly();
    // Shows whether the operation empties the queue: the marker leaves either together with the
    // event or not before the manual flush below.
    m_tracker.trackPageviewWithContext("marker", false); // waits in the queue

    row.call(m_tracker);
    if (row.flushes) {
        // The event and the marker. Even when the event itself is synchronous, the marker behind
        // it still goes asynchronously.
        ASSERT_EQ(m_transport->sent.size(), 2u) << "a flushing event takes the queue with it at once";
        EXPECT_EQ(events()[1].value("location"), "marker");
        EXPECT_FALSE(m_transport->sent[1].synchronous);
    } else {
        EXPECT_TRUE(m_transport->sent.empty());
        // Nothing has left so far, so the flush is done by hand. Both branches then end with the
        // same recording, and the checks below can be shared.
        m_tracker.flushLogQueue();
    }
    // An operation that sends nothing must leave the marker as the single line.
    if (!row.tag) {
        ASSERT_EQ(events().size(), 1u);
        EXPECT_EQ(events()[0].value("location"), "marker");
        return;
    }
    ASSERT_EQ(events().size(), 2u);
    const FeedEvent event = events()[0]; // newest first
    EXPECT_EQ(event.synchronous, row.synchronous);
    // Compares the first five pairs with the common ones; eventPairs() below covers what follows
    // the tag.
    EXPECT_EQ(Pairs(event.pairs.begin(), event.pairs.begin() + 5), kCommonPairs);
    EXPECT_EQ(event.tag(), row.tag);

    // Empty values never reach the feed.
    Pairs expected;
    // Taken by value because the value may be replaced. "$device" stands for the installation
    // identifier, which exists only once the fixture has been built, while the table is made
    // before that.
    for (auto [name, value] : row.pairs) {
        if (value == "$device")
            value = m_device.device().uniqueIdentifier();
        if (!value.empty())
            expected.emplace_back(name, value);
    }
    // Compares lists, so order and repeated names count as well as the values.
    EXPECT_EQ(event.eventPairs(), expected);
}

INSTANTIATE_TEST_SUITE_P(Tracker, TrackerEvents, ::testing::ValuesIn(eventCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackerTest, StartSendsTheStartStepAloneAndQueuesTheSystemEvent)
{
    ASSERT_TRUE(start());
    // The start step flushes at once, but the system event is logged after it and so has to wait
    // for the timer.
    ASSERT_EQ(events().size(), 1u);
    const FeedEvent step = events()[0];
    // The list is complete: the start step has neither elapsed_time_ms nor result, because no time
    // was given and the result is empty.
    EXPECT_EQ(step.pairs,
        (Pairs { { "app", "tessaly_cn" }, { "user_id", "1001" }, { "network", "i" }, { "view_network", "i" },
            { "lang", "zh_CN" }, { "tag", "step_timing" }, { "context", "page_load" }, { "location", "start" },
            { "path_name", "default" } }));

    advance(29.9);
    EXPECT_EQ(events().size(), 1u) << "the system event waits in the queue";
    advance(0.1); // the flush timer, and the first performance sample, which flushes too
    // The flush timer and the sampler fall due at the same moment, so the test does not fix which
    // of them sends first.
    EXPECT_THAT(test::tagsOf(events()), ::testing::UnorderedElementsAre("step_timing", "system", "performance"));
    EXPECT_EQ(m_tracker.appVersion(), "1.4.2");
    EXPECT_EQ(m_tracker.analyticsURL(), kTrackerBase);
}

TEST_F(TrackerTest, ShortFormUsesTheBuiltInAddressAndSendsEachEventAtOnce)
{
    // The address, language and network are left to their defaults here, which is why the events
    // have to be decoded with the built-in address below.
    ASSERT_TRUE(m_tracker.initializeWithUserID("1001", "tessaly_cn"));
    EXPECT_EQ(m_tracker.analyticsURL(), Tracker::kDefaultAnalyticsURL);
    ASSERT_EQ(m_transport->sent.size(), 1u) << "no start step, the system event unqueued";
    const auto system = test::feedEvents(*m_transport, std::string(Tracker::kDefaultAnalyticsURL));
    EXPECT_EQ(system[0].tag(), "system");
    EXPECT_EQ(system[0].value("lang"), "en_US");
    EXPECT_FALSE(system[0].has("network")) << "empty network id is left out";
    EXPECT_FALSE(system[0].has("app_version"));
}

TEST_F(TrackerTest, ViewNetworkDefaultsToTheNetworkAndAGivenOneIsKept)
{
    // Index 3 is view_network and index 4 is lang, after app, user_id and network. An absent
    // language becomes en_US.
    ASSERT_TRUE(m_tracker.initializeWithUserID("1001", "app", "fb", "1", false, true, kTrackerBase, "", std::nullopt));
    EXPECT_EQ(m_tracker.commonPairs().getValueAtIndex(3), "fb");
    EXPECT_EQ(m_tracker.commonPairs().getValueAtIndex(4), "en_US");
    // Takes the tracker back to its uninitialized state, so the second call builds the common
    // pairs anew.
    m_tracker.onDesync();
    ASSERT_TRUE(m_tracker.initializeWithUserID("1001", "app", "fb", "1", false, true, kTrackerBase, "web", "zh_TW"));
    EXPECT_EQ(m_tracker.commonPairs().getValueAtIndex(3), "web");
}

TEST_F(TrackerTest, WithoutAUserIdTrackingDoesNotStart)
{
    test::ConsoleCapture console;
    EXPECT_FALSE(m_tracker.initializeWithUserID("", "tessaly_cn", "i", "1", true, true, kTrackerBase, "", "zh_CN"));
    EXPECT_FALSE(m_tracker.isInitialized());
    EXPECT_TRUE(m_transport->sent.empty());
    EXPECT_TRUE(console.contains(LogLevel::Warning, "bad user id"));
    // Goes past the 30 seconds after which a started tracker would have taken its first sample;
    // there is no sampler at all.
    advance(60);
    EXPECT_EQ(m_tracker.performanceDelegate(), nullptr);
}

TEST_F(TrackerTest, EventsBeforeInitializationAreProgrammingErrorsWithoutEffect)
{
    test::ConsoleCapture console;
    for (const EventCase& row : eventCases()) {
        // Clears the console for each row, or the error of an earlier row would hide a missing
        // one.
        console.clear();
        row.call(m_tracker);
        // Matches on the row names: those beginning with "Enter", "Terminated" and "Launched". A
        // renamed or added life-cycle row has to fit this test.
        const bool lifecycle = std::string(row.name).find("Enter") == 0 || std::string(row.name) == "Terminated"
            || std::string(row.name) == "Launched";
        // The life-cycle handlers stay quiet: they are called by the platform, not the game.
        EXPECT_EQ(console.contains(LogLevel::Error, Tracker::kNotInitializedError), !lifecycle) << row.name;
    }
    m_tracker.trackDataLoadingStart("catalog");
    m_tracker.preloadComplete();
    // Long enough for four flush periods and for the samples at 30 and 90 seconds, had anything
    // been started.
    advance(120);
    EXPECT_TRUE(m_transport->sent.empty());
}

TEST_F(TrackerTest, LifecycleNotificationsReachTheTracker)
{
    m_center.post(Tracker::kDidEnterBackgroundNotification);
    EXPECT_TRUE(m_transport->sent.empty()) << "not yet tracking";

    startQuietly();
    // The launch notification is accepted but sends nothing, like the "Launched" row of the table.
    m_center.post(Tracker::kDidFinishLaunchingNotification);
    EXPECT_TRUE(m_transport->sent.empty());
    m_center.post(Tracker::kDidEnterBackgroundNotification);
    m_center.post(Tracker::kWillEnterForegroundNotification);
    m_center.post(Tracker::kWillTerminateNotification);
    // Each of the three flushes at once, so they stand in the order posted; newest first applies
    // only within a single flush.
    ASSERT_EQ(events().size(), 3u);
    EXPECT_EQ(events()[0].value("action"), "enter_background");
    EXPECT_EQ(events()[1].value("action"), "enter_foreground");
    EXPECT_EQ(events()[2].value("action"), "app_terminated");
    EXPECT_TRUE(events()[2].synchronous);
}

TEST_F(TrackerTest, EventsThatNeedPlayerStatsFailWithoutThem)
{
    // Uses start() instead of startQuietly(), because the latter would set the player stats this
    // test has to do without.
    ASSERT_TRUE(start());
    m_tracker.flushLogQueue();
    m_transport->sent.clear();
    test::ConsoleCapture console;

    m_tracker.trackGameActionWithContext("Wonder", "viral_message", true, std::nullopt, true);
    m_tracker.trackLevelUp({ kGold }, nullptr, true, true);
    // Both calls above are dropped with this error. Money and performance events are still sent,
    // just without exp and level.
    EXPECT_TRUE(console.contains(LogLevel::Error, Tracker::kNoPlayerStatsError));
    m_tracker.trackMoneyTransactionWithType("spend", kGold, "shop", 1, true, true);
    m_tracker.trackPerformanceWithFPS(3, 1);
    m_tracker.flushLogQueue();

    // The performance event flushes and takes the waiting money event with it, so the newer one
    // comes first. Neither the game action nor the level-up is in the list.
    EXPECT_THAT(test::tagsOf(events()), ::testing::ElementsAre("performance", "money"));
    for (const FeedEvent& event : events())
        EXPECT_FALSE(event.has("exp") || event.has("level"));
}

// The start and end of each timed loading step: the end carries the elapsed milliseconds and,
// when bytes were loaded, adds to the loaded totals.
struct StepCase {
    const char* name;
    std::function<void(Tracker&)> begin;
    std::function<void(Tracker&)> end;
    Pairs startPairs; // context, location
    Pairs endPairs;
    // Bytes the step adds to the totals. Zero also means that its time is not counted and that a
    // performance event carries no loading pairs.
    double countedBytes;
};

// Printed in a few words (not as raw bytes), so test names stay the same from run to run.
void PrintTo(const StepCase& c, std::ostream* out)
{
    *out << c.name;
}

class TrackerSteps : public TrackerTest, public ::testing::WithParamInterface<StepCase> { };

TEST_P(TrackerSteps, TimeTheStepAndCountLoadedBytes)
{
    const StepCase& row = GetParam();
    startQuietly();
    row.begin(m_tracker);
    // 2.5 seconds, which the end event has to report as "2500.000000" milliseconds.
    advance(2.5);
    row.end(m_tracker);
    ASSERT_EQ(events().size(), 2u) << "step events go out at once";
    const auto first = events()[0].eventPairs();
    const auto last = events()[1].eventPairs();
    // Compares context and location only; path_name and the other pairs behind them belong to the
    // event table.
    EXPECT_EQ(Pairs(first.begin(), first.begin() + 2), row.startPairs);
    EXPECT_FALSE(events()[0].has("elapsed_time_ms"));
    EXPECT_EQ(Pairs(last.begin(), last.begin() + 2), row.endPairs);
    EXPECT_EQ(events()[1].value("elapsed_time_ms"), "2500.000000");
    EXPECT_EQ(m_tracker.totalLoadedBytes(), row.countedBytes);
    // The loading time grows together with the bytes, so a step without bytes leaves it at 0
    // although it took 2500 ms.
    EXPECT_EQ(m_tracker.totalLoadedTime(), row.countedBytes > 0 ? 2500.0 : 0.0);

    // Nothing is queued at this point, so the performance event is sent alone and is the last one
    // recorded.
    m_tracker.trackPerformanceWithFPS(0, 1);
    EXPECT_EQ(events().back().has("loaded_bytes"), row.countedBytes > 0);
    EXPECT_EQ(events().back().has("loading_time"), row.countedBytes > 0);
}

// The start and end locations are built from the kind of step, its label and "_start" or "_end",
// as in dataLoading_catalog_end; a runtime load uses its block name instead. PreloadComplete is
// different: its end belongs to the page_load timing begun by the tracker's start, not to the
// splash step. It still reads 2500 ms because the clock stands still between the start and
// row.begin.
INSTANTIATE_TEST_SUITE_P(Tracker, TrackerSteps,
    ::testing::Values(StepCase { "DataLoading", [](Tracker& t) { t.trackDataLoadingStart("catalog"); },
                          [](Tracker& t) { t.trackDataLoadingEnd(2048, "catalog"); },
                          { { "context", "page_load" }, { "location", "dataLoading_catalog_start" } },
                          { { "context", "page_load" }, { "location", "dataLoading_catalog_end" } }, 2048 },
        StepCase { "AssetLoadingWithoutBytes", [](Tracker& t) { t.trackAssetLoadingStart("bld"); },
            [](Tracker& t) { t.trackAssetLoadingEnd(0, "bld"); },
            { { "context", "page_load" }, { "location", "assetLoading_bld_start" } },
            { { "context", "page_load" }, { "location", "assetLoading_bld_end" } }, 0 },
        StepCase { "RuntimeLoad", [](Tracker& t) { t.trackRuntimeLoadStepStartWithBlockName("Scene", "scene_7"); },
            [](Tracker& t) { t.trackRuntimeLoadStepEndWithBlockName("Scene", 512, "scene_7"); },
            { { "context", "Scene" }, { "location", "scene_7_start" } },
            { { "context", "Scene" }, { "location", "scene_7_end" } }, 512 },
        StepCase { "SocialCall", [](Tracker& t) { t.trackSocialCallRequestWithLabel("friends"); },
            [](Tracker& t) { t.trackSocialCallResponseWithLabel("friends"); },
            { { "context", "socialPlatformCall_friends" }, { "location", "start" } },
            { { "context", "socialPlatformCall_friends" }, { "location", "end" } }, 0 },
        StepCase { "PreloadComplete", [](Tracker& t) { t.trackPageLoadStepForLocation("splash"); },
            [](Tracker& t) { t.preloadComplete(); }, { { "context", "page_load" }, { "location", "splash" } },
            { { "context", "page_load" }, { "location", "end" } }, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackerTest, TimingErrorsHaveNoEffect)
{
    startQuietly();
    test::ConsoleCapture console;

    // Started at 0 s, started again at 1 s and read at 2 s. The second start is refused, so the
    // result is 2000 ms and not 1000. Reading removes the key, which is why the next read finds
    // nothing.
    m_tracker.startTimingForKey("k");
    advance(1);
    m_tracker.startTimingForKey("k");
    EXPECT_TRUE(console.contains(LogLevel::Error, "Timing has already been started for k"));
    advance(1);
    EXPECT_EQ(m_tracker.getElapsedTimeForKey("k"), 2000.0) << "the first start stands";
    EXPECT_EQ(m_tracker.getElapsedTimeForKey("k"), std::nullopt);
    EXPECT_TRUE(console.contains(LogLevel::Error, "Key does not exist"));
    // An empty key gives 0 with a warning, unlike an unknown key, which gives no value and an
    // error.
    EXPECT_EQ(m_tracker.getElapsedTimeForKey(""), 0.0);
    EXPECT_TRUE(console.contains(LogLevel::Warning, "WARNING"));

    m_tracker.preloadComplete(); // the "page_load" timing of the start
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].value("location"), "end");
    // The earlier lookup logged the same "Key does not exist" text, so the console has to be
    // emptied before it is checked again.
    console.clear();
    m_tracker.preloadComplete();
    m_tracker.trackDataLoadingEnd(100, "never_started");
    EXPECT_TRUE(console.contains(LogLevel::Error, "Key does not exist"));
    // Neither call sent an event, and the 100 bytes of the step that was not started stay out of
    // the totals.
    EXPECT_EQ(events().size(), 1u);
    EXPECT_EQ(m_tracker.totalLoadedBytes(), 0);
}

TEST_F(TrackerTest, PerformanceSamplesComeAtFixedTimesAndThenStop)
{
    startQuietly();
    std::vector<int> sampleTimes;
    // Goes on to 4000 s to show that sampling ends. The gaps double from 30 to 960 seconds, so a
    // seventh sample would be due at 1890 + 1920 = 3810 s.
    for (int second = 1; second <= 4000; ++second) {
        // Ten frames are posted before each of the first 30 steps, so all 300 are counted when the
        // first sample is taken at 30 s, giving 300 / 30 = 10 fps.
        if (second <= 30)
            for (int frame = 0; frame < 10; ++frame)
                m_center.post(PerformanceDelegate::kCountFrameNotification);
        advance(1);
        // Stepping a single second at a time pins each sample to the second in which it appeared.
        if (eventsTagged("performance").size() > sampleTimes.size())
            sampleTimes.push_back(second);
    }
    EXPECT_EQ(sampleTimes, (std::vector<int> { 30, 90, 210, 450, 930, 1890 }));
    EXPECT_FALSE(m_tracker.performanceDelegate()->running());

    const auto samples = eventsTagged("performance");
    EXPECT_EQ(samples[0].value("fps"), "10") << "300 frames in 30 s";
    EXPECT_EQ(samples[1].value("fps"), "0") << "the frame count starts again after each sample";
    // Given in milliseconds since the start, unlike the seconds collected above.
    EXPECT_EQ(samples[0].value("time_since_start"), "30000");
    EXPECT_EQ(samples[5].value("time_since_start"), "1890000");
    // The amount depends on the machine, so only its form is checked: a whole number followed by
    // ".00".
    EXPECT_THAT(samples[0].value("memory_used"), ::testing::MatchesRegex("[0-9]+\\.00"));
    EXPECT_EQ(samples[0].value("level"), "7");
}

TEST_F(TrackerTest, StartingTheMonitorTwiceIsAProgrammingError)
{
    startQuietly();
    test::ConsoleCapture console;
    // startQuietly() has already started the sampler, so this call is refused. Had it taken over
    // with its 5-second interval, more than the one sample would have been sent by 30 seconds.
    m_tracker.startPerformanceMonitorWithIntervalSeconds(5, 2);
    EXPECT_TRUE(console.contains(LogLevel::Error, "Can not start performance monitor while it is already running."));
    advance(30);
    EXPECT_EQ(eventsTagged("performance").size(), 1u);
}

TEST_F(TrackerTest, AfterDesyncTheNextStartSendsNoStartOrSystemEvent)
{
    startQuietly();
    // Gives the loaded totals something to lose, and the page view leaves a line in the queue. The
    // step events flush at once and are cleared away, so only that line remains for the desync to
    // send.
    m_tracker.trackDataLoadingStart("catalog");
    m_tracker.trackDataLoadingEnd(10, "catalog");
    m_tracker.trackPageviewWithContext("queued", true);
    m_transport->sent.clear();

    m_tracker.onDesync();
    ASSERT_EQ(events().size(), 1u) << "the queue goes out when the log manager is let go";
    EXPECT_EQ(events()[0].value("location"), "queued");
    EXPECT_FALSE(m_tracker.isInitialized());
    EXPECT_EQ(m_tracker.totalLoadedBytes(), 0);
    EXPECT_EQ(m_tracker.appVersion(), "");

    // Two flush periods, and past the first sample time of the old sampler.
    advance(60); // no sampler, no flush timer
    EXPECT_EQ(events().size(), 1u);
    m_transport->sent.clear();

    // Asks for the start step, as the default argument does, but the earlier desync suppresses it
    // together with the system event.
    ASSERT_TRUE(start());
    EXPECT_TRUE(m_tracker.isInitialized());
    m_tracker.flushLogQueue();
    EXPECT_TRUE(m_transport->sent.empty()) << "no start step, no system event";
    test::ConsoleCapture console;
    m_tracker.preloadComplete();
    EXPECT_TRUE(console.contains(LogLevel::Error, "Key does not exist")) << "no page_load timing either";

    // The first sample again comes 30 seconds after this start; the time that passed before it
    // does not count.
    advance(30);
    EXPECT_EQ(eventsTagged("performance").size(), 1u) << "sampling starts again";
}

TEST_F(TrackerTest, NilEventPairsAreRefused)
{
    startQuietly();
    test::ConsoleCapture console;
    // The call asks for a flush, so an accepted event would already be in the transport when it is
    // checked.
    m_tracker.analysisLogWithTag(Tracker::GameAction, nullptr, true, false);
    EXPECT_TRUE(m_transport->sent.empty());
    EXPECT_TRUE(console.contains(LogLevel::Warning, "WARNING"));
}

} // namespace
} // namespace tessaly
