/*
 * Follows the loading of a scene's data through its two waits. load() runs the action, which sends
 * a remoting call that the network fixture holds; answerRecord() or answerError() settles it; the
 * item texts are then asked of a recording stream, where the test delivers or fails them. Results
 * are read from the delegate, the scene model and the recorded popups. A test that loads several
 * times cancels the held calls first, so that anyHeldCall() gives the call of the current load.
 */
#include "AssetManager/RecordingResourceStream.h"
#include "hog/HogRegistration.h"
#include "hog/scene/HOGLoadSceneDataAction.h"
#include "hog/scene/SceneModel.h"
#include "server/ServerSession.h"
#include "src/server/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class SceneDataLoadTests : public PlayerFixture {
protected:
    // Models, actions and records are registered before any load, because the action is started by
    // id and class name and the answers are typed records.
    SceneDataLoadTests()
    {
        registerSceneModels(*m_models);
        registerHogActions(*m_actions);
        registerSceneRecords(*sharedRecordRegistry());
        m_stream = std::make_shared<RecordingResourceStream>();
        m_serverSession->objects().modelServices = ModelServices { m_stream, nullptr, nullptr };
        // The language folder is a setting of the whole program and one test changes it, so each
        // test starts from the same value.
        ProgramSettings::setLanguageFolder("zh_cn/");
    }

    void load(const char* scene = "scene_tea_house", const char* mode = "1",
        std::shared_ptr<HeardDelegate> delegate = nullptr)
    {
        // A new delegate per load, unless the test brings its own, keeps its lists to the outcome
        // of that load.
        m_delegate = delegate ? delegate : std::make_shared<HeardDelegate>();
        run(HOGLoadSceneDataAction::kActionId, HOGLoadSceneDataAction::kClassName, m_delegate,
            Value::dictionary(
                { { "mid", "1001" }, { "sceneName", scene }, { "userId", "10001" }, { "gamePlayMode", mode } }));
    }

    // The newest held call.
    std::shared_ptr<AMFRemotingCall> anyHeldCall()
    {
        // back() on an empty list is undefined, hence null when no call is held.
        const auto& held = m_net->heldCalls();
        return held.empty() ? nullptr : held.back();
    }

    // Answers the newest call with count items named thing1_1, thing2_1 and so on. The scene id 7
    // is the value that the model is later checked for.
    void answerRecord(int mode = 1, int count = 8)
    {
        std::vector<Value> items;
        for (int i = 1; i <= count; ++i)
            items.push_back(
                typed("ItemVO", { { "siid", std::to_string(i) }, { "name", "thing" + std::to_string(i) + "_1" } }));
        answer(anyHeldCall(),
            { { "dataVO",
                typed("SceneItemsVO",
                    { { "sid", 7 }, { "mode", mode }, { "items", Value::array(std::move(items)) } }) } });
    }

    std::shared_ptr<SceneModel> model() { return m_models->getModelAs<SceneModel>(SceneModel::kClassName); }

    std::shared_ptr<RecordingResourceStream> m_stream;
    std::shared_ptr<HeardDelegate> m_delegate;
};

TEST_F(SceneDataLoadTests, TheCommandFollowsTheCheatSwitchAndTheMode)
{
    struct Case {
        bool cheat;
        const char* mode;
        const char* command;
    };
    // Where the cheat command is not built in, the switch must change nothing, so both cheat rows
    // fall back to the command for their mode.
    const char* cheatCommand
        = HOGLoadSceneDataAction::cheatCommandBuilt() ? HOGLoadSceneDataAction::kCheatCommand : nullptr;
    const Case cases[] = {
        { false, "1", "start_scene.load" },
        { false, "5", "start_scene.loadblitz" },
        { true, "1", cheatCommand ? cheatCommand : "start_scene.load" },
        { true, "5", cheatCommand ? cheatCommand : "start_scene.loadblitz" },
    };
    for (const Case& c : cases) {
        m_net->cancelAllRequests();
        game()->isSceneCheatEnabled = c.cheat;
        load("scene_tea_house", c.mode);
        auto call = anyHeldCall();
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->command(), c.command) << c.cheat << " " << c.mode;
        // The scene name and the mode are not among the arguments: the mode shows only in the
        // choice of command.
        EXPECT_EQ(call->arguments(), Value::dictionary({ { "uid", "10001" }, { "mid", "1001" } }));
    }
}

