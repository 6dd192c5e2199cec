/*
 * Runs two server actions from start to answer: loading the decoration texts from a resource
 * stream and sending a like for a garden. ActionManager starts an action and passes its outcome to
 * a delegate. The recording stream holds each request until the test delivers bytes or a failure,
 * so a test first starts the load, then answers it, and then looks at the delegate, the model and
 * the popups. Parsed texts end up in GameModel, where the title and description getters read them.
 */
#include "AssetManager/RecordingResourceStream.h"
#include "amf/AmfOptions.h"
#include "server/Backend/DataManager.h"
#include "server/NetController/NetController.h"
#include "server/actionInterface/ActionManager.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/HOGGetDecorationTextManager.h"
#include "server/modelInterface/ModelRegistration.h"
#include "server/modelInterface/UserLikeGardenAction.h"
#include "src/server/models/ModelTestSupport.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Outcomes in the order they arrived, each as the action id with the object that came with it.
struct HeardLog {
    std::vector<std::pair<int, Value>> completed;
    std::vector<std::pair<int, Value>> failed;
};

// Records what the manager reports. The constructor flag is what it answers on failure: true means
// the caller has dealt with it, which keeps the popup from being shown.
class HearingDelegate : public ActionManagerDelegate {
public:
    explicit HearingDelegate(bool handlesFailures = false)
        : m_handles(handlesFailures)
    {
    }
    void executionCompletedWithActionId(int actionId, const Value& object) override
    {
        log.completed.emplace_back(actionId, object);
    }
    bool executionFailedWithActionId(int actionId, const Value& object) override
    {
        log.failed.emplace_back(actionId, object);
        return m_handles;
    }
    HeardLog log;

private:
    bool m_handles;
};

// Copies exactly the length of the view and adds no terminator, so the stream receives the bytes
// as a file would hold them.
std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return { text.begin(), text.end() };
}

class ModelActionTests : public ModelFixture {
protected:
    ModelActionTests()
    {
        // The stream goes into the session's services before any action runs, because the action
        // is not handed a stream by its caller.
        m_stream = std::make_shared<RecordingResourceStream>();
        m_serverSession->objects().modelServices = ModelServices { m_stream, nullptr, nullptr };
        m_popups = std::make_shared<RecordingPopupPresenter>();
        // The current services are copied and put back with just the popup presenter replaced, so
        // the remaining services stay as the base fixture set them.
        ServerServices services = ServerServices::current();
        services.popups = m_popups;
        m_serverSession->objects().services = services;
        m_actions = std::make_shared<ActionManager>();
        registerModelActions(*m_actions);
        m_serverSession->objects().actions = m_actions;
        ProgramSettings::setLanguageFolder("zh_tw/");
    }
    // Takes the manager out of the session before the members and the base fixture are destroyed,
    // so the session does not keep it beyond the test.
    ~ModelActionTests() override { m_serverSession->objects().actions.reset(); }

    // Starts the load and returns at once. Nothing completes until the test calls deliver or fail
    // on the stream with kKey.
    void loadDecorationTexts(const std::shared_ptr<HearingDelegate>& delegate)
    {
        m_actions->executeActionId(
            HOGGetDecorationTextManager::kStartupActionId, HOGGetDecorationTextManager::kClassName, delegate, Value());
    }
    std::shared_ptr<GameModel> gameModel() { return m_models->getModelAs<GameModel>("GameModel"); }

    // The folder in the middle comes from the language folder set in the constructor; the two have
    // to be changed together.
    static constexpr const char* kKey = "xml/zh_tw/text_manager_decorations.xml";
    std::shared_ptr<RecordingResourceStream> m_stream;
    std::shared_ptr<RecordingPopupPresenter> m_popups;
    std::shared_ptr<ActionManager> m_actions;
};

