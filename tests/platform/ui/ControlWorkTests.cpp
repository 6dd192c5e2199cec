// A control whose targets start work (PendingWork) takes no touch until that work has ended and a
// double tap's interval has passed; one whose targets start nothing answers every tap.
#include "UiFixture.h"

#include "foundation/PendingWork.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/SyntheticTouches.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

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

class ControlWork : public UiFixture, public ::testing::WithParamInterface<TapCase> {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect { 0, 0, 480, 320 });
    SyntheticTouches touch { *window };
    void SetUp() override { window->makeKeyAndVisible(); }
};

TEST_P(ControlWork, TapsAreAnsweredOnlyWhileNoWorkOfTheControlIsUnderWay)
{
    const TapCase& c = GetParam();
    auto button = std::make_shared<Button>(Rect { 100, 100, 80, 40 });
    window->addSubview(button);
    std::vector<PendingWork::Claim> claims;
    int actions = 0;
    button->addTarget(
        [&](Control&) {
            ++actions;
            if (!c.startsWork)
                return;
            claims.push_back(PendingWork::claim());
            if (c.workSeconds >= 0)
                RunLoop::main().performAfterDelay(c.workSeconds, [&claims] { claims.clear(); });
        },
        ControlEventTouchUpInside);
    touch.tap({ 140, 120 }, c.taps, c.apart);
    EXPECT_EQ(actions, c.expectedActions);
    RunLoop::main().advance(c.workSeconds < 0 ? 5 : c.workSeconds + Control::kSecondTapQuiet + 0.01);
    EXPECT_EQ(button->isHeldByWork(), c.workSeconds < 0 && c.startsWork);
    touch.tap({ 140, 120 });
    EXPECT_EQ(actions, c.expectedActions + (c.workSeconds < 0 && c.startsWork ? 0 : 1)) << "a later tap";
}

INSTANTIATE_TEST_SUITE_P(Taps, ControlWork,
    ::testing::Values(TapCase { "noWorkDoubleTap", false, 0, 2, 0.08, 2 },
        TapCase { "noWorkTripleTap", false, 0, 3, 0.08, 3 },
        TapCase { "workAnsweredLaterDoubleTap", true, 2, 2, 0.08, 1 },
        TapCase { "workAnsweredLaterTripleTap", true, 2, 3, 0.08, 1 },
        // An answer faster than the finger still leaves the second tap of a double tap unanswered.
        TapCase { "workAnsweredAtOnceDoubleTap", true, 0, 2, 0.08, 1 },
        TapCase { "workAnsweredAtOnceSlowTaps", true, 0, 2, 0.5, 2 },
        TapCase { "workNeverAnswered", true, -1, 3, 0.3, 1 }),
    [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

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
