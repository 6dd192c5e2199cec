/*
 * Runs the scene load action against the local server and follows one call from the command it
 * picks to the record that ends up in the scene model. The cheat flag on the game model and the
 * play mode in the action's parameters choose the command. Each command's reply has a scene id of
 * its own, so the id found in the model proves which one answered. The cases share one model and
 * one request log, and both are cleared before each call.
 */
#include "AssetManager/RecordingResourceStream.h"
#include "hog/HogRegistration.h"
#include "hog/scene/HOGLoadSceneDataAction.h"
#include "hog/scene/SceneModel.h"
#include "server/ServerRecords.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelServices.h"
#include "src/server/NetworkFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

// The scene record call against the local server: each command answers from its fixture for the
// mission, and the server's request log shows what the call carried.
class SceneServerTests : public NetworkFixture {
protected:
    // The models, actions and record types must all be registered before a test starts up: the
    // action is run by its id, and the reply names its records by `$class`.
    SceneServerTests()
    {
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        registerSceneModels(*m_models);
        m_serverSession->objects().models = m_models;
        registerHogActions(*m_actions);
        registerSceneRecords(*sharedRecordRegistry());
        m_stream = std::make_shared<RecordingResourceStream>();
        m_serverSession->objects().modelServices = ModelServices { m_stream, nullptr, nullptr };
    }
    // Requests are cancelled first, so that none is still under way when the services and models
    // it would report to are dropped.
    ~SceneServerTests() override
    {
        m_net->cancelAllRequests();
        m_serverSession->objects().modelServices.reset();
        m_serverSession->objects().models.reset();
    }

    // A fixture for the mission whose scene id tells which command answered.
    void writeRecord(const std::string& command, int sid)
    {
        // The reply is filed under the command and the mission together. Its two items are fewer
        // than the six slots, so a loaded scene lists both.
        m_server.writeReply(command + ".mid=1001",
            { { "dataVO",
                { { "$class", "SceneItemsVO" }, { "sid", sid }, { "mode", 1 },
                    { "items",
                        Json::array({ { { "$class", "ItemVO" }, { "siid", "1" }, { "name", "vase_1" } },
                            { { "$class", "ItemVO" }, { "siid", "2" }, { "name", "fan_2" } } }) } } } });
    }

    std::shared_ptr<SceneModel> model() { return m_models->getModelAs<SceneModel>(SceneModel::kClassName); }

    std::shared_ptr<ModelManager> m_models;
    std::shared_ptr<RecordingResourceStream> m_stream;
};

TEST_F(SceneServerTests, EachCommandCarriesTheUserAndMissionAndAnswersPerMission)
{
    writeRecord(HOGLoadSceneDataAction::kLoadCommand, 1);
    writeRecord(HOGLoadSceneDataAction::kBlitzCommand, 5);
    writeRecord(HOGLoadSceneDataAction::kCheatCommand, 9);
    // Another mission's generic fixture never answers for this one.
    m_server.writeReply(
        HOGLoadSceneDataAction::kLoadCommand, { { "dataVO", { { "$class", "SceneItemsVO" }, { "sid", 77 } } } });
    startUp();
    auto game = m_models->getModelAs<GameModel>(GameModel::kClassName);
    struct Case {
        bool cheat;
        const char* mode;
        const char* command;
        int sid;
    };
    // Whether the cheat command exists depends on the build, so the expected command and scene id
    // are worked out here and the test holds in both kinds.
    const bool cheatBuilt = HOGLoadSceneDataAction::cheatCommandBuilt();
    // With the cheat built, its flag outranks the play mode: modes 1 and 5 both give scene 9.
    // Without it the flag changes nothing, and the mode picks scene 1 or 5.
    const Case cases[] = {
        { false, "1", HOGLoadSceneDataAction::kLoadCommand, 1 },
        { false, "5", HOGLoadSceneDataAction::kBlitzCommand, 5 },
        { true, "1", cheatBuilt ? HOGLoadSceneDataAction::kCheatCommand : HOGLoadSceneDataAction::kLoadCommand,
            cheatBuilt ? 9 : 1 },
        { true, "5", cheatBuilt ? HOGLoadSceneDataAction::kCheatCommand : HOGLoadSceneDataAction::kBlitzCommand,
            cheatBuilt ? 9 : 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " mode " + c.mode);
        m_server.clearLog();
        // Without this the wait below would be met at once by the record of the case before.
        model()->setSceneItemsVO(nullptr);
        game->isSceneCheatEnabled = c.cheat;
        m_actions->executeActionId(HOGLoadSceneDataAction::kActionId, HOGLoadSceneDataAction::kClassName, {},
            Value::dictionary({ { "mid", "1001" }, { "sceneName", "scene_tea_house" }, { "userId", "10001" },
                { "gamePlayMode", c.mode } }));
        ASSERT_TRUE(waitFor([&] { return model()->sceneItemsVO() != nullptr; }));
        EXPECT_EQ(model()->sceneItemsVO()->sceneId, c.sid);
        EXPECT_EQ(model()->itemsCurrentlySeeking().size(), 2u);
        auto calls = m_server.gatewayRequestsFor(c.command);
        ASSERT_EQ(calls.size(), 1u);
        // The whole argument object is compared, so the scene name and play mode given to the
        // action must not be sent along.
        EXPECT_EQ(calls[0]["arguments"], Json::parse(R"({"uid": "10001", "mid": "1001"})"));
    }
    EXPECT_TRUE(m_popups->popups().empty());
}

} // namespace
} // namespace tessaly::test