TEST_F(ModelActionTests, DecorationTextsAreReadByTopLevelElement)
{
    auto delegate = std::make_shared<HearingDelegate>();
    loadDecorationTexts(delegate);
    ASSERT_EQ(m_stream->requests().size(), 1u);
    EXPECT_EQ(m_stream->requests()[0].key, kKey);
    EXPECT_EQ(m_stream->requests()[0].classification, 2);
    EXPECT_FALSE(m_stream->requests()[0].skipVersioning);

    // The return value is the number of waiting requests that received the bytes.
    EXPECT_EQ(m_stream->deliver(kKey,
                  bytesOf("<root><A><title>Castle</title><description>Old</description></A>"
                          "<B><title>Tower</title><title>Tall tower</title></B></root>")),
        1u);
    ASSERT_EQ(delegate->log.completed.size(), 1u);
    EXPECT_EQ(delegate->log.completed[0].first, 1004);
    // A completed action is dropped by the manager; a leftover here would mean it is kept alive
    // after its answer.
    EXPECT_EQ(m_actions->runningCount(), 0u);

    const Value& texts = gameModel()->decorationTextManager;
    // Children of the root become entries named after their element, and their own children become
    // the fields.
    EXPECT_EQ(texts.entries().keys(), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(gameModel()->getTitleOfDecoration("A"), "Castle");
    EXPECT_EQ(gameModel()->getDescriptionOfDecoration("A"), "Old");
    EXPECT_EQ(gameModel()->getTitleOfDecoration("B"), "Tall tower"); // a later node replaces an earlier one
    // An element missing from the file gives no value, not an empty title.
    EXPECT_EQ(gameModel()->getTitleOfDecoration("C"), std::nullopt);
}

// An indented file: the whitespace between elements is no entry, comments neither.
TEST_F(ModelActionTests, DecorationTextsTakeElementChildrenOnly)
{
    auto delegate = std::make_shared<HearingDelegate>();
    loadDecorationTexts(delegate);
    // The loose text "plain " inside B is another thing that must not become an entry, which
    // leaves title as the only key there.
    m_stream->deliver(kKey,
        bytesOf("<root>\n  <A>\n    <title>Castle</title>\n    <!-- old -->\n    <description>Old</description>\n"
                "  </A>\n  <B>plain <title>Tower</title></B>\n</root>\n"));
    const Value& texts = gameModel()->decorationTextManager;
    EXPECT_EQ(texts.entries().keys(), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(texts["A"].entries().keys(), (std::vector<std::string> { "title", "description" }));
    EXPECT_EQ(texts["B"].entries().keys(), (std::vector<std::string> { "title" }));
    EXPECT_EQ(gameModel()->getTitleOfDecoration("A"), "Castle");
}

TEST_F(ModelActionTests, AnUnreadableFileStillSucceedsWithNoTexts)
{
    ConsoleCapture console;
    // One input is malformed XML; the other begins with the bytes of a UTF-16 byte order mark
    // although single-byte text follows.
    for (std::string_view bytes : { std::string_view("not xml at all <"), std::string_view("\xff\xfe<root/>") }) {
        // An old entry is planted so that the empty dictionary below shows a replacement and not a
        // model that was never touched.
        gameModel()->decorationTextManager = Value::dictionary({ { "old", Value::dictionary() } });
        auto delegate = std::make_shared<HearingDelegate>();
        loadDecorationTexts(delegate);
        m_stream->deliver(kKey, bytesOf(bytes));
        EXPECT_EQ(delegate->log.completed.size(), 1u);
        EXPECT_TRUE(gameModel()->decorationTextManager.isDictionary());
        EXPECT_EQ(gameModel()->decorationTextManager.size(), 0u);
        // The file did arrive, so unreadable content counts as success and the player sees no
        // failure popup.
        EXPECT_EQ(m_popups->popups().size(), 0u);
    }
    EXPECT_TRUE(console.contains("file not found"));
    EXPECT_TRUE(console.contains("xml data null....."));
}

TEST_F(ModelActionTests, AFailedLoadShowsTheLoadingFailedPopupUnlessTheCallerHandlesIt)
{
    ConsoleCapture console;
    auto delegate = std::make_shared<HearingDelegate>();
    loadDecorationTexts(delegate);
    // This delegate answers false, so the failure is reported to it and the popup is shown as
    // well.
    m_stream->fail(kKey);
    EXPECT_TRUE(console.contains(LogLevel::Error, "callback working ... failure xml/zh_tw/"));
    ASSERT_EQ(delegate->log.failed.size(), 1u);
    EXPECT_EQ(delegate->log.failed[0].first, 1004);
    EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed), 1u);
    EXPECT_EQ(m_actions->runningCount(), 0u);

    // The popup count runs over the whole test. It staying at 1 means this second failure, which
    // the delegate handled, added none.
    auto handling = std::make_shared<HearingDelegate>(true);
    loadDecorationTexts(handling);
    m_stream->fail(kKey);
    EXPECT_EQ(handling->log.failed.size(), 1u);
    EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed), 1u);

    // The failure itself answers YES: it has been dealt with.
    auto bare = std::make_shared<HOGGetDecorationTextManager>();
    EXPECT_TRUE(bare->serviceCallFailure(kKey));
    EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed), 2u);
}

