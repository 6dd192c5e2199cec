/*
 * Checks which events a TrackerWrapper puts on the wire and when it stays silent. The fixture
 * joins a Tracker to a recording transport and a recording environment: a test changes settings in
 * m_environment, calls the wrapper and reads the result back through events(). A report has two
 * barriers to pass: the wrapper must be initialized, and the priority of its category must fit the
 * threshold. Reports can wait in a queue, so several tests call flushLogQueue() before they count,
 * and clear m_transport->sent beforehand to keep the start events out of the count.
 */
#include "AnalyticsTestSupport.h"
#include "BITracker/TrackerWrapper.h"
#include "BITracker/fakes/RecordingTrackerEnvironment.h"
#include "support/ConsoleCapture.h"
#include "support/ManualClockFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::FeedEvent;
using ::testing::ElementsAre;

class TrackerWrapperTest : public test::ManualClockFixture {
protected:
    // Parsed anew from the transport on each call, so the result follows later sends and is empty
    // again after m_transport->sent is cleared.
    std::vector<FeedEvent> events() const { return test::feedEvents(*m_transport, m_environment->biURL); }
    // Calls every forwarding operation once.
    void reportOneOfEach()
    {
        m_wrapper.trackGameActionWithContext("", "app_launch", true, std::nullopt, true);
        m_wrapper.trackPageview("SocialPopUp:Gift", true);
        m_wrapper.trackErrorFor("LOADING_FAILED", "StartUp", "bootstrap");
        m_wrapper.trackPopup("1", "coinExchange", true);
        m_wrapper.trackDataLoadingStart("catalog");
        m_wrapper.trackDataLoadingEnd(10, "catalog");
        m_wrapper.trackAssetLoadingStart("bld");
        m_wrapper.trackAssetLoadingEnd(10, "bld");
        m_wrapper.preloadComplete();
    }

    test::ScopedTestDevice m_device;
    NotificationCenter m_center;
    std::shared_ptr<RecordingBITransport> m_transport = std::make_shared<RecordingBITransport>();
    std::shared_ptr<RecordingTrackerEnvironment> m_environment = std::make_shared<RecordingTrackerEnvironment>();
    // Members are built in this order and destroyed in reverse. The tracker takes the address of
    // m_center and the wrapper takes the address of m_tracker, so both must stay declared after
    // what they point to.
    Tracker m_tracker { m_transport, &m_center };
    TrackerWrapper m_wrapper { m_environment, &m_tracker };
};

TEST_F(TrackerWrapperTest, StartSendsTheStepAloneThenUserInfoFlushesTheSystemEvent)
{
    m_wrapper.initialize();
    ASSERT_TRUE(m_wrapper.isInitialized());
    EXPECT_THAT(test::tagsOf(events()), ElementsAre("step_timing", "user_info", "system"));

    // The order was checked just above, so index 1 is the user_info event.
    const FeedEvent info = events()[1];
    EXPECT_EQ(info.value("app"), "tessaly_cn");
    EXPECT_EQ(info.value("user_id"), "1001");
    EXPECT_EQ(info.value("network"), "i");
    EXPECT_EQ(info.value("view_network"), "i");
    EXPECT_EQ(info.value("lang"), "zh_CN");
    EXPECT_EQ(info.value("network_type"), "wifi");
    EXPECT_EQ(info.value("user_locale"), "zh_CN");
    EXPECT_EQ(info.value("app_version"), "1.4.2");
    EXPECT_EQ(info.value("device_id"), m_device.device().uniqueIdentifier());
}

TEST_F(TrackerWrapperTest, NetworkTypeFollowsTheDefaultRoute)
{
    struct Case {
        NetworkKind kind;
        const char* type;
        bool logged;
    };
    const Case cases[] = {
        { NetworkKind::Wwan, "wwan", false },
        { NetworkKind::Wifi, "wifi", false },
        { NetworkKind::None, "wifi", false },
        { NetworkKind::Unknown, "", true },
    };
    // The capture is created inside the loop so that an error logged for one kind can't count for
    // the next. No connection still reports "wifi"; only the unknown kind gives an empty type and
    // an error line.
    for (const Case& c : cases) {
        test::ConsoleCapture console;
        m_device.reachability().setKind(c.kind);
        EXPECT_EQ(m_wrapper.getNetworkType(), c.type) << int(c.kind);
        EXPECT_EQ(console.contains(LogLevel::Error, "Error. Could not recover network reachability flags"), c.logged)
            << int(c.kind);
    }
}

