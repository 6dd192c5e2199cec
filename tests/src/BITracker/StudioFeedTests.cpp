/*
 * Sends tracker events over the real transport to a local server and checks what the server
 * recorded. SetUp reads the feed settings from the server's environment, then builds the tracker
 * and its wrapper; studioFeed fetches the request log, and the other helpers search it. Delivery
 * is asynchronous, so a test waits with the loop until the lines it needs have arrived, except
 * after termination, where the line must be there already.
 */
#include "AnalyticsTestSupport.h"
#include "BITracker/TrackerWrapper.h"
#include "BITracker/UrlBITransport.h"
#include "BITracker/fakes/RecordingTrackerEnvironment.h"
#include "foundation/StringUtils.h"
#include "foundation/UrlSession.h"
#include "support/DevServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace tessaly {
namespace {

using Json = test::DevServerProcess::Json;

// The tracker over the real transport, configured from the local server's environment, whose
// studio feed records every line it receives.
class StudioFeedTest : public test::DevServerFixture {
protected:
    test::DevServerOptions serverOptions() const override
    {
        test::DevServerOptions options;
        options.demoContent = false;
        return options;
    }

    void SetUp() override
    {
        DevServerFixture::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so without this check the
        // code below would go on with a server that may not have started.
        if (HasFatalFailure())
            return;
        auto environment = UrlSession::propertyListFromUrl(server().environmentUrl(), 10);
        ASSERT_TRUE(environment) << environment.error();
        // These settings have to be in place before the wrapper is initialized, which happens
        // later in each test.
        m_environment->biURL = stringValueOf((*environment)["biURL"]);
        m_environment->biLangCode = stringValueOf((*environment)["biLangCode"]);
        m_environment->biAppTag = stringValueOf((*environment)["biAppTag"]);
        m_environment->biLogThreshold = intValueOf((*environment)["biLogThreshold"]);
        m_tracker = std::make_unique<Tracker>(std::make_shared<UrlBITransport>(), &m_center);
        // The wrapper holds a plain pointer to the tracker, which the fixture owns.
        m_wrapper = std::make_unique<TrackerWrapper>(m_environment, m_tracker.get());
    }

    void TearDown() override
    {
        // The wrapper goes first because it points to the tracker, and both go while the server is
        // still up to receive what they send on the way out. After a SetUp that ended early both
        // are null and the resets do nothing.
        m_wrapper.reset();
        m_tracker.reset();
        DevServerFixture::TearDown();
    }

    std::vector<Json> studioFeed()
    {
        // Each call fetches the log anew. If that fails, the list is empty, so a waiting caller
        // simply tries again.
        auto log = server().requestLog();
        std::vector<Json> lines;
        if (log)
            for (const Json& entry : *log)
                if (entry.value("feed", "") == "studio")
                    lines.push_back(entry);
        return lines;
    }
    bool waitForStudio(std::size_t count)
    {
        // Passes on "at least count", so an extra line does not hold it up; tests that care about
        // the exact lines compare tags() as well.
        return loop().runUntil([&] { return studioFeed().size() >= count; }, 10);
    }
    // The recorded line whose query has name = value.
    Json lineWith(const std::string& name, const std::string& value)
    {
        for (const Json& entry : studioFeed())
            if (entry["query"].contains(name) && entry["query"][name] == value)
                return entry;
        // A null value, for which is_object() is false; callers use that to test whether the line
        // has arrived.
        return Json();
    }
    std::multiset<std::string> tags()
    {
        // A multiset compares without regard to arrival order but still notices an event that was
        // sent twice.
        std::multiset<std::string> seen;
        for (const Json& entry : studioFeed())
            seen.insert(entry["query"].value("tag", "?"));
        return seen;
    }

    // Declared ahead of the tracker, so the test device is installed before the tracker is built
    // and removed after it is gone.
    test::ScopedTestDevice m_device;
    NotificationCenter m_center;
    std::shared_ptr<RecordingTrackerEnvironment> m_environment = std::make_shared<RecordingTrackerEnvironment>();
    std::unique_ptr<Tracker> m_tracker;
    std::unique_ptr<TrackerWrapper> m_wrapper;
};

TEST_F(StudioFeedTest, StartReachesTheFeedWithTheCommonPairs)
{
    m_wrapper->initialize();
    ASSERT_TRUE(waitForStudio(3));
    EXPECT_EQ(tags(), (std::multiset<std::string> { "step_timing", "user_info", "system" }));

    const Json info = lineWith("tag", "user_info");
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info["method"], "GET");
    EXPECT_EQ(info["path"], "/bi/track");
    const Json& query = info["query"];
    EXPECT_EQ(query["app"], "tessaly_cn");
    EXPECT_EQ(query["user_id"], "1001");
    EXPECT_EQ(query["view_network"], "i");
    EXPECT_EQ(query["lang"], "zh_CN");
    EXPECT_EQ(query["device_id"], "***") << "the server's log masks the device";
    EXPECT_FALSE(query.contains("gender")) << "empty values stay off the line";
}

TEST_F(StudioFeedTest, OutsideTextArrivesAsOneValue)
{
    m_wrapper->initialize();
    m_wrapper->setDefaultPlayerStatsLevel(9, 880);
    // The three start lines are let through first, so they cannot be mixed up with the events
    // below.
    ASSERT_TRUE(waitForStudio(3));

    // The item name contains what looks like two more pairs. Unescaped it would add x=1 and a
    // second user_id to the line; escaped, the server reads it back as one value.
    m_wrapper->trackGameActionWithContext("neighbourlist", "gift_friend", true, "Rose & Co&x=1&user_id=666", true);
    m_wrapper->trackErrorFor("GENERAL_NET_FAILURE", "NetController", "no route to host");
    m_wrapper->trackPageview("花园:浏览", false);
    advance(30); // the flush timer (a performance sample falls due too, so count no lines: wait for these)
    ASSERT_TRUE(loop().runUntil(
        [&] {
            return lineWith("action", "gift_friend").is_object() && lineWith("tag", "error").is_object()
                && lineWith("location", "花园:浏览").is_object();
        },
        10));

    const Json gift = lineWith("action", "gift_friend");
    ASSERT_TRUE(gift.is_object());
    EXPECT_EQ(gift["query"]["item_name"], "Rose & Co&x=1&user_id=666");
    EXPECT_EQ(gift["query"]["user_id"], "1001") << "one user_id, not a second one from the item name";
    EXPECT_FALSE(gift["query"].contains("x"));
    EXPECT_EQ(gift["query"]["level"], "9");

    const Json error = lineWith("tag", "error");
    ASSERT_TRUE(error.is_object());
    EXPECT_EQ(error["query"]["message"], "no route to host");
    EXPECT_TRUE(lineWith("location", "花园:浏览").is_object());
}

TEST_F(StudioFeedTest, TerminationIsSentBeforeTheCallReturns)
{
    m_wrapper->initialize();
    ASSERT_TRUE(waitForStudio(3));
    m_wrapper->trackPageview("BuildingDrawerController", true);

    // The notification goes through the same center the tracker was built with. The wrapper is not
    // called directly here.
    m_center.post(Tracker::kWillTerminateNotification);
    // Without running the loop: the synchronous request has been answered already.
    EXPECT_TRUE(lineWith("action", "app_terminated").is_object());

    // The queued page view went out with it, asynchronously.
    ASSERT_TRUE(waitForStudio(5));
    EXPECT_TRUE(lineWith("location", "BuildingDrawerController").is_object());
}

} // namespace
} // namespace tessaly