TEST_F(ModelActionTests, AnActionGoneBeforeItsAnswerIsWithdrawnFromTheStream)
{
    {
        // The action is destroyed at the end of this block while its request is still open. It has
        // to withdraw the request, or the stream would later call into an object that no longer
        // exists.
        auto action = std::make_shared<HOGGetDecorationTextManager>();
        action->execute();
    }
    EXPECT_EQ(m_stream->withdrawals().size(), 1u);
    // Zero receivers confirms that the late answer reached nobody.
    EXPECT_EQ(m_stream->deliver(kKey, bytesOf("<root/>")), 0u);
}

TEST_F(ModelActionTests, LikingAGardenSendsTheVisitorsIdAndReachesTheDelegate)
{
    // The controller and the data manager need each other: one is passed to the constructor, the
    // other is set afterwards.
    auto net = std::make_shared<NetController>();
    auto data = std::make_shared<DataManager>(net);
    net->setBackEndServiceManager(data);
    // The action is given just the visitor's id, so it has to find both objects through this
    // session.
    ServerSession gateway({ .net = net, .data = data });

    auto delegate = std::make_shared<HearingDelegate>();
    m_actions->execute<UserLikeGardenAction>(UserLikeGardenAction::kLikeActionId, delegate, { .visitor = "friend-42" });
    // Before the meta data the call is held, as built.
    ASSERT_EQ(net->heldCalls().size(), 1u);
    // The held call is inspected before it is sent: the command, the visitor id as its single
    // argument, and the parser type that goes with the reply.
    auto call = net->heldCalls()[0];
    EXPECT_EQ(call->command(), "user.likedAGarden");
    EXPECT_EQ(call->arguments(), Value::array({ "friend-42" }));
    EXPECT_EQ(call->parserType(), kParserTypeRecords);

    Value reply = Value::dictionary({ { "payload", Value::dictionary({ { "garden_liking_score", 3 } }) } });
    // The callbacks are optional, so this is checked before they are dereferenced below.
    ASSERT_TRUE(call->successFunc().has_value());
    // Feeds the reply to the data manager by hand, with the callbacks and parser type taken from
    // the call itself.
    data->handleServiceReply(reply, &*call->successFunc(), &*call->failureFunc(), call->parserType());
    ASSERT_EQ(delegate->log.completed.size(), 1u);
    EXPECT_EQ(delegate->log.completed[0].first, 76638);
    // The delegate receives the complete reply, with the payload still wrapped inside it.
    EXPECT_EQ(delegate->log.completed[0].second, reply);
    EXPECT_EQ(m_actions->runningCount(), 0u);

    // The reply bypassed the controller, so its held call is cancelled before the local objects go
    // away.
    net->cancelAllRequests();
}

} // namespace
} // namespace tessaly::test
