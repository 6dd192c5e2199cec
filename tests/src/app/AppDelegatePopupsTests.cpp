/*
 * Checks the popups the delegate shows and the service settings it reads from the application's
 * settings. The popup tests run with an exit hook that stores the status in the fixture, so the
 * end of the process can be asserted from inside it. The settings test needs no fixture, as it
 * only compares values built from dictionaries.
 */
#include "app/AppDelegatePopups.h"
#include "app/AppServiceSettings.h"
#include "server/Backend/ProcessExit.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessaly {
namespace {

class AppDelegatePopupsTest : public test::ManualClockFixture {
protected:
    AppDelegatePopupsTest()
    {
        ProcessExit::setHook([this](int status) { m_status = status; });
    }
    ~AppDelegatePopupsTest() override
    {
        // Leftover alerts are closed while the hook is still set: closing a forced restart popup
        // ends the process through ProcessExit, and the hook is what receives that status here.
        for (auto& alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        ProcessExit::setHook({});
    }
    std::optional<int> m_status;
};

TEST_F(AppDelegatePopupsTest, ClosingTheForcedRestartPopupEndsTheProcessWithItsOwnStatus)
{
    auto popups = std::make_shared<AppDelegatePopups>(nullptr);
    popups->showForceRestartPopup();
    auto alerts = AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), AppDelegatePopups::kForceRestartTitle);
    // Showing the popup must not exit by itself; the status is stored only once the alert is
    // dismissed.
    EXPECT_FALSE(m_status);
    alerts[0]->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(m_status, ProcessExit::statusFor(FatalCause::ForcedRestart));
    EXPECT_NE(m_status, 0);
}

TEST_F(AppDelegatePopupsTest, PopupsByNameGoToThePresenterAndTheViewModeToItsSource)
{
    auto presenter = std::make_shared<RecordingPopupPresenter>();
    int mode = 1;
    AppDelegatePopups popups(presenter, [&] { return mode; });
    EXPECT_EQ(popups.viewMode(), 1);
    popups.showPopup("SocialPopUp", Value::dictionary({ { "index", 1 } }));
    ASSERT_EQ(presenter->popups().size(), 1u);
    EXPECT_EQ(presenter->popups()[0].className, "SocialPopUp");
    // With no presenter and no mode source the view mode falls back to the garden.
    EXPECT_EQ(AppDelegatePopups(nullptr).viewMode(), IAppPopups::kViewModeGarden);
}

TEST(AppServiceSettings, KeepTheDefaultsUnlessGivenAText)
{
    AppServiceSettings defaults = AppServiceSettings::fromApplicationSettings({});
    EXPECT_TRUE(defaults.launchPingAddress.empty()) << "the launch ping is off by default";
    EXPECT_EQ(defaults.offerWallPublisherId, "publisherid");
    EXPECT_EQ(defaults.offerWallKey, "key");

    // The number 42 is not a text, so the key keeps its default, while the two launch ping texts
    // replace theirs.
    AppServiceSettings given
        = AppServiceSettings::fromApplicationSettings(Value::dictionary({ { "launchPingAddress", "http://127.0.0.1:9" },
            { "offerWallPublisherId", "" }, { "offerWallKey", 42 }, { "launchPingAppId", "store-1" } }));
    EXPECT_EQ(given.launchPingAddress, "http://127.0.0.1:9");
    EXPECT_EQ(given.launchPingAppId, "store-1");
    EXPECT_EQ(given.offerWallPublisherId, "publisherid");
    EXPECT_EQ(given.offerWallKey, "key");
}

} // namespace
} // namespace tessaly