TEST_F(TrackerWrapperTest, EventsBeforeInitializationAreDroppedQuietly)
{
    test::ConsoleCapture console;
    reportOneOfEach();
    EXPECT_FALSE(console.contains(LogLevel::Error, ""));
    // Starting and flushing after the early reports shows that they were dropped, not queued: the
    // feed holds just the three start events.
    m_wrapper.initialize();
    m_wrapper.flushLogQueue();
    EXPECT_THAT(test::tagsOf(events()), ElementsAre("step_timing", "user_info", "system"));
}

TEST_F(TrackerWrapperTest, WithoutAUserIdNothingIsEverSent)
{
    m_environment->userId = "";
    m_wrapper.initialize();
    m_wrapper.initializeWithUserID("");
    m_wrapper.setDefaultPlayerStatsLevel(3, 40);
    reportOneOfEach();
    m_wrapper.flushLogQueue();
    // An hour on the manual clock gives any delayed send the chance to show up before the
    // transport is checked.
    advance(3600);
    EXPECT_FALSE(m_wrapper.isInitialized());
    EXPECT_TRUE(m_transport->sent.empty());
}

TEST_F(TrackerWrapperTest, AMissingConfigurationValueLeavesTrackingOff)
{
    // The loop walks over pointers to members and blanks one setting per round. A fresh
    // environment each time keeps the other two at their defaults, so a single missing value is
    // enough to keep tracking off. All rounds share m_tracker, which must stay uninitialized
    // throughout.
    for (std::string RecordingTrackerEnvironment::*field : { &RecordingTrackerEnvironment::biURL,
             &RecordingTrackerEnvironment::biLangCode, &RecordingTrackerEnvironment::biAppTag }) {
        auto environment = std::make_shared<RecordingTrackerEnvironment>();
        (*environment).*field = "";
        TrackerWrapper wrapper(environment, &m_tracker);
        wrapper.initializeWithUserID("1001");
        EXPECT_FALSE(wrapper.isInitialized());
        EXPECT_FALSE(m_tracker.isInitialized());
    }
    // A null environment is accepted too and leaves the wrapper uninitialized.
    TrackerWrapper unwired(nullptr, &m_tracker);
    unwired.initializeWithUserID("1001");
    EXPECT_FALSE(unwired.isInitialized());
    advance(60);
    EXPECT_TRUE(m_transport->sent.empty());
}

TEST_F(TrackerWrapperTest, PriorityTwoForTheTwentyThreeCategoriesOneForAnyOther)
{
    const std::vector<std::string> priorityTwo = { "catalog", "neighbors", "scene", "consumable", "wonder", "episode",
        "new_size", "new_user_flow_start", "new_user_flow", "quest", "dialog", "iso", "ui_controls", "on", "off",
        "coinExchange", "notEnough-decoration", "notEnough-sceneunlock", "notEnough-scene-premium", "notEnough-hint",
        "notEnough-instantComplete", "notEnough-lowEnergy", "monetization" };
    // The size check complements the loop: the loop finds missing categories, the size shows an
    // added one.
    EXPECT_EQ(m_wrapper.trackerEventPriority().size(), 23u);
    for (const std::string& category : priorityTwo)
        EXPECT_EQ(m_wrapper.getEventPriority(category), 2) << category;
    // Near misses of listed names: another case, a trailing space or a suffix such as ":3" gives
    // priority 1, so the match is exact.
    for (const char* category : { "Wonder", "", "Monetization", "TRACKER_INIT", "PRELOADING_BLOCK", "scene ",
             "SocialPopUp:Gift", "new_user_flow:3" })
        EXPECT_EQ(m_wrapper.getEventPriority(category), 1) << category;
}

// A category passes when its priority is not above the threshold: "monetization" has priority 2,
// so it passes at 2 and is held back at 1. A threshold of 0 or below holds nothing back here, as
// "monetization" at 0 and "scene" at -1 show.
struct GateCase {
    std::int32_t threshold;
    const char* category;
    bool passes;
};

// Printed in a few words (not as raw bytes), so test names stay the same from run to run.
void PrintTo(const GateCase& c, std::ostream* out)
{
    *out << c.category << " at threshold " << c.threshold;
}

