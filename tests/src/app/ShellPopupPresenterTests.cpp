// The shell's popups: each fatal one ends the process with its own non-zero status when it is
// dismissed (at once when no one can answer), never 0; the forced-update one stays open.

#include "app/ShellPopupPresenter.h"
#include "support/ManualClockFixture.h"
#include "ui/AlertView.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessaly::test {
namespace {

// Collects exit statuses through a ProcessExit hook instead of letting the process end, and
// provides a key window for the alerts.
class ShellPopupPresenterTests : public ManualClockFixture {
protected:
    void SetUp() override
    {
        // The hook captures this fixture, so it must be taken out again before the fixture is
        // destroyed.
        m_previousHook = ProcessExit::setHook([this](int status) { m_statuses.push_back(status); });
        Screen::main().configure({ 1024, 768 }, 1);
        m_window = std::make_shared<Window>(Screen::main().bounds());
        m_window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Alerts left open by a failed test are dismissed while the hook is still installed.
        // Dismissing a fatal one asks for the process to end, so restoring the old hook first
        // could end the whole test run.
        for (const auto& alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        ProcessExit::setHook(m_previousHook);
    }

    std::vector<int> m_statuses;
    ProcessExit::Hook m_previousHook;
    std::shared_ptr<Window> m_window;
};

TEST_F(ShellPopupPresenterTests, EachFatalPopupEndsTheProcessWithItsStatusWhenDismissed)
{
    struct Case {
        const char* name;
        std::function<void(ShellPopupPresenter&)> show;
        int status;
    };
    const Case cases[] = {
        { "connection", [](ShellPopupPresenter& p) { p.showServiceCallErrorPopUpWithErrorMessage(""); },
            ProcessExit::statusFor(FatalCause::ConnectionError) },
        { "loading failed", [](ShellPopupPresenter& p) { p.showLoadingFailedPopUp(); },
            ProcessExit::statusFor(FatalCause::LoadingFailed) },
        { "service failure", [](ShellPopupPresenter& p) { p.showServiceCallFailurePopUp(std::nullopt, std::nullopt); },
            ProcessExit::statusFor(FatalCause::ServiceFailure) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Statuses gather in the fixture across the cases, and the checks below expect exactly one
        // for each popup.
        m_statuses.clear();
        auto presenter = std::make_shared<ShellPopupPresenter>();
        c.show(*presenter);
        auto shown = AlertView::visibleAlerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(m_statuses.empty()); // up until someone answers
        shown[0]->dismissWithClickedButtonIndex(0, false);
        ASSERT_EQ(m_statuses.size(), 1u);
        EXPECT_EQ(m_statuses[0], c.status);
        // The comparison above would still hold if statusFor itself gave 0, so the non-zero rule
        // needs its own check.
        EXPECT_NE(m_statuses[0], 0);
    }
}

TEST_F(ShellPopupPresenterTests, WithNoOneToAnswerAFatalPopupEndsTheProcessOnTheNextTurn)
{
    // The argument true stands for no one being there to answer. The status must not arrive inside
    // the show call, only once the loop has been pumped.
    auto presenter = std::make_shared<ShellPopupPresenter>(true);
    presenter->showLoadingFailedPopUp();
    EXPECT_TRUE(m_statuses.empty());
    loop().pump();
    EXPECT_EQ(m_statuses, std::vector<int> { ProcessExit::statusFor(FatalCause::LoadingFailed) });
}

TEST_F(ShellPopupPresenterTests, TheForcedUpdatePopupEndsNothing)
{
    // Uses the same true as the test before, so the popup would end the process at the pump if it
    // were treated as fatal; it has to be still visible afterwards, and dismissing it must add no
    // status.
    auto presenter = std::make_shared<ShellPopupPresenter>(true);
    presenter->showForcedUpdatePopUp();
    loop().pump();
    auto shown = AlertView::visibleAlerts();
    ASSERT_EQ(shown.size(), 1u);
    shown[0]->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(m_statuses.empty());
    presenter->showPopup("SocialPopUp", PopupParent::PopupLayer, Value());
    // The list holds the popup opened by name and not the forced-update alert shown earlier.
    EXPECT_EQ(presenter->openedPopups(), std::vector<std::string> { "SocialPopUp" });
}

} // namespace
} // namespace tessaly::test
