/*
 * Drives the shared application object through launch, background, notifications and URL opening,
 * and reads back what it told its delegate and its observers. A recording delegate turns callbacks
 * into lines of text while an observer collects the names of posted notifications, so order can be
 * compared as plain lists. Time comes from a manual clock: scheduled notifications and run-loop
 * answers arrive when a test calls advance. Because the application object is shared between
 * tests, it is reset before and after each one.
 */
#include "support/ManualClockFixture.h"

#include "foundation/FileUtils.h"
#include "foundation/NotificationCenter.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ResourcePaths.h"
#include "ui/ViewController.h"
#include "window/Application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly {
namespace {

// Writes down every call, so tests compare the order of the life cycle.
struct Recorder : ApplicationDelegate {
    std::vector<std::string> calls;
    bool applicationDidFinishLaunching(Application&, const Value& options) override
    {
        // The text carries a value from the launch options, which shows that they reached the
        // delegate and not merely that it was called.
        calls.push_back("launched " + options["from"].asString());
        return true;
    }
    void applicationWillResignActive(Application&) override { calls.push_back("resign"); }
    void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
    void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { calls.push_back("foreground"); }
    void applicationWillTerminate(Application&) override { calls.push_back("terminate"); }
    void applicationDidReceiveMemoryWarning(Application&) override { calls.push_back("memory"); }
    void didReceiveLocalNotification(Application&, const LocalNotification& n) override
    {
        calls.push_back("local " + n.alertBody + " " + n.userInfo["event_type"].asString());
    }
    void didRegisterForRemoteNotifications(Application&, const std::vector<std::uint8_t>& token) override
    {
        // Only the length is recorded, since the token's bytes change with the device identifier.
        calls.push_back("token " + std::to_string(token.size()));
    }
    void didFailToRegisterForRemoteNotifications(Application&, const std::string& error) override
    {
        calls.push_back("no token: " + error);
    }
    void didReceiveRemoteNotification(Application&, const Value& info) override
    {
        calls.push_back("push " + info["event_type"].asString());
    }
    bool handleOpenURL(Application&, const std::string& url) override
    {
        calls.push_back("url " + url);
        return true;
    }
};

class ApplicationTests : public test::ManualClockFixture {
protected:
    Application& app = Application::shared();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // Filled by the observer's callback and declared before its token, so it outlives the token:
    // members are destroyed in reverse order.
    std::vector<std::string> posted;
    ObserverToken token = NotificationCenter::defaultCenter().observe(
        "", &app, [this](const Notification& n) { posted.push_back(n.name); });

