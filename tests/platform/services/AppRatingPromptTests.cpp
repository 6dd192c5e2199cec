/*
 * Drives the rating question through launches, foreground entries and significant events on a
 * hand-moved clock, and checks when its alert opens. Each answer is given by dismissing the alert
 * with a button index, after which the clock moves on to show whether the question comes back.
 * Alerts and the application object are shared by the whole process, so the fixture clears them
 * around each test.
 */
#include "services/AppRatingPrompt.h"

#include "foundation/UserDefaults.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"
#include "window/Application.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

constexpr double kDay = 86400;

class AppRatingPromptTest : public test::ManualClockFixture {
protected:
    AppRatingPromptTest() { Application::shared().reset(); }
    ~AppRatingPromptTest() override
    {
        // This body runs before the members are destroyed, so open alerts are dismissed while the
        // prompt still exists.
        for (auto& alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        Application::shared().reset();
    }

    std::shared_ptr<AlertView> alert() const { return m_prompt->visibleAlert(); }
    // Call only while an alert is shown, since the pointer is dereferenced; the tests assert
    // alert() first.
    void answer(int index) { alert()->dismissWithClickedButtonIndex(index, false); }

    // Declared before the prompt, so it is built first and destroyed last.
    test::TempHome m_home;
    std::shared_ptr<AppRatingPrompt> m_prompt = std::make_shared<AppRatingPrompt>();
};

TEST_F(AppRatingPromptTest, AsksOnlyOnceDaysLaunchesAndEventsAreAllReached)
{
    for (int i = 0; i < 5; ++i)
        m_prompt->appLaunched(true);
    m_prompt->userDidSignificantEvent(true);
    EXPECT_FALSE(alert()) << "too early: under 3 days of use";

    advance(3 * kDay);
    // Passing false keeps the question shut; the next call passes true at the same clock time and
    // opens it.
    m_prompt->appLaunched(false);
    EXPECT_FALSE(alert()) << "not allowed to prompt";
    m_prompt->appEnteredForeground(true);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), AppRatingPrompt::kTitle);
    EXPECT_EQ(alert()->numberOfButtons(), 3);

    // Later: asked again after a day, not before.
    answer(AppRatingPrompt::RemindLater);
    advance(kDay / 2);
    m_prompt->appLaunched(true);
    EXPECT_FALSE(alert());
    // Now one and a half days after the answer, past the one-day wait that half a day fell short
    // of.
    advance(kDay);
    m_prompt->appLaunched(true);
    ASSERT_TRUE(alert());

    // Rating opens the store page and ends the questions for good.
    answer(AppRatingPrompt::Rate);
    EXPECT_EQ(Application::shared().openedURLs().size(), 1u);
    advance(10 * kDay);
    m_prompt->userDidSignificantEvent(true);
    EXPECT_FALSE(alert());
}

TEST_F(AppRatingPromptTest, FollowsTheRulesThresholdsAndANoIsFinal)
{
    // The first launch meets neither limit, with one launch and no elapsed day; the second, a day
    // later, meets both.
    m_prompt->setThresholds({ .days = 1, .launches = 2, .significantEvents = 0 });
    m_prompt->appLaunched(true);
    advance(kDay);
    m_prompt->appLaunched(true);
    ASSERT_TRUE(alert());
    answer(AppRatingPrompt::Declined);
    advance(30 * kDay);
    m_prompt->appLaunched(true);
    EXPECT_FALSE(alert());
    EXPECT_TRUE(Application::shared().openedURLs().empty());
}

// The question never opens over a popup: it waits, once, and opens a second after none is shown.
TEST_F(AppRatingPromptTest, WaitsUntilNoPopupIsShown)
{
    bool popup = true;
    // Captured by reference, so clearing `popup` below is seen the next time the prompt asks.
    m_prompt->setPopupShown([&] { return popup; });
    m_prompt->setThresholds({ .days = 0, .launches = 1, .significantEvents = 0 });
    m_prompt->appLaunched(true);
    advance(60);
    EXPECT_FALSE(alert());
    // A second occasion while one question waits must not queue another, so the count stays at 1.
    m_prompt->appEnteredForeground(true);
    EXPECT_EQ(m_prompt->waitingQuestions(), 1u);
    popup = false;
    advance(1);
    ASSERT_TRUE(alert());
    EXPECT_EQ(m_prompt->waitingQuestions(), 0u);
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);
}

} // namespace
} // namespace tessaly
