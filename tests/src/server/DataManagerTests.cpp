/*
 * Drives a DataManager with hand-built replies and checks what comes of them: the caller's
 * completion or failure callback, the popup shown, the server clock and the quest update. Most
 * tests start an echo action whose call stays held in the NetController, take that call back and
 * pass a reply to the DataManager with the call's own success and failure records. The recording
 * fakes of the fixture then show which side effects took place. The fakes outlive a gateway reset,
 * so loops that build a new gateway for a pass also empty the fakes they are about to read.
 */
#include "src/server/GatewayFixture.h"

#include "server/ErrorVO.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessaly {
namespace {

using test::DelegateLog;
using test::EchoCallAction;
using test::RecordingDelegate;
using Kind = RecordingPopupPresenter::Kind;

// The forms an errorVO can take in a reply. The first three mean success, so code 0 counts as no
// error; 906 and 12 are both errors but follow different paths, since 906 skips the caller's
// callbacks and 12 goes through them.
enum class ErrorShape { Null, Absent, Code0, Code906, Code12 };

const char* name(ErrorShape shape)
{
    switch (shape) {
    case ErrorShape::Null: return "errorVO null";
    case ErrorShape::Absent: return "errorVO absent";
    case ErrorShape::Code0: return "errCode 0";
    case ErrorShape::Code906: return "errCode 906";
    case ErrorShape::Code12: return "errCode 12";
    }
    // Reached only by a value outside the enumerators; without it the function would run off its
    // end for such a value.
    return "?";
}

class DataManagerTest : public test::GatewayFixture {
protected:
    DataManagerTest()
    {
        // The values differ from their keys on purpose: a missing text answers with its key path,
        // so "Title-a1" proves that the store was read and "DataManager.a1" that it was not.
        m_texts->texts
            = { { "DataManager.a1", "Title-a1" }, { "DataManager.a2", "OK-a2" }, { "DataManager.a3", "Message-a3" } };
    }

    // Runs an echo action whose call is held (no meta data yet); the caller keeps no
    // reference to its delegate. Answers the held call.
    std::shared_ptr<AMFRemotingCall> sendHeld(
        const std::shared_ptr<DelegateLog>& log, bool handles, std::weak_ptr<ActionManagerDelegate>* weakDelegate)
    {
        // The only strong reference on the test's side. runEcho takes a weak pointer, so once this
        // function returns the delegate lives only if the gateway holds it, and the weak pointer
        // handed out tells the two cases apart.
        auto delegate = std::make_shared<RecordingDelegate>(log, handles);
        *weakDelegate = delegate;
        // The action executes before this returns, so its call is already waiting below. The id 42
        // is what the delegate's log must show later.
        runEcho(42, delegate, "shop.buyItems", Value::array({ 1, "two" }));
        // Exactly one held call is expected, so a test that calls this in a loop has to reset the
        // gateway between passes.
        EXPECT_EQ(m_net->heldCallCount(), 1u);
        // The expectation above does not stop the test, so an empty list gives null here and the
        // caller can assert on it instead of reading past the end.
        return m_net->heldCalls().empty() ? nullptr : m_net->heldCalls().back();
    }

    // Hands the reply to the DataManager as the outcome of this call. A record the call does not
    // have is passed as a null pointer. The pointers lead into the call's own records, so the call
    // must stay alive until this returns.
    void reply(AMFRemotingCall& call, const Value& reply, std::int32_t parserType = kParserTypeRecords)
    {
        auto& success = call.successFunc();
        auto& failure = call.failureFunc();
        m_data->handleServiceReply(reply, success ? &*success : nullptr, failure ? &*failure : nullptr, parserType);
    }

