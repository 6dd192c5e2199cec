/*
 * Checks the offer wall client's connect answers and the local notifications that survive a
 * restart. Both work through process-wide shared objects, which the fixture resets around each
 * test. Answers and time move with the manual run loop, so a test calls advance before it looks
 * for them.
 */
#include "services/LocalNotificationStore.h"
#include "services/OfferWallClient.h"

#include "foundation/NotificationCenter.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"
#include "window/Application.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

class ServicesTest : public test::ManualClockFixture {
protected:
    // Reset on both sides of a test: earlier tests may leave state in the shared objects, and this
    // one must not pass its own on.
    ServicesTest()
    {
        Application::shared().reset();
        OfferWallClient::sharedClient().reset();
    }
    ~ServicesTest() override
    {
        Application::shared().reset();
        OfferWallClient::sharedClient().reset();
    }
    test::TempHome m_home;
};

TEST_F(ServicesTest, OfferWallConnectsAnswersByNotificationAndShowsNothing)
{
    std::vector<std::string> heard;
    auto succeeded = NotificationCenter::defaultCenter().observe(OfferWallClient::kConnectSucceededNotification,
        nullptr, [&](const Notification& n) { heard.push_back(n.name); });
    auto failed = NotificationCenter::defaultCenter().observe(
        OfferWallClient::kConnectFailedNotification, nullptr, [&](const Notification& n) { heard.push_back(n.name); });

    OfferWallClient& wall = OfferWallClient::sharedClient();
    // The empty key makes this connect fail; the same publisher with a key succeeds below.
    wall.requestConnect("publisherid", "");
    EXPECT_TRUE(heard.empty()) << "the answer comes on the next turn of the loop";
    // Zero seconds still turns the loop, which delivers the pending answer.
    advance(0);
    wall.requestConnect("publisherid", "key");
    advance(0);
    EXPECT_EQ(heard,
        (std::vector<std::string> {
            OfferWallClient::kConnectFailedNotification, OfferWallClient::kConnectSucceededNotification }));
    EXPECT_TRUE(wall.isConnected());
    EXPECT_TRUE(wall.hasKey());
    EXPECT_EQ(wall.connectRequests(), 2);

    auto view = wall.offersViewWithFrame(Rect(0, 0, 460, 540));
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_EQ(view->frame().size.width, 460);
}

TEST_F(ServicesTest, LocalNotificationsAreKeptInTheHomeAndComeBackInANewProcess)
{
    Application& app = Application::shared();
    double now = loop().now();
    LocalNotificationStore store(app);
    LocalNotification soon;
    soon.fireDate = now + 60;
    soon.alertBody = "Energy is full";
    soon.userInfo = Value::dictionary({ { "event_type", "ENERGY" } });
    LocalNotification later = soon;
    later.fireDate = now + 7200;
    later.alertBody = "Your garden misses you";
    store.scheduleLocalNotification(soon);
    store.scheduleLocalNotification(later);

    auto kept = store.list();
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept->size(), 2u);
    EXPECT_EQ((*kept)[0].alertBody, "Energy is full");
    EXPECT_EQ((*kept)[0].userInfo, soon.userInfo);
    EXPECT_EQ((*kept)[1].fireDate, later.fireDate);

    // A new process: the schedule is gone from memory; what is still ahead comes back.
    app.reset();
    // Now 120 s on, the notification due at 60 s is past and the one due at 7200 s is still ahead.
    advance(120);
    LocalNotificationStore next(app);
    next.restore();
    ASSERT_EQ(app.scheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(app.scheduledLocalNotifications()[0].alertBody, "Your garden misses you");
    // The past entry is gone from the kept list as well, not just from the schedule.
    EXPECT_EQ(next.list()->size(), 1u);

    // Cancelling clears both the application's schedule and the kept list.
    next.cancelAllLocalNotifications();
    EXPECT_TRUE(app.scheduledLocalNotifications().empty());
    EXPECT_TRUE(next.list()->empty());
}

} // namespace
} // namespace tessaly
