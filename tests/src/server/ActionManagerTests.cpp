/*
 * Runs the ActionManager with actions whose end the test decides: start one, fetch it with
 * ManualAction::last(), then call success or fail on it. The end goes to the delegate with the
 * caller's id, the action is freed and the running count drops. Where an action is held by
 * weak_ptr, expired() shows that nobody else keeps it; last() gives the newest action, so it is
 * read before the next start. Outcomes gather in a DelegateLog that is owned apart from its
 * delegate and can be read after the delegate is gone.
 */
#include "foundation/PendingWork.h"
#include "server/ErrorVO.h"
#include "src/server/GatewayFixture.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tessaly {
namespace {

using test::DelegateLog;
using test::ManualAction;
using test::RecordingDelegate;

class ActionManagerTest : public test::GatewayFixture { };

// What a caller of a known class starts with typed arguments: they become its parameters as it is made.
class TypedAction : public ManualAction {
public:
    static constexpr const char* kClassName = "TypedAction";
    // Both fields have defaults, so a caller can name n alone, as { .n = 4 } does below.
    struct Args {
        int n = 0;
        std::string label {};
    };
    explicit TypedAction(Args args)
    {
        // Fills the same dictionary that a start by name passes in, so actionParameter()["n"]
        // reads alike after either start.
        m_actionParameter = Value::dictionary({ { "n", args.n }, { "label", args.label } });
    }
};

class UntypedAction : public ManualAction {
public:
    static constexpr const char* kClassName = "UntypedAction";
};

// Swapped by a test for a plain ManualAction registered under its name.
class StoodInAction : public TypedAction {
public:
    static constexpr const char* kClassName = "StoodInAction";
    using TypedAction::TypedAction;
};

// However it is started, an action claims the tap that started it, counts among the running until
// its end, and its end reaches the delegate with the caller's id, on the tap's claim, and frees it.
TEST_F(ActionManagerTest, ATypedActionRunsCountsAndReportsAsOneStartedByName)
{
    struct Case {
        const char* how;
        std::function<void(ActionManager&, int, std::weak_ptr<ActionManagerDelegate>)> start;
        int n;
    };
    // UntypedAction gets no parameters, and its missing "n" reads as 0 through asInt.
    const Case cases[] = {
        { "by name",
            [](ActionManager& m, int id, auto d) {
                m.executeActionId(id, "ManualAction", std::move(d), Value::dictionary({ { "n", 4 } }));
            },
            4 },
        { "typed",
            [](ActionManager& m, int id, auto d) {
                m.execute<TypedAction>(id, std::move(d), { .n = 4, .label = "four" });
            },
            4 },
        { "typed, no arguments", [](ActionManager& m, int id, auto d) { m.execute<UntypedAction>(id, std::move(d)); },
            0 },
        { "typed, a stand-in registered under its name",
            [](ActionManager& m, int id, auto d) {
                m.registerAction<ManualAction>(StoodInAction::kClassName);
                m.execute<StoodInAction>(id, std::move(d), { .n = 4 });
            },
            4 },
    };
    for (const Case& c : cases) {
        for (bool succeed : { true, false }) {
            SCOPED_TRACE(std::string(c.how) + (succeed ? ", succeeding" : ", failing"));
            auto log = std::make_shared<DelegateLog>();
            auto delegate = std::make_shared<RecordingDelegate>(log, true);
            PendingWork::Origin tap;
            {
                // The scope covers just the start, so a tap still busy after it closes is held by
                // the action's own claim.
                PendingWork::Scope scope(tap);
                c.start(*m_actions, 42, delegate);
            }
            std::weak_ptr<ManualAction> action = ManualAction::last();
            ASSERT_FALSE(action.expired());
            EXPECT_EQ(dynamic_cast<StoodInAction*>(action.lock().get()), nullptr);
            EXPECT_EQ(action.lock()->actionParameter()["n"].asInt(), c.n);
            EXPECT_EQ(action.lock()->actionId(), 42);
            EXPECT_EQ(m_actions->runningCount(), 1u);
            EXPECT_TRUE(tap.isBusy()) << "the tap's control is held while the action runs";
            if (succeed)
                action.lock()->success(Value("done"));
            else
                EXPECT_TRUE(action.lock()->fail(Value("refused")));
            // Each lock() above gave a shared_ptr that lasted to the end of its statement, so an
            // action still alive here would be held by something other than the test.
            EXPECT_TRUE(action.expired());
            EXPECT_EQ(m_actions->runningCount(), 0u);
            EXPECT_FALSE(tap.isBusy());
            const auto& heard = succeed ? log->completed : log->failed;
            ASSERT_EQ(heard.size(), 1u);
            // The parentheses around the pair keep the comma in its template arguments from
            // splitting the macro's arguments.
            EXPECT_EQ(heard[0], (std::pair<int, Value>(42, Value(succeed ? "done" : "refused"))));
            EXPECT_TRUE((succeed ? log->failed : log->completed).empty());
        }
    }
}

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
    // Goes away after its call but before the loop turns, so the failure for id 8 finds no
    // delegate.
    gone.reset();
    EXPECT_EQ(m_actions->runningCount(), 0u);
    EXPECT_TRUE(log->failed.empty()) << "not inside the caller's own call";
    EXPECT_TRUE(console.contains(LogLevel::Error, "NoSuchAction"));
    // This turn of the loop delivers the failure for id 7.
    loop().pump();
    ASSERT_EQ(log->failed.size(), 1u);
    EXPECT_EQ(log->failed[0].first, 7);
    // The error sits under "errorVO", the key a server reply uses too, so a delegate can read both
    // in one way.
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
        // With equal ids, the parameter n is what tells the two actions apart.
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
    // Both passes write to one log: the first adds the two completions and the second the two
    // failures, so each list ends with 2.
    ASSERT_EQ(log->completed.size(), 2u);
    ASSERT_EQ(log->failed.size(), 2u);
    // Entries stand in the order in which the actions ended.
    EXPECT_EQ(log->completed[0], (std::pair<int, Value>(1003, Value("one"))));
    EXPECT_EQ(log->completed[1], (std::pair<int, Value>(1003, Value("two"))));
    EXPECT_EQ(log->failed[1], (std::pair<int, Value>(1003, Value("two"))));
}