    // Builds a complete reply around the chosen errorVO. The message and action matter only for
    // the shapes with a code; Null and Absent ignore them.
    static Value envelope(ErrorShape shape, const Value& message, const Value& action)
    {
        Dictionary members;
        switch (shape) {
        case ErrorShape::Null: members.set("errorVO", Value()); break;
        // No key at all, as against Null above, where the key is there with a null value; both
        // have to count as success.
        case ErrorShape::Absent: break;
        case ErrorShape::Code0: members.set("errorVO", errorRecord(0, message, action)); break;
        case ErrorShape::Code906: members.set("errorVO", errorRecord(906, message, action)); break;
        case ErrorShape::Code12: members.set("errorVO", errorRecord(12, message, action)); break;
        }
        // The clock, quest and data members go into error replies as well, so a test can show that
        // an error keeps them from being applied.
        members.set("serverTime", 1300000123);
        members.set("questVOs", Value::dictionary({ { "xp", 5 } }));
        members.set("dataVO", Value::dictionary({ { "ok", true } }));
        return Value::object("", members);
    }
};

// The error policy: every errorVO shape x errAction x caller's verdict x message.
TEST_F(DataManagerTest, ErrorPolicyTable)
{
    // The empty entry becomes a null errAction in the reply. It shares its expected outcome with
    // "restart", the last branch below.
    const std::vector<std::optional<std::string>> actions = { "notify", "ignore", "restart", std::nullopt };
    int cases = 0;
    for (ErrorShape shape :
        { ErrorShape::Null, ErrorShape::Absent, ErrorShape::Code0, ErrorShape::Code906, ErrorShape::Code12 }) {
        for (const auto& action : actions) {
            for (bool handled : { true, false }) {
                for (bool withMessage : { false, true }) {
                    SCOPED_TRACE(testing::Message() << name(shape) << ", errAction " << action.value_or("(none)")
                                                    << (handled ? ", handled" : ", not handled")
                                                    << (withMessage ? ", message M" : ", message null"));
                    ++cases;
                    // Cancels what the last pass left and starts with no held calls, which
                    // sendHeld counts on. The popups, quest updates and clock live in the
                    // fixture's fakes and need clearing by hand.
                    resetGateway();
                    m_popups->clear();
                    m_quests->updates.clear();
                    m_gameModel->currentServerTime.reset();
                    auto log = std::make_shared<DelegateLog>();
                    std::weak_ptr<ActionManagerDelegate> weakDelegate;
                    auto call = sendHeld(log, handled, &weakDelegate);
                    ASSERT_TRUE(call);
                    // The list is static and keeps growing across passes and tests, so only its
                    // last entry belongs to the action just run.
                    std::weak_ptr<Action> action0 = EchoCallAction::live().back();
                    Value message = withMessage ? Value("M") : Value();
                    Value reply = envelope(shape, message, action ? Value(*action) : Value());

                    EXPECT_FALSE(weakDelegate.expired()); // held by the gateway until the reply
                    // The local value named reply hides the member function, hence the explicit
                    // this.
                    this->reply(*call, reply);
                    EXPECT_TRUE(weakDelegate.expired()); // and dropped after it, whatever the outcome
                    EXPECT_EQ(log->destroyed, 1);

                    // Code 0 lands on the success side together with a null and an absent errorVO.
                    bool success = shape != ErrorShape::Code906 && shape != ErrorShape::Code12;
                    if (success) {
                        ASSERT_EQ(log->completed.size(), 1u);
                        EXPECT_EQ(log->completed[0].first, 42);
                        EXPECT_EQ(log->completed[0].second["dataVO"]["ok"], Value(true));
                        EXPECT_TRUE(log->failed.empty());
                        EXPECT_TRUE(m_popups->popups().empty());
                        EXPECT_EQ(m_gameModel->currentServerTime, 1300000123);
                        ASSERT_EQ(m_quests->updates.size(), 1u);
                        EXPECT_EQ(m_quests->updates[0]["xp"].asInt(), 5);
                        // The test still holds the call here, so this also shows that a finished
                        // call does not keep its action alive.
                        EXPECT_TRUE(action0.expired());
                        continue;
                    }
                    // The reply did carry serverTime and questVOs; an error must leave both
                    // unapplied.
                    EXPECT_FALSE(m_gameModel->currentServerTime.has_value());
                    EXPECT_TRUE(m_quests->updates.empty());
                    EXPECT_TRUE(log->completed.empty());

                    // The caller's verdict and errAction have no say for 906: the popup appears
                    // even with "ignore" or a delegate that would have handled the failure.
                    if (shape == ErrorShape::Code906) {
                        EXPECT_TRUE(log->failed.empty()); // neither callback
                        ASSERT_EQ(m_popups->popups().size(), 1u);
                        const auto& popup = m_popups->popups()[0];
                        EXPECT_EQ(popup.kind, Kind::ServiceCallFailure);
                        // The text store has no "DataManager.a4" in this test, which is when this
                        // title is used; a later test adds that text and expects it instead.
                        EXPECT_EQ(popup.title, "Multiple Game Sessions Detected");
                        // A null message stays empty here and is not replaced by "Message-a3",
                        // unlike code 12.
                        EXPECT_EQ(popup.message, withMessage ? std::optional<std::string>("M") : std::nullopt);
                        continue;
                    }

                    // Code 12: the failure callback, with the message filled in.
                    ASSERT_EQ(log->failed.size(), 1u);
                    EXPECT_EQ(log->failed[0].first, 42);
                    std::string expectedMessage = withMessage ? "M" : "Message-a3";
                    // The message is checked twice, in the typed record and in the raw errMsg
                    // member, because a caller may read either and the two must agree.
                    auto seen = ErrorVO::fromValue(log->failed[0].second["errorVO"]);
                    ASSERT_TRUE(seen);
                    EXPECT_EQ(seen->errorMessage, expectedMessage);
                    EXPECT_EQ(log->failed[0].second["errorVO"]["errMsg"].asString(), expectedMessage);
                    EXPECT_TRUE(action0.expired());
                    // Either the delegate's verdict or the server's "ignore" is enough to keep the
                    // popup away; the failure callback has run in both cases.
                    if (handled || action == "ignore") {
                        EXPECT_TRUE(m_popups->popups().empty());
                    } else if (action == "notify") {
                        ASSERT_EQ(m_popups->popups().size(), 1u);
                        const auto& popup = m_popups->popups()[0];
                        EXPECT_EQ(popup.kind, Kind::ByClassName);
                        EXPECT_EQ(popup.className, "GenericPopUp");
                        EXPECT_EQ(popup.parent, PopupParent::PopupLayer);
                        EXPECT_EQ(popup.data,
                            Value::dictionary({ { "style", 0 }, { "title", "Title-a1" }, { "message", expectedMessage },
                                { "button1Text", "OK-a2" }, { "popupSize", "small" } }));
                    } else {
                        // For "restart" and for no action the popup carries no text, even when the
                        // server sent "M"; the message reaches only the delegate.
                        ASSERT_EQ(m_popups->popups().size(), 1u);
                        const auto& popup = m_popups->popups()[0];
                        EXPECT_EQ(popup.kind, Kind::ServiceCallFailure);
                        EXPECT_FALSE(popup.message.has_value());
                        EXPECT_FALSE(popup.title.has_value());
                    }
                }
            }
        }
    }
    // 5 shapes x 4 actions x 2 verdicts x 2 messages = 80, which proves that no combination was
    // skipped.
    EXPECT_EQ(cases, 80);
}

TEST_F(DataManagerTest, SuccessWithoutServerTimeLeavesTheClock)
{
    auto log = std::make_shared<DelegateLog>();
    std::weak_ptr<ActionManagerDelegate> weakDelegate;
    auto call = sendHeld(log, false, &weakDelegate);
    // Any value other than the one in a reply would do; if the null serverTime were applied, 77
    // would be gone.
    m_gameModel->currentServerTime = 77;
    reply(*call,
        Value::object("", Dictionary { { "errorVO", Value() }, { "serverTime", Value() }, { "questVOs", Value() } }));
    EXPECT_EQ(m_gameModel->currentServerTime, 77);
    EXPECT_TRUE(m_quests->updates.empty());
    EXPECT_EQ(log->completed.size(), 1u);
}

// A reply whose "questVOs" carry a player's figure no server sends (a word, a fraction, an object,
// a figure out of its range) is a malformed reply: nothing of it reaches the player, the caller's
// failure record runs and the game's failure popup shows; a figure as decimal text is one.
TEST_F(DataManagerTest, QuestFiguresThatAreNoFiguresMakeTheReplyAFailure)
{
    // One questVOs value and whether it must turn an otherwise good reply into a failure.
    struct Case {
        const char* label;
        Value questVOs;
        bool refused;
    };
    // 2147483648 is one more than the largest signed 32-bit number, 2147483647, so it needs the
    // 64-bit literal. Null and empty text are not refused, so a reply without a usable figure
    // still completes.
    const Case cases[] = {
        { "energy as a word", Value::dictionary({ { "energy", "fifteen" } }), true },
        { "energy as a fraction", Value::dictionary({ { "energy", 15.5 } }), true },
        { "energy past its most", Value::dictionary({ { "energy", 10001 } }), true },
        { "experience below nothing", Value::dictionary({ { "xp", -5 } }), true },
        { "silver as an object", Value::dictionary({ { "ingame_cash", Value::dictionary({ { "n", 1 } }) } }), true },
        { "silver past 32 bits", Value::dictionary({ { "ingame_cash", Value::integer(2147483648LL) } }), true },
        { "figures as decimal text", Value::dictionary({ { "xp", "120" }, { "energy", "15" } }), false },
        { "null and empty text", Value::dictionary({ { "xp", Value() }, { "energy", "" } }), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        resetGateway();
        m_popups->clear();
        m_quests->updates.clear();
        auto log = std::make_shared<DelegateLog>();
        std::weak_ptr<ActionManagerDelegate> weakDelegate;
        // The delegate does not handle failures, so a refused reply must also bring up the popup
        // checked below.
        auto call = sendHeld(log, false, &weakDelegate);
        ASSERT_TRUE(call);
        reply(*call,
            Value::object("",
                Dictionary { { "errorVO", Value() }, { "serverTime", 1300000123 }, { "questVOs", c.questVOs },
                    { "dataVO", Value::dictionary({ { "ok", true } }) } }));
        if (!c.refused) {
            EXPECT_EQ(log->completed.size(), 1u);
            EXPECT_EQ(m_quests->updates.size(), 1u);
            continue;
        }
        EXPECT_TRUE(log->completed.empty());
        EXPECT_TRUE(m_quests->updates.empty()) << "no figure reached the player";
        ASSERT_EQ(log->failed.size(), 1u);
        auto seen = ErrorVO::fromValue(log->failed[0].second["errorVO"]);
        ASSERT_TRUE(seen);
        // The reply itself had a null errorVO, so the code -1 the caller sees was put there on the
        // client's side.
        EXPECT_EQ(seen->errorCode, -1);
        ASSERT_EQ(m_popups->popups().size(), 1u);
        EXPECT_EQ(m_popups->popups()[0].kind, Kind::ServiceCallFailure);
    }
}

TEST_F(DataManagerTest, HoldIsDroppedWhenNoRecordMatchesTheOutcome)
{
    // Records given one at a time: a success record meeting an error, a failure record
    // meeting a success. Neither callback runs, and the caller's delegate is still freed.
    for (bool successRecord : { true, false }) {
        SCOPED_TRACE(successRecord ? "success record only" : "failure record only");
        auto log = std::make_shared<DelegateLog>();
        std::weak_ptr<ActionManagerDelegate> weakDelegate;
        auto delegate = std::make_shared<RecordingDelegate>(log);
        weakDelegate = delegate;
        // ManualAction sends nothing of its own, which lets the test send the call itself with
        // just one of the two records.
        m_actions->executeActionId(3, "ManualAction", delegate, Value::dictionary());
        auto action = test::ManualAction::last().lock();
        objcCallback record;
        record.target = action;
        // The same selector serves both passes because it must not run in either; if it did, the
        // delegate's log would show a failure.
        record.selector = [](Action& target, const Value& reply) { return target.fail(reply); };
        if (successRecord)
            m_data->send("shop.sellItem", &record, nullptr, Value::array());
        else
            m_data->send("shop.sellItem", nullptr, &record, Value::array());
        // Both local references have to go before the reply, or the expired check afterwards would
        // fail because of the test and not the gateway.
        action.reset();
        delegate.reset(); // the caller lets go before the reply
        ASSERT_EQ(m_net->heldCallCount(), 1u);
        EXPECT_FALSE(weakDelegate.expired());
        auto call = m_net->heldCalls()[0];
        // The reply is picked to miss the record: code 12 when only a success record was given, a
        // null errorVO when only a failure record was.
        reply(*call, envelope(successRecord ? ErrorShape::Code12 : ErrorShape::Null, Value("M"), Value("notify")));
        EXPECT_TRUE(weakDelegate.expired());
        EXPECT_TRUE(log->completed.empty());
        EXPECT_TRUE(log->failed.empty());
        // The error asked for "notify", but without a failure record no popup is shown either.
        EXPECT_TRUE(m_popups->popups().empty());
        resetGateway();
        // The action itself was never ended by a callback; it stays with the manager.
        EXPECT_EQ(m_actions->runningCount(), 1u);
        // Ends the action by hand so that the next pass again finds one running action and not
        // two.
        test::ManualAction::last().lock()->success(Value());
    }
}

TEST_F(DataManagerTest, MalformedErrorRecordIsAFailure)
{
    // Values that are neither null nor an error object. They must not pass for "no error", so the
    // reply fails.
    for (Value errorVO : { Value(5), Value("oops"), Value::array({ 1 }) }) {
        SCOPED_TRACE(errorVO.describe());
        m_popups->clear();
        auto log = std::make_shared<DelegateLog>();
        std::weak_ptr<ActionManagerDelegate> weakDelegate;
        auto call = sendHeld(log, false, &weakDelegate);
        reply(*call, Value::object("", Dictionary { { "errorVO", errorVO } }));
        EXPECT_TRUE(log->completed.empty());
        EXPECT_EQ(log->failed.size(), 1u);
        EXPECT_EQ(m_popups->count(Kind::ServiceCallFailure), 1u);
        // Resetting at the end is enough, as the fixture's constructor has already made the
        // gateway for the first pass.
        resetGateway();
    }
}

TEST_F(DataManagerTest, GenericParserConvertsTypedObjectsAndFillsTheMessage)
{
    auto log = std::make_shared<DelegateLog>();
    std::weak_ptr<ActionManagerDelegate> weakDelegate;
    auto call = sendHeld(log, true, &weakDelegate);
    // A plain typed object with no record attached, unlike the one errorRecord builds, so the
    // message has to be filled in without a ready-made record.
    Value generic = Value::object("ErrorVO", Dictionary { { "errCode", 12 }, { "errMsg", Value() } });
    // Puts a typed object inside an array inside another typed object, next to a number and an
    // untyped dictionary, to show how deep the conversion goes and what it leaves alone.
    Value nested = Value::object("FooVO",
        Dictionary { { "items", Value::array({ Value::object("ErrorVO", Dictionary { { "errCode", 3 } }), 7 }) },
            { "plain", Value::dictionary({ { "k", 1 } }) } });
    reply(*call, Value::object("", Dictionary { { "errorVO", generic }, { "dataVO", nested } }), kParserTypeGeneric);
    ASSERT_EQ(log->failed.size(), 1u);
    const Value& seen = log->failed[0].second;
    EXPECT_EQ(seen["errorVO"]["errMsg"].asString(), "Message-a3");
    // The anonymous root stays as it came: only typed objects are converted.
    EXPECT_EQ(seen["errorVO"].identity(), generic.identity());

    // Called directly on the nested value. FooVO comes back as a new object of the same class
    // name, the ErrorVO inside its array gains a record, and the number and the untyped dictionary
    // pass through, the latter with its identity kept.
    Value converted = m_data->parseASObject(nested);
    EXPECT_NE(converted.identity(), nested.identity());
    EXPECT_EQ(converted.className(), "FooVO");
    const Value& first = converted["items"].at(0);
    ASSERT_TRUE(first.recordAs<ErrorVO>());
    EXPECT_EQ(first.recordAs<ErrorVO>()->errorCode, 3);
    EXPECT_EQ(converted["items"].at(1), Value(7));
    EXPECT_EQ(converted["plain"].identity(), nested["plain"].identity());
    EXPECT_TRUE(m_data->parseASObject(Value()).isNull());
}

// A player reads the edition's words for an error code the text store knows, never the server's
// own English words; a message already in the player's characters, or a code the store does not
// know, keeps the server's message.
TEST_F(DataManagerTest, TheEditionsTextForAnErrorCodeStandsInForTheServersWords)
{
    // The key is "ServerErrors.a" followed by the code, so 402 reads a402. There is no entry for
    // 410, which makes it the unknown code below.
    m_texts->texts["ServerErrors.a402"] = "金币不足";
    m_texts->texts["ServerErrors.a906"] = "账号已在别处登录";
    m_texts->texts["DataManager.a4"] = "多处登录";
    // A null server text stands for a reply with a null errMsg; shown is the text both the popup
    // and the caller must get.
    struct Case {
        int code;
        const char* server;
        const char* shown;
    };
    // A message wholly in Chinese is kept, but one that mixes in English words is replaced by the
    // store's text. Code 410 without a message falls back to the general "Message-a3".
    const Case cases[] = {
        { 402, "not enough cash", "金币不足" },
        { 402, nullptr, "金币不足" },
        { 402, "名字已被占用", "名字已被占用" },
        { 402, "银币 not enough", "金币不足" },
        { 410, "unknown item", "unknown item" },
        { 410, nullptr, "Message-a3" },
        { 906, "another session", "账号已在别处登录" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << (c.server ? c.server : "(none)"));
        resetGateway();
        m_popups->clear();
        auto log = std::make_shared<DelegateLog>();
        std::weak_ptr<ActionManagerDelegate> weakDelegate;
        auto call = sendHeld(log, false, &weakDelegate);
        ASSERT_TRUE(call);
        reply(*call,
            Value::object(
                "", Dictionary { { "errorVO", errorRecord(c.code, c.server ? Value(c.server) : Value(), "notify") } }));
        ASSERT_EQ(m_popups->popups().size(), 1u);
        const auto& popup = m_popups->popups()[0];
        // The popup for 906 has its text in message and title, not in data, and no failure
        // callback runs, so the checks further down do not apply to it.
        if (c.code == 906) {
            EXPECT_EQ(popup.message, std::optional<std::string>(c.shown));
            EXPECT_EQ(popup.title, std::optional<std::string>("多处登录"));
            continue;
        }
        EXPECT_EQ(popup.data["message"].asString(), c.shown);
        ASSERT_EQ(log->failed.size(), 1u);
        EXPECT_EQ(log->failed[0].second["errorVO"]["errMsg"].asString(), c.shown);
    }
}

TEST_F(DataManagerTest, MissingPanelTextsAnswerTheirKeyPath)
{
    // With an empty store, a lookup answers the key itself, so the popup shows "DataManager.a1"
    // where the title would be. The reply's message is null so that the fallback text is looked up
    // too.
    m_texts->texts.clear();
    auto log = std::make_shared<DelegateLog>();
    std::weak_ptr<ActionManagerDelegate> weakDelegate;
    auto call = sendHeld(log, false, &weakDelegate);
    reply(*call, envelope(ErrorShape::Code12, Value(), Value("notify")));
    ASSERT_EQ(m_popups->popups().size(), 1u);
    EXPECT_EQ(m_popups->popups()[0].data["title"].asString(), "DataManager.a1");
    EXPECT_EQ(m_popups->popups()[0].data["button1Text"].asString(), "DataManager.a2");
    EXPECT_EQ(m_popups->popups()[0].data["message"].asString(), "DataManager.a3");
}

// The fixture's exit hook records the status instead of ending the process, which is what lets the
// test go on after a fatal popup is dismissed.
TEST_F(DataManagerTest, FatalPopupsEndTheProcessWithTheirOwnStatus)
{
    m_popups->showServiceCallErrorPopUpWithErrorMessage("x");
    m_popups->showLoadingFailedPopUp();
    m_popups->showServiceCallFailurePopUp(std::nullopt, std::nullopt);
    m_popups->showForcedUpdatePopUp();
    m_popups->showPopup("GenericPopUp", PopupParent::PopupLayer, Value::dictionary());
    for (std::size_t i = 0; i < m_popups->popups().size(); ++i)
        m_popups->dismiss(i);
    // Five popups are dismissed but three statuses arrive, in the order of the popups, so two of
    // them close without an exit.
    EXPECT_EQ(m_exitStatuses, (std::vector<int> { 3, 4, 5 }));
    // No popup above ends with this status, so the mapping is asked directly.
    EXPECT_EQ(ProcessExit::statusFor(FatalCause::ForcedRestart), 6);
    m_data->handleServiceFailure();
    EXPECT_EQ(m_popups->popups().back().kind, Kind::LoadingFailed);
}

} // namespace
} // namespace tessaly
