// A control whose targets start work (PendingWork) takes no touch until that work has ended, and
// no later tap of a multi-tap whose earlier tap started work; one whose targets start nothing
// answers every tap.
#include "UiFixture.h"

#include "foundation/PendingWork.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/SyntheticTouches.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace tessaly {
namespace {

using test::UiFixture;

struct TapCase {
    const char* name;
    bool startsWork; // the target takes a claim (a server call, a payment, a screen)
    double workSeconds; // when the claim is released after the first tap (< 0: never)
    int taps;
    double apart;
    int expectedActions;
};

void PrintTo(const TapCase& c, std::ostream* os)
{
    *os << c.name;
}

// A shown window of the phone's size under a finger, and the work its controls' taps claim.
class TappedWindow : public UiFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect { 0, 0, 480, 320 });
    SyntheticTouches touch { *window };
    std::vector<PendingWork::Claim> claims;
    void SetUp() override { window->makeKeyAndVisible(); }
};

class ControlWork : public TappedWindow, public ::testing::WithParamInterface<TapCase> {
protected:
    // A button at `frame` whose tap counts in `actions` and, when `startsWork`, claims work until
    // `workSeconds` later (never when negative; 0: answered before the finger can tap again).
    std::shared_ptr<Button> button(Rect frame, int& actions, bool startsWork, double workSeconds)
    {
        auto made = std::make_shared<Button>(frame);
        window->addSubview(made);
        made->addTarget(
            [this, &actions, startsWork, workSeconds](Control&) {
                ++actions;
                if (!startsWork)
                    return;
                claims.push_back(PendingWork::claim());
                if (workSeconds >= 0)
                    RunLoop::main().performAfterDelay(workSeconds, [this] { claims.clear(); });
            },
            ControlEventTouchUpInside);
        return made;
    }
};

TEST_P(ControlWork, TapsAreAnsweredOnlyWhileNoWorkOfTheControlIsUnderWay)
{
    const TapCase& c = GetParam();
    int actions = 0;
    auto control = button({ 100, 100, 80, 40 }, actions, c.startsWork, c.workSeconds);
    touch.tap({ 140, 120 }, c.taps, c.apart);
    EXPECT_EQ(actions, c.expectedActions);
    RunLoop::main().advance((c.workSeconds < 0 ? 5 : c.workSeconds) + Window::kMultiTapInterval + 0.01);
    EXPECT_EQ(control->isHeldByWork(), c.workSeconds < 0 && c.startsWork);
    touch.tap({ 140, 120 });
    EXPECT_EQ(actions, c.expectedActions + (c.workSeconds < 0 && c.startsWork ? 0 : 1)) << "a later tap";
}

INSTANTIATE_TEST_SUITE_P(Taps, ControlWork,
    ::testing::Values(TapCase { "noWorkDoubleTap", false, 0, 2, 0.08, 2 },
        TapCase { "noWorkTripleTap", false, 0, 3, 0.08, 3 },
        TapCase { "workAnsweredLaterDoubleTap", true, 2, 2, 0.08, 1 },
        TapCase { "workAnsweredLaterTripleTap", true, 2, 3, 0.08, 1 },
        // An answer faster than the finger still leaves the later taps of a double tap unanswered.
        TapCase { "workAnsweredAtOnceDoubleTap", true, 0, 2, 0.08, 1 },
        TapCase { "workAnsweredAtOnceTripleTap", true, 0, 3, 0.08, 1 },
        TapCase { "workAnsweredAtOnceSlowerDoubleTap", true, 0, 2, 0.3, 1 },
        // Taps further apart than a double tap are the player's again.
        TapCase { "workAnsweredAtOnceSeparateTaps", true, 0, 2, 0.5, 2 },
        TapCase { "workNeverAnswered", true, -1, 3, 0.3, 1 }),
    [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

// The answer to the first tap replaced the control under the finger (a reloaded table's new row):
// the second tap of the double tap lands on a control that never started anything and is lost
// there too.
TEST_F(TappedWindow, ADoubleTapsSecondTapIsLostOnTheRowTheFirstTapsAnswerPutUnderTheFinger)
{
    int firstRow = 0;
    int newRow = 0;
    std::shared_ptr<Button> replacement;
    auto row = std::make_shared<Button>(Rect { 100, 100, 200, 40 });
    window->addSubview(row);
    row->addTarget(
        [&](Control& sender) {
            ++firstRow;
            // The exchange answers within 10 ms and rebuilds its list.
            auto answered = PendingWork::claim();
            RunLoop::main().performAfterDelay(0.01, [&, answered]() mutable {
                answered.reset();
                sender.removeFromSuperview();
                replacement = std::make_shared<Button>(Rect { 100, 100, 200, 40 });
                replacement->addTarget(
                    [&](Control&) {
                        ++newRow;
                        claims.push_back(PendingWork::claim());
                    },
                    ControlEventTouchUpInside);
                window->addSubview(replacement);
            });
        },
        ControlEventTouchUpInside);
    touch.tap({ 200, 120 });
    RunLoop::main().advance(0.03);
    ASSERT_TRUE(replacement);
    touch.tap({ 200, 120 });
    EXPECT_EQ(firstRow, 1);
    EXPECT_EQ(newRow, 0) << "the double tap's second tap";
    RunLoop::main().advance(Window::kMultiTapInterval + 0.01);
    touch.tap({ 200, 120 });
    EXPECT_EQ(newRow, 1) << "a tap of its own";
}

// A multi-tap whose taps started no work leaves a paying button its first tap: two taps on a
// stepper and then, within a double tap's interval, its buy button next to it buy once. A control
// that has only ever answered without work (the stepper) keeps every tap, after a buy's tap too.
TEST_F(TappedWindow, ControlsThatStartNoWorkKeepEveryTapAndLeaveTheNextPayingButtonItsTap)
{
    int steps = 0;
    int buys = 0;
    auto stepper = std::make_shared<Button>(Rect { 100, 100, 30, 30 });
    stepper->addTarget([&](Control&) { ++steps; }, ControlEventTouchUpInside);
    auto buy = std::make_shared<Button>(Rect { 135, 100, 30, 30 });
    buy->addTarget(
        [&](Control&) {
            ++buys;
            claims.push_back(PendingWork::claim());
        },
        ControlEventTouchUpInside);
    window->addSubview(stepper);
    window->addSubview(buy);
    touch.tap({ 115, 115 }, 2, 0.1);
    touch.tap({ 150, 115 }, 1);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(buys, 1);
    claims.clear();
    touch.tap({ 115, 115 }, 1);
    EXPECT_EQ(steps, 3) << "the stepper's tap right after the buy's";
}

// A callback that ends one work and starts the next (a receipt sent on after a payment) holds the
// same control; work nobody's tap started holds nothing.
TEST_F(UiFixture, AClaimContinuedInACallbackHoldsTheSameControl)
{
    auto button = std::make_shared<Button>(Rect { 0, 0, 10, 10 });
    PendingWork::Claim first;
    button->addTarget([&](Control&) { first = PendingWork::claim(); }, ControlEventTouchUpInside);
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_TRUE(first);
    PendingWork::Claim next;
    {
        PendingWork::Scope answered(first);
        first.reset();
        next = PendingWork::claim();
    }
    RunLoop::main().advance(1);
    EXPECT_TRUE(button->isHeldByWork());
    next.reset();
    EXPECT_FALSE(button->isHeldByWork());
    EXPECT_EQ(button->workClaimed(), 2);
    EXPECT_EQ(PendingWork::claim(), nullptr);
}

} // namespace
} // namespace tessaly