TEST_F(ActionManagerTest, MissingOrPartialDelegatesAnswerNo)
{
    // No delegate at all: the action runs, its end is only released, fail answers NO.
    m_actions->executeActionId(1, "ManualAction", {}, Value::dictionary());
    std::weak_ptr<ManualAction> lone = ManualAction::last();
    // The false says that nobody handled the failure; the action ends and is released all the
    // same.
    EXPECT_FALSE(lone.lock()->fail(Value()));
    EXPECT_TRUE(lone.expired());

    // A delegate with only the completion: a failure counts as not handled.
    auto partial = std::make_shared<test::CompletionOnlyDelegate>();
    m_actions->executeActionId(2, "ManualAction", partial, Value::dictionary());
    std::weak_ptr<ManualAction> action = ManualAction::last();
    EXPECT_FALSE(action.lock()->fail(Value()));
    EXPECT_TRUE(action.expired());
    // The failure is not passed on as a completion either.
    EXPECT_EQ(partial->completions, 0);
}

TEST_F(ActionManagerTest, ActionWhoseDelegateIsGoneSkipsTheCall)
{
    auto log = std::make_shared<DelegateLog>();
    auto delegate = std::make_shared<RecordingDelegate>(log, true);
    m_actions->executeActionId(5, "ManualAction", delegate, Value::dictionary());
    std::weak_ptr<ManualAction> action = ManualAction::last();
    delegate.reset(); // the caller goes away; the action held it weakly
    // One destruction shows that the reset dropped the last owner; a strong reference in the
    // action would have kept the delegate alive.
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
    // The strong reference lets the later calls reach a live object, so what silences them is that
    // the action has ended, not that it is gone.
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
    // A baseline, so that timers already on the loop do not matter and just the difference is
    // tested.
    std::size_t timersBefore = loop().scheduledTimerCount();
    m_actions->executeActionId(11, "TickingAction", delegate, Value::dictionary());
    EXPECT_EQ(loop().scheduledTimerCount(), timersBefore + 1);
    // The action still runs at 1.0 and has ended with the value 3 by 1.5, so its end lies between
    // the two.
    advance(1.0);
    EXPECT_TRUE(log->completed.empty());
    advance(0.5);
    ASSERT_EQ(log->completed.size(), 1u);
    EXPECT_EQ(log->completed[0].second, Value(3));
    // The timer has to go with the action, or it would keep firing for one that has ended.
    EXPECT_EQ(loop().scheduledTimerCount(), timersBefore);
    EXPECT_EQ(m_actions->runningCount(), 0u);
    // Enough time for a second completion to show if the ticking went on.
    advance(5);
    EXPECT_EQ(log->completed.size(), 1u);
}

} // namespace
} // namespace tessaly
