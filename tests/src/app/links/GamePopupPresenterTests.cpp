/*
 * Checks the presenter that turns the game's popup requests into real popups on the view manager,
 * with and without the headless flag. Fatal popups must end the process with the status of their
 * cause, while a forced update and popups asked for by name must not. The fixture supplies the
 * view manager, a run loop pumped by hand and the list of exit statuses. Because the
 * exit-on-dismiss setting of the generic popup is static, it is reset after a fatal case.
 */
#include "src/shell/popups/PopupFixture.h"

#include "app/links/GamePopupPresenter.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <functional>

namespace tessaly::test {
namespace {

using GamePopupPresenterTest = PopupFixture;

// Pairs a presenter call with the cause whose exit status it must produce; `label` just marks
// failures.
struct FatalCase {
    const char* label;
    std::function<void(GamePopupPresenter&)> show;
    FatalCause cause;
};

// The gateway's fatal popups are the generic popup's fatal messages: each ends the process with
// its own non-zero status, when answered and, headless, on the next turn of the run loop.
TEST_F(GamePopupPresenterTest, EachFatalPopupEndsTheProcessWithItsStatus)
{
    const FatalCase cases[] = {
        { "connection", [](GamePopupPresenter& p) { p.showServiceCallErrorPopUpWithErrorMessage("断线"); },
            FatalCause::ConnectionError },
        { "loading", [](GamePopupPresenter& p) { p.showLoadingFailedPopUp(); }, FatalCause::LoadingFailed },
        { "service",
            [](GamePopupPresenter& p) {
                p.showServiceCallFailurePopUp(std::nullopt, std::string("Multiple Game Sessions Detected"));
            },
            FatalCause::ServiceFailure },
        { "restart", [](GamePopupPresenter& p) { p.showForceRestartPopup(); }, FatalCause::ForcedRestart },
    };
    // Four cases in two modes make eight rounds, each with its own presenter.
    for (bool headless : { false, true }) {
        for (const FatalCase& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (headless ? " headless" : ""));
            // Emptied per round, so the comparison below also proves that the process was ended
            // once and not twice.
            exits.clear();
            auto presenter = std::make_shared<GamePopupPresenter>(headless);
            c.show(*presenter);
            auto popup = generic();
            ASSERT_TRUE(popup);
            EXPECT_TRUE(exits.empty()); // up until someone answers
            // Headless, one turn of the run loop answers the popup; otherwise the test presses its
            // first button.
            if (headless)
                loop.loop().pump();
            else
                popup->button1->sendActionsForControlEvents(ControlEventTouchUpInside);
            EXPECT_EQ(exits, std::vector<int> { ProcessExit::statusFor(c.cause) });
            EXPECT_FALSE(manager->isPopupVisible(GenericPopUp::kClassName));
            // Static state: left set, it would carry over into the next round and into tests that
            // expect no exit on dismissal.
            GenericPopUp::resetExitOnDismiss();
        }
    }
}

TEST_F(GamePopupPresenterTest, TheForcedUpdateStaysAndEndsNothingHeadless)
{
    auto presenter = std::make_shared<GamePopupPresenter>(true);
    presenter->showForcedUpdatePopUp();
    // The same single turn that ends a headless fatal popup; this one must still be open
    // afterwards with no exit recorded.
    loop.loop().pump();
    auto popup = generic();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->panelName(), GenericPopUp::kForcedUpdatePopUp);
    EXPECT_TRUE(popup->hasDelegate());
    EXPECT_TRUE(exits.empty());
}

TEST_F(GamePopupPresenterTest, PopupsByClassNameReachTheViewManager)
{
    auto presenter = std::make_shared<GamePopupPresenter>();
    presenter->showPopup("ProbeA", PopupParent::PopupLayer, Value::dictionary({ { "n", 3 } }));
    // The cast also fails when a panel of another type was opened under that name.
    auto probe = std::dynamic_pointer_cast<ProbePanel>(manager->getPopupIfOpen("ProbeA"));
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->data["n"].asInt(), 3);
    EXPECT_EQ(probe->view()->superview(), manager->popupLayer().get());

    // Data asked for by name cannot make a generic popup fatal.
    presenter->showPopup(GenericPopUp::kClassName, PopupParent::PopupLayer,
        Value::dictionary({ { "message", "x" }, { GenericPopUp::kFatalCauseKey, 3 } }));
    ASSERT_TRUE(generic());
    // The cause passed in the dictionary is ignored: the popup has none, and dismissing it is not
    // set to exit.
    EXPECT_FALSE(generic()->fatalCause());
    EXPECT_FALSE(GenericPopUp::exitOnDismiss());

    // The skip-scene question is the generic popup's canned yes/no question.
    presenter->showPopup(GenericPopUp::kClassName, PopupParent::MainView,
        Value::dictionary({ { "panelName", GenericPopUp::kSkipScenePopup } }));
    // Fetched again, since the second request has to show the question in place of the plain
    // message opened before.
    auto question = generic();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->style(), GenericPopUp::kPopUpYesNo);
    EXPECT_EQ(question->messageText->text(), "SkipScenePopup.body");
    EXPECT_TRUE(question->hasDelegate());
}

} // namespace
} // namespace tessaly::test
