#include "server/ErrorVO.h"
#include "src/server/GatewayFixture.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::DelegateLog;
using test::ManualAction;
using test::RecordingDelegate;

class ActionManagerTest : public test::GatewayFixture { };

// A forgotten registration is logged as an error and reaches the caller as a failure, after the
// call returned (as a server's refusal would); a caller already gone hears nothing.
TEST_F(ActionManagerTest, UnknownNameRunsNothingAndFailsToItsCallerOnTheNextTurn)
{
    test::ConsoleCapture console;
    auto log = std::make_shared<DelegateLog>();
    auto delegate = std::make_shared<RecordingDelegate>(log);
    auto gone = std::make_shared<RecordingDelegate>(std::make_shared<DelegateLog>());
    m_actions->executeActionId(7, "NoSuchAction", delegate, Value::dictionary());
    m_actions->executeActionId(8, "NoSuchAction", gone, Value::dictionary());
    gone.reset();
    EXPECT_EQ(m_actions->runningCount(), 0u);
    EXPECT_TRUE(log->failed.empty()) << "not inside the caller's own call";
    EXPECT_TRUE(console.contains(LogLevel::Error, "NoSuchAction"));
    loop().pump();
    ASSERT_EQ(log->failed.size(), 1u);
    EXPECT_EQ(log->failed[0].first, 7);
    EXPECT_EQ(ErrorVO::fromValue(log->failed[0].second["errorVO"])->errorCode, ErrorVO::kUnknownAction);
    EXPECT_TRUE(log->completed.empty());
}

TEST_F(ActionManagerTest, EndReachesTheDelegateWithTheCallersIdAndFreesTheAction)
{
    auto log = std::make_shared<DelegateLog>();
    auto delegate = std::make_shared<RecordingDelegate>(log, true);
    for (bool succeed : { true, false }) {
        SCOPED_TRACE(succeed);
        // Two requests with the same id end with the same id.
        m_actions->executeActionId(1003, "ManualAction", delegate, Value::dictionary({ { "n", 1 } }));
        std::weak_ptr<ManualAction> first = ManualAction::last();
        m_actions->executeActionId(1003, "ManualAction", delegate, Value::dictionary({ { "n", 2 } }));
        std::weak_ptr<ManualAction> second = ManualAction::last();
        EXPECT_EQ(m_actions->runningCount(), 2u);
        ASSERT_FALSE(first.expired());
        EXPECT_EQ(first.lock()->actionParameter()["n"].asInt(), 1);
        if (succeed) {
            first.lock()->success(Value("one"));
            second.lock()->success(Value("two"));
        } else {
            EXPECT_TRUE(first.lock()->fail(Value("one")));
            EXPECT_TRUE(second.lock()->fail(Value("two")));
        }
        EXPECT_TRUE(first.expired());
        EXPECT_TRUE(second.expired());
        EXPECT_EQ(m_actions->runningCount(), 0u);
    }
    ASSERT_EQ(log->completed.size(), 2u);
    ASSERT_EQ(log->failed.size(), 2u);
    EXPECT_EQ(log->completed[0], (std::pair<int, Value>(1003, Value("one"))));
    EXPECT_EQ(log->completed[1], (std::pair<int, Value>(1003, Value("two"))));
    EXPECT_EQ(log->failed[1], (std::pair<int, Value>(1003, Value("two"))));
}

TEST_F(ActionManagerTest, MissingOrPartialDelegatesAnswerNo)
{
    // No delegate at all: the action runs, its end is only released, fail answers NO.
    m_actions->executeActionId(1, "ManualAction", {}, Value::dictionary());
    std::weak_ptr<ManualAction> lone = ManualAction::last();
    EXPECT_FALSE(lone.lock()->fail(Value()));
    EXPECT_TRUE(lone.expired());

    // A delegate with only the completion: a failure counts as not handled.
    auto partial = std::make_shared<test::CompletionOnlyDelegate>();
    m_actions->executeActionId(2, "ManualAction", partial, Value::dictionary());
    std::weak_ptr<ManualAction> action = ManualAction::last();
    EXPECT_FALSE(action.lock()->fail(Value()));
    EXPECT_TRUE(action.expired());
    EXPECT_EQ(partial->completions, 0);
}

TEST_F(ActionManagerTest, ActionWhoseDelegateIsGoneSkipsTheCall)
{
    auto log = std::make_shared<DelegateLog>();
    auto delegate = std::make_shared<RecordingDelegate>(log, true);
    m_actions->executeActionId(5, "ManualAction", delegate, Value::dictionary());
    std::weak_ptr<ManualAction> action = ManualAction::last();
    delegate.reset(); // the caller goes away; the action held it weakly
    EXPECT_EQ(log->destroyed, 1);
    EXPECT_FALSE(action.lock()->fail(Value("late")));
    EXPECT_TRUE(log->failed.empty());
    EXPECT_TRUE(action.expired());
}

TEST_F(ActionManagerTest, AnActionEndsOnlyOnce)
{
    auto log = std::make_shared<DelegateLog>();
    auto delegate = std::make_shared<RecordingDelegate>(log);
    m_actions->executeActionId(9, "ManualAction", delegate, Value::dictionary());
    auto action = ManualAction::last().lock(); // kept by the test beyond its end
    action->success(Value(1));
    action->success(Value(2));
    EXPECT_FALSE(action->fail(Value(3)));
    EXPECT_EQ(log->completed.size(), 1u);
    EXPECT_TRUE(log->failed.empty());
}

TEST_F(ActionManagerTest, UpdateTimerRunsOnTheClockAndStopsAtTheEnd)
{
    auto log = std::make_shared<DelegateLog>();
    auto delegate = std::make_shared<RecordingDelegate>(log);
    std::size_t timersBefore = loop().scheduledTimerCount();
    m_actions->executeActionId(11, "TickingAction", delegate, Value::dictionary());
    EXPECT_EQ(loop().scheduledTimerCount(), timersBefore + 1);
    advance(1.0);
    EXPECT_TRUE(log->completed.empty());
    advance(0.5);
    ASSERT_EQ(log->completed.size(), 1u);
    EXPECT_EQ(log->completed[0].second, Value(3));
    EXPECT_EQ(loop().scheduledTimerCount(), timersBefore);
    EXPECT_EQ(m_actions->runningCount(), 0u);
    advance(5);
    EXPECT_EQ(log->completed.size(), 1u);
}

} // namespace
} // namespace tessaly