    void SetUp() override
    {
        // The reset comes before the delegate is set, so that state left by an earlier test goes
        // while the recorder stays.
        app.reset();
        app.setDelegate(recorder);
    }
    void TearDown() override { app.reset(); }
};

TEST_F(ApplicationTests, TheLifeCycleRunsInTheDevicesOrder)
{
    EXPECT_TRUE(app.launch(Value::dictionary({ { "from", "icon" } })));
    EXPECT_EQ(app.state(), ApplicationState::Active);
    // From the active state this takes two steps, resign and then background; the way back
    // likewise gives foreground and then active.
    app.enterBackground();
    app.enterBackground(); // already there: nothing more
    app.enterForeground();
    app.resignActive();
    app.becomeActive();
    // Terminating from the active state adds terminate alone, with no resign before it.
    app.terminate();
    EXPECT_EQ(recorder->calls,
        (std::vector<std::string> { "launched icon", "active", "resign", "background", "foreground", "active", "resign",
            "active", "terminate" }));
    // Notifications match the delegate's calls one for one, nine of each, in the same order.
    EXPECT_EQ(posted,
        (std::vector<std::string> { Application::DidFinishLaunchingNotification,
            Application::DidBecomeActiveNotification, Application::WillResignActiveNotification,
            Application::DidEnterBackgroundNotification, Application::WillEnterForegroundNotification,
            Application::DidBecomeActiveNotification, Application::WillResignActiveNotification,
            Application::DidBecomeActiveNotification, Application::WillTerminateNotification }));
    EXPECT_FALSE(app.launch()) << "launches once";
}

TEST_F(ApplicationTests, AMemoryWarningReachesDelegateObserversImagesAndControllers)
{
    struct Panel : ViewController {
        int warnings = 0;
        void didReceiveMemoryWarning() override { ++warnings; }
    };
    // Only created and held here, not put in a window: being alive is enough for the warning to
    // reach it.
    auto screen = std::make_shared<Panel>();
    // The process id keeps test processes that run at the same time from sharing the folder.
    auto folder = std::filesystem::temp_directory_path() / ("tessaly-app-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // An empty drawing will do, since the test needs a file that loads and not its pixels.
    auto png = Image::draw({ 1, 1 }, 1, [](GraphicsContext&) {})->pngData();
    ASSERT_TRUE(png.ok());
    ASSERT_TRUE(writeFileAtomically(folder / "dot.png", png.value()).ok());
    ResourcePaths::setFolders({ folder });
    // The lookup loads the file and leaves it in the cache, which gives the warning something to
    // clear. The count of 1 also needs the cache to hold nothing from elsewhere.
    ASSERT_NE(Image::named("dot.png"), nullptr);
    EXPECT_EQ(Image::cachedCount(), 1u);
    app.launch();
    app.receiveMemoryWarning();
    EXPECT_EQ(recorder->calls.back(), "memory");
    EXPECT_EQ(posted.back(), Application::DidReceiveMemoryWarningNotification);
    EXPECT_EQ(screen->warnings, 1);
    EXPECT_EQ(Image::cachedCount(), 0u);
    // The folders are set for the whole process, so they are cleared before the directory goes;
    // later lookups would otherwise search a path that no longer exists.
    ResourcePaths::setFolders({});
    std::filesystem::remove_all(folder);
}

TEST_F(ApplicationTests, LocalNotificationsFireOnTheClock)
{
    app.launch();
    // Fire times are absolute points on the loop's clock, so both notifications are built from its
    // present time.
    double now = loop().now();
    LocalNotification energy { now + 60, "local", "Energy is full", "Play", "", 1,
        Value::dictionary({ { "event_type", "ENERGY" } }) };
    LocalNotification build { now + 3600, "", "Built", "", "", 2, Value::dictionary({ { "event_type", "BUILD" } }) };
    app.scheduleLocalNotification(energy);
    app.scheduleLocalNotification(build);
    ASSERT_EQ(app.scheduledLocalNotifications().size(), 2u);
    EXPECT_EQ(app.scheduledLocalNotifications()[0].timeZone, "local");
    // Stops one short of the due time. The next step of 1 reaches it exactly, so a notification
    // fires at its time and not only after it.
    advance(59);
    EXPECT_EQ(recorder->calls.back(), "active");
    advance(1);
    EXPECT_EQ(recorder->calls.back(), "local Energy is full ENERGY");
    EXPECT_EQ(app.scheduledLocalNotifications().size(), 1u);

    // In the background the system shows it instead, with its badge.
    app.enterBackground();
    // The clock stood at now + 60, so this runs to now + 3660, past the second notification's now
    // + 3600.
    advance(3600);
    // The newest entry is still the move to the background, so the delegate was not told of the
    // notification.
    EXPECT_EQ(recorder->calls.back(), "background");
    ASSERT_EQ(app.presentedLocalNotifications().size(), 1u);
    EXPECT_EQ(app.presentedLocalNotifications()[0].alertBody, "Built");
    EXPECT_EQ(app.applicationIconBadgeNumber(), 2);

    app.enterForeground();
    // Its fire time of now + 60 has long passed, so it is already due. Cancelling before the clock
    // runs again is what keeps it from the delegate.
    app.scheduleLocalNotification(energy);
    app.cancelAllLocalNotifications();
    advance(7200);
    EXPECT_TRUE(app.scheduledLocalNotifications().empty());
    EXPECT_EQ(recorder->calls.back(), "active");
}

TEST_F(ApplicationTests, RemoteRegistrationAnswersWithAStandInToken)
{
    app.launch();
    app.registerForRemoteNotificationTypes(Application::RemoteAlert | Application::RemoteBadge);
    EXPECT_EQ(recorder->calls.back(), "active") << "the answer comes from the run loop";
    // Advancing by 0 runs what is waiting in the loop without moving the clock.
    advance(0);
    EXPECT_EQ(recorder->calls.back(), "token 32");
    // Hides the fixture's observer token of the same name; this one holds the device token. It
    // stays the same from call to call and changes with the device identifier.
    auto token = app.standInDeviceToken();
    EXPECT_EQ(token, app.standInDeviceToken());
    app.setDeviceIdentifier("another-device");
    EXPECT_NE(token, app.standInDeviceToken());
    app.setRemoteRegistrationFailure("no network");
    app.registerForRemoteNotificationTypes(Application::RemoteAlert);
    advance(0);
    EXPECT_EQ(recorder->calls.back(), "no token: no network");
    // Unlike the answer to a registration, this reaches the delegate within the call, with no
    // advance.
    app.receiveRemoteNotification(Value::dictionary({ { "event_type", "EVENT_INVITE_RECEIVED" } }));
    EXPECT_EQ(recorder->calls.back(), "push EVENT_INVITE_RECEIVED");
}

TEST_F(ApplicationTests, OnlyAllowedAddressesAreOpened)
{
    struct Case {
        const char* url;
        bool opens;
    };
    // Schemes are compared without regard to case, so HTTPS opens. An address with no colon, or
    // with nothing before it, has no scheme and is refused.
    const Case cases[] = {
        { "http://127.0.0.1/store", true },
        { "HTTPS://example.org", true },
        { "itms-apps://app/1", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "no-scheme", false },
        { ":empty", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(app.openURL(c.url), c.opens) << c.url;
    // Refused addresses leave no entry, so only the three accepted ones are counted.
    EXPECT_EQ(app.openedURLs().size(), 3u);
    // Replaces the list of schemes and does not add to it: http, opened above, is now refused.
    app.setAllowedURLSchemes({ "fb123" });
    EXPECT_TRUE(app.canOpenURL("fb123://authorize"));
    EXPECT_FALSE(app.canOpenURL("http://x"));
    // This is the inward direction: the address is passed to the delegate, whose true comes back
    // as the result.
    EXPECT_TRUE(app.handleOpenURL("fb123://authorize#token=1"));
    EXPECT_EQ(recorder->calls.back(), "url fb123://authorize#token=1");
}

// With the desktop's opener (a window on the desktop), web addresses go to it and nothing else
// does; an opener that cannot start leaves the address unopened.
TEST_F(ApplicationTests, TheDesktopOpensOnlyWebAddresses)
{
    std::vector<std::string> handed;
    bool starts = true;
    // Both locals are captured by reference, so changing starts later changes the opener's answer.
    // The opener must not be called once they are gone; the reset at the end of the test drops it
    // in time.
    app.setURLOpener([&](const std::string& url) {
        handed.push_back(url);
        return starts;
    });
    struct Case {
        const char* url;
        bool opens;
    };
    // The itms-apps address opens in the test above, where no opener is set, but is refused here:
    // with an opener only http and https pass, in either letter case.
    const Case cases[] = {
        { "https://apps.example.com/tessaly/rate", true },
        { "HTTP://127.0.0.1/help", true },
        { "itms-apps://app/1", false },
        { "mailto:a@example.org", false },
        { "tel:123", false },
        { "file:///etc/passwd", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(app.openURL(c.url), c.opens) << c.url;
    // The opener receives the address as written, with HTTP still in capitals.
    EXPECT_EQ(handed, (std::vector<std::string> { "https://apps.example.com/tessaly/rate", "HTTP://127.0.0.1/help" }));
    EXPECT_EQ(app.openedURLs(), handed);
    starts = false;
    // The scheme is allowed, but the opener's false becomes the result and the address is not
    // recorded, so the list stays at 2.
    EXPECT_FALSE(app.openURL("https://example.org"));
    EXPECT_EQ(app.openedURLs().size(), 2u);
    app.reset();
    EXPECT_FALSE(app.hasURLOpener());
}

} // namespace
} // namespace tessaly
