/*
 * Runs three scene-play actions through the action manager and checks both ends of the trip: the
 * command and arguments the local server receives, and the id and value the delegate is handed.
 * The fixture puts a model registry holding a current mission into the server session; each test
 * then writes its replies, calls startUp(), executes an action and waits for the delegate. Replies
 * come back asynchronously, so results are read only after waitFor succeeds.
 */
#include "hog/HogRegistration.h"
#include "hog/play/MissionScoreVO.h"
#include "hog/play/ScenePlayCalls.h"
#include "server/ServerRecords.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/MissionVO.h"
#include "src/server/NetworkFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

// The start, friends'-scores and abort calls against the local server.
class ScenePlayCallsTests : public NetworkFixture {
protected:
    ScenePlayCallsTests()
    {
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        m_serverSession->objects().models = m_models;
        registerHogActions(*m_actions);
        // The replies carry a "$class" name and the tests read typed MissionScoreVO records back,
        // which needs the record types registered before a reply is decoded.
        registerScenePlayRecords(*sharedRecordRegistry());
        auto mission = std::make_shared<MissionVO>();
        mission->mid = "1001";
        // The score call is executed with no arguments, yet must send {"mid": "1001"}; this
        // mission is where that mid comes from.
        m_models->getModelAs<GameModel>(GameModel::kClassName)->currentMission = mission;
        m_delegate = std::make_shared<Completions>();
    }
    ~ScenePlayCallsTests() override
    {
        // Pending requests are dropped first, so none can complete once the session has lost its
        // models.
        m_net->cancelAllRequests();
        m_serverSession->objects().models.reset();
    }

    struct Completions : ActionManagerDelegate {
        void executionCompletedWithActionId(int id, const Value& object) override { done.push_back({ id, object }); }
        std::vector<std::pair<int, Value>> done;
    };

    std::shared_ptr<ModelManager> m_models;
    // Actions receive the delegate as a weak_ptr, so the fixture keeps it alive until the reply
    // comes.
    std::shared_ptr<Completions> m_delegate;
};

TEST_F(ScenePlayCallsTests, EachCallSendsItsArgumentsAndHandsTheReplyOn)
{
    m_server.writeReply("start_scene.start", { { "dataVO", { { "status", true } } } });
    m_server.writeReply("friends.getScoresForMission",
        { { "payload",
            Json::array({ { { "$class", "MissionScoreVO" }, { "uid", 7 }, { "score", 1200 } },
                { { "$class", "MissionScoreVO" }, { "uid", "8" }, { "score", "900" } } }) } });
    m_server.writeReply("scene_progress.abortScene", { { "dataVO", { { "status", true } } } });
    startUp();
    struct Case {
        int id;
        std::function<void(ActionManager&, int, std::weak_ptr<ActionManagerDelegate>)> start;
        const char* command;
        // JSON text, parsed before comparing so that spacing doesn't matter. The start call sends
        // an array with the mission before the scene; the other two send an object.
        const char* arguments;
    };
    const Case cases[] = {
        { HOGStartSceneAction::kActionId,
            [](ActionManager& actions, int id, auto delegate) {
                actions.execute<HOGStartSceneAction>(id, delegate, { .sceneId = "11", .missionId = "1001" });
            },
            "start_scene.start", R"(["1001", "11"])" },
        { GetMissionScoreAction::kActionId,
            [](ActionManager& actions, int id, auto delegate) { actions.execute<GetMissionScoreAction>(id, delegate); },
            "friends.getScoresForMission", R"({"mid": "1001"})" },
        { AbortSceneAction::kActionId,
            [](ActionManager& actions, int id, auto delegate) {
                actions.execute<AbortSceneAction>(id, delegate, { .mid = "42" });
            },
            "scene_progress.abortScene", R"({"mid": "42"})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_server.clearLog();
        // Without this, the wait below would end at once on the previous case's completion and
        // done[0] would hold the old id.
        m_delegate->done.clear();
        c.start(*m_actions, c.id, m_delegate);
        ASSERT_TRUE(waitFor([&] { return !m_delegate->done.empty(); }));
        EXPECT_EQ(m_delegate->done[0].first, c.id);
        auto calls = m_server.gatewayRequestsFor(c.command);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["arguments"], Json::parse(c.arguments));
    }
}

TEST_F(ScenePlayCallsTests, FriendsScoresDecodeAndSortAscendingByScore)
{
    m_server.writeReply("friends.getScoresForMission",
        { { "payload",
            Json::array({ { { "$class", "MissionScoreVO" }, { "uid", 7 }, { "score", 1200 } },
                { { "$class", "MissionScoreVO" }, { "uid", "8" }, { "score", "900" } } }) } });
    startUp();
    m_actions->execute<GetMissionScoreAction>(GetMissionScoreAction::kActionId, m_delegate);
    ASSERT_TRUE(waitFor([&] { return !m_delegate->done.empty(); }));
    auto scores = recordsOf<MissionScoreVO>(m_delegate->done[0].second["payload"]);
    ASSERT_EQ(scores.size(), 2u);
    // The payload keeps the server's order, and a score sent as the string "900" reads as the
    // number 900.
    EXPECT_EQ(scores[0]->uid, 7);
    EXPECT_EQ(scores[1]->score, 900);
    std::sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    EXPECT_EQ(scores.front()->score, 900);
    EXPECT_EQ(scores.back()->score, 1200);
}

} // namespace
} // namespace tessaly::test