TEST_F(SceneDataLoadTests, TheRecordFillsTheModelAndTheItemTextsGateTheEnd)
{
    for (const char* folder : { "zh_cn/", "zh_tw/" }) {
        // The folder is changed after the fixture was set up, so the load must read the setting
        // when it runs.
        ProgramSettings::setLanguageFolder(folder);
        m_net->cancelAllRequests();
        load();
        answerRecord();
        // The eight items of the record are split, six into this list and the remaining two into
        // the next.
        EXPECT_EQ(model()->itemsCurrentlySeeking().size(), 6u);
        EXPECT_EQ(model()->itemsToFind().size(), 2u);
        ASSERT_NE(model()->sceneItemsVO(), nullptr);
        EXPECT_EQ(model()->sceneItemsVO()->sceneId, 7);
        const std::string key = std::string("xml/") + folder + "text_manager_items_scene_tea_house.xml";
        // The stream is kept over both rounds, but the key contains the folder, so each round
        // counts one request of its own.
        ASSERT_EQ(m_stream->requestCount(key), 1u) << folder;
        EXPECT_EQ(m_stream->requests().back().classification, 2);
        EXPECT_TRUE(m_delegate->completed.empty()) << "not before the item texts are in";
        // Empty content still completes the load; the texts fall back to their key paths.
        m_stream->deliver(key, {});
        ASSERT_EQ(m_delegate->completed.size(), 1u);
        EXPECT_EQ(m_delegate->completed[0].first, HOGLoadSceneDataAction::kActionId);
    }
    EXPECT_TRUE(m_popups->popups().empty());
}

// The item texts come through the loading game's own resource stream, also while another session
// holding other world links is the innermost one.
TEST_F(SceneDataLoadTests, TheItemTextsComeThroughTheLoadingGamesOwnStream)
{
    m_actions->setServer(m_serverSession->handle());
    auto other = std::make_shared<RecordingResourceStream>();
    // This session has to exist during the load to be the innermost one, so it is a local that
    // lives to the end of the test.
    ServerSession inner(ServerSession::Parts { .modelServices = ModelServices { other, nullptr, nullptr } });
    load();
    answerRecord();
    EXPECT_EQ(m_stream->requests().size(), 1u);
    EXPECT_TRUE(other->requests().empty());
}

TEST_F(SceneDataLoadTests, AFailedTextFetchShowsTheLoadingFailedPopup)
{
    load();
    answerRecord();
    ASSERT_EQ(m_stream->requests().size(), 1u);
    m_stream->fail(m_stream->requests()[0].key);
    EXPECT_TRUE(m_delegate->completed.empty());
    // The load ends failed: its caller is told first (a resumed scene gives itself up there), and
    // this one does not claim it.
    EXPECT_EQ(m_delegate->failed.size(), 1u);
    ASSERT_EQ(m_popups->popups().size(), 1u);
    EXPECT_EQ(m_popups->popups()[0].kind, RecordingPopupPresenter::Kind::LoadingFailed);
}

TEST_F(SceneDataLoadTests, ASceneNameThatCannotNameAFileFailsTheLoadBeforeAnyFetch)
{
    // The name becomes part of a key: a/b would give text_manager_items_a/b.xml, which lies in
    // another folder. The record is answered in each round, so it is the fetch after it that must
    // not happen.
    for (const char* scene : { "../../etc/passwd", "", "a/b", "..", "scene\\x" }) {
        m_popups->clear();
        m_net->cancelAllRequests();
        load(scene);
        answerRecord();
        EXPECT_TRUE(m_stream->requests().empty()) << scene;
        ASSERT_EQ(m_popups->popups().size(), 1u) << scene;
        EXPECT_EQ(m_popups->popups()[0].kind, RecordingPopupPresenter::Kind::LoadingFailed);
        EXPECT_TRUE(m_delegate->completed.empty());
    }
}

TEST_F(SceneDataLoadTests, AnUnclaimedRecordFailureShowsOneLoadingFailedPopupAndAClaimedOneNone)
{
    load();
    answerError(anyHeldCall(), 500, "fatal");
    EXPECT_EQ(m_delegate->failed.size(), 1u);
    ASSERT_EQ(m_popups->popups().size(), 1u) << "the data manager adds nothing of its own";
    EXPECT_EQ(m_popups->popups()[0].kind, RecordingPopupPresenter::Kind::LoadingFailed);
    EXPECT_TRUE(m_stream->requests().empty());

    m_popups->clear();
    m_net->cancelAllRequests();
    // HeardDelegate(true) claims the failure. It is still told once, but no popup follows.
    load("scene_tea_house", "1", std::make_shared<HeardDelegate>(true));
    answerError(anyHeldCall(), 500, "notify");
    EXPECT_EQ(m_delegate->failed.size(), 1u);
    EXPECT_TRUE(m_popups->popups().empty());
}

} // namespace
} // namespace tessaly::test