class TrackerWrapperGate : public TrackerWrapperTest, public ::testing::WithParamInterface<GateCase> { };

TEST_P(TrackerWrapperGate, PassesWhenThePriorityIsWithinTheThreshold)
{
    // Set before the first canBeLogged() call, because the wrapper reads the threshold once and
    // keeps it.
    m_environment->biLogThreshold = GetParam().threshold;
    EXPECT_EQ(m_wrapper.canBeLogged(GetParam().category), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(TrackerWrapper, TrackerWrapperGate,
    ::testing::Values(GateCase { 2, "monetization", true }, GateCase { 2, "Wonder", true },
        GateCase { 1, "monetization", false }, GateCase { 1, "Wonder", true }, GateCase { 0, "monetization", true },
        GateCase { -1, "scene", true }, GateCase { 5, "scene", true }));

TEST_F(TrackerWrapperTest, TheThresholdIsReadOnceAndGatesEveryForwarder)
{
    m_environment->biLogThreshold = 1;
    m_wrapper.initialize();
    m_wrapper.setDefaultPlayerStatsLevel(3, 40);
    m_transport->sent.clear();

    // With threshold 1 the first three calls are held back, as "monetization", "coinExchange" and
    // "scene" have priority 2. "Wonder" with a capital is not in the table, gets priority 1 and is
    // the one event left.
    m_wrapper.trackGameActionWithContext("monetization", "getGoldFailed", true, std::nullopt, true);
    m_wrapper.trackPopup("1", "coinExchange", true);
    m_wrapper.trackPageview("scene", true);
    m_wrapper.trackGameActionWithContext("Wonder", "viral_message", true, std::nullopt, true);
    m_wrapper.flushLogQueue();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].value("context"), "Wonder");
    EXPECT_EQ(events()[0].value("level"), "3") << "the default stats go with the event";
    EXPECT_EQ(events()[0].value("exp"), "40");
    EXPECT_EQ(m_environment->callCount("getBILogThreshold"), 1);
}

TEST_F(TrackerWrapperTest, ErrorTextsAreEscapedOnceOnTheLine)
{
    m_wrapper.initialize();
    m_transport->sent.clear();
    m_wrapper.trackErrorFor("GENERAL_NET_FAILURE", "NetController", "Server said: try again & x=1");
    m_wrapper.flushLogQueue();
    ASSERT_EQ(events().size(), 1u);
    const FeedEvent error = events()[0];
    EXPECT_THAT(error.line, ::testing::HasSubstr("&message=Server%20said%3A%20try%20again%20%26%20x%3D1"));
    // "%25" is an escaped percent sign, so it would appear if the text were escaped a second time.
    // The escaped "&" also keeps "x=1" inside the message; otherwise the line would gain a field
    // named x.
    EXPECT_THAT(error.line, ::testing::Not(::testing::HasSubstr("%25")));
    EXPECT_EQ(error.value("message"), "Server said: try again & x=1");
    EXPECT_EQ(error.value("reason"), "GENERAL_NET_FAILURE");
    EXPECT_FALSE(error.has("x"));
}

TEST_F(TrackerWrapperTest, AfterDesyncTheNextStartSendsOnlyTheUserInfo)
{
    m_wrapper.initialize();
    m_wrapper.onDesync();
    EXPECT_FALSE(m_wrapper.isInitialized());
    reportOneOfEach();
    // Cleared after the reports made while desynchronized, so had they been queued, the flush
    // below would bring them out beside user_info.
    m_transport->sent.clear();

    m_wrapper.initialize();
    EXPECT_TRUE(m_wrapper.isInitialized());
    m_wrapper.flushLogQueue();
    EXPECT_THAT(test::tagsOf(events()), ElementsAre("user_info"));
}

TEST_F(TrackerWrapperTest, PreloadCompleteEndsThePageLoad)
{
    m_wrapper.initialize();
    advance(4);
    m_transport->sent.clear();
    m_wrapper.preloadComplete();
    // No flush comes first: the event is expected on the transport as soon as preloadComplete()
    // returns. The 4 seconds advanced since the start appear as 4000 milliseconds.
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].value("location"), "end");
    EXPECT_EQ(events()[0].value("elapsed_time_ms"), "4000.000000");
}

} // namespace
} // namespace tessaly
