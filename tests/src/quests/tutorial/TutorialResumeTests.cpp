// The main view controller's start in tutorial mode: the step each stored stage resumes at, with
// the manager made before the first post, and the phone zoom.

#include "app/GameViewController.h"
#include "foundation/DeviceInfo.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "gl/RecordingGl.h"
#include "isoEngine/World.h"
#include "isoEngine/isoRenderer/Renderer.h"
#include "quests/QuestSession.h"
#include "quests/TutorialManager.h"
#include "server/ServerSession.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "shell/SharedNames.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessaly::test {
namespace {

class TutorialResume : public ManualClockFixture {
protected:
    void SetUp() override
    {
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        m_serverSession.emplace(ServerSession::Parts { .models = m_models });
        m_quests.emplace(QuestSession::Parts {});
    }
    void TearDown() override
    {
        m_quests.reset();
        m_serverSession.reset();
    }
    // A started main view controller at a stored stage under the rules' last stage.
    std::shared_ptr<GameViewController> startAt(int stage, World* world = nullptr, int lastStage = 17)
    {
        QuestSession::release(m_quests->objects().tutorial);
        auto rules = std::make_shared<GameRulesVO>();
        rules->maxTutorialStage = lastStage;
        game()->setTheGameRules(rules);
        user()->setTutorialStage(stage);
        auto controller = std::make_shared<GameViewController>(std::weak_ptr<ViewManager>());
        GameViewController::Collaborators collaborators;
        collaborators.popups = std::make_shared<RecordingPopupPresenter>();
        collaborators.cachesFolder = m_home.home().cachesFolder();
        collaborators.canResumeTutorialAt = TutorialManager::canResumeAt;
        collaborators.world = world;
        controller->init(std::move(collaborators));
        controller->startGame();
        return controller;
    }
    std::shared_ptr<UserModel> user() { return m_models->getModelAs<UserModel>(UserModel::kClassName); }
    std::shared_ptr<GameModel> game() { return m_models->getModelAs<GameModel>(GameModel::kClassName); }

    TempHome m_home;
    std::shared_ptr<ModelManager> m_models;
    std::optional<ServerSession> m_serverSession;
    // The tutorial manager's session, ending with the test.
    std::optional<QuestSession> m_quests;
};

TEST_F(TutorialResume, EveryStoredStageResumesWhereTheScriptCanGoOn)
{
    struct Case {
        int stage;
        int lastStage;
        std::optional<int> step; // none: no tutorial
    };
    const Case cases[] = {
        { 10, 17, 0 },
        { 11, 17, 0 },
        { 12, 17, 0 },
        { 13, 17, 13 },
        { 14, 17, 16 },
        { 15, 17, 24 }, // the wait over the rising statue; its tap-to-finish brings 25
        { 16, 17, 28 },
        // No row of their own: the start, and the last step whose popup ends the tutorial.
        { 9, 17, 0 },
        { 0, 17, 0 },
        { 17, 18, 30 },
        // At or past the rules' last stage there is no tutorial.
        { 17, 17, std::nullopt },
        { 20, 17, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " of " + std::to_string(c.lastStage));
        bool managerAtPost = false;
        std::optional<int> posted, mode;
        auto token = NotificationCenter::defaultCenter().observe(
            names::kTutorialStepNotification, nullptr, [&](const Notification& n) {
                managerAtPost = TutorialManager::existingInstance() != nullptr;
                posted = intValueOf(n.userInfo[names::kTutorialStepKey]);
                mode = intValueOf(n.userInfo[names::kStepModeKey]);
            });
        auto controller = startAt(c.stage, nullptr, c.lastStage);
        EXPECT_EQ(controller->isTutorialMode(), c.step.has_value());
        EXPECT_EQ(posted, c.step);
        if (c.step) {
            EXPECT_EQ(mode, 0);
            EXPECT_TRUE(managerAtPost) << "the manager observes before the first post";
            EXPECT_DOUBLE_EQ(controller->gameplayInterval(), 0.2);
            // The manager acts on the post: the step is current.
            EXPECT_EQ(TutorialManager::existingInstance()->currentTutorialStep(), *c.step);
        }
        controller->stopGameLoop();
        controller->stopGameplayLoop();
    }
}

// Stage 15's step shows a building off the first screen: the camera moves before the post. A
// phone's garden starts at zoom 1.0; the iPad keeps its own.
TEST_F(TutorialResume, StageFifteenMovesTheCameraFirstAndAPhoneStartsAtZoomOne)
{
    const struct {
        ScreenKind screen;
        int stage;
        bool moved;
        bool zoomOne;
    } cases[] = { { ScreenKind::Pad, 15, true, false }, { ScreenKind::Pad, 14, false, false },
        { ScreenKind::Phone, 15, true, true }, { ScreenKind::RetinaPhone, 16, false, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(int(c.screen)) + ", stage " + std::to_string(c.stage));
        DeviceInfo::Options options;
        options.screen = c.screen;
        auto previous = DeviceInfo::install(std::make_shared<DeviceInfo>(options));
        RecordingGl gl;
        Renderer renderer { gl };
        World world(renderer);
        world.setZoom(1.4f);
        world.setWorld({ 10, 20, 0, 1 });
        std::optional<std::pair<float, float>> cameraAtPost;
        std::optional<int> posted;
        auto token = NotificationCenter::defaultCenter().observe(
            names::kTutorialStepNotification, nullptr, [&](const Notification& n) {
                cameraAtPost = std::make_pair(world.world().x, world.world().y);
                posted = intValueOf(n.userInfo[names::kTutorialStepKey]);
            });
        auto controller = startAt(c.stage, &world);
        ASSERT_TRUE(cameraAtPost.has_value());
        EXPECT_EQ(*posted, TutorialManager::resumeStepForStage(c.stage));
        const auto expected = c.moved ? std::make_pair(325.0f, 50.0f) : std::make_pair(10.0f, 20.0f);
        EXPECT_EQ(*cameraAtPost, expected);
        EXPECT_FLOAT_EQ(world.zoom(), c.zoomOne ? 1.0f : 1.4f);
        controller->stopGameLoop();
        controller->stopGameplayLoop();
        DeviceInfo::install(previous);
    }
}

} // namespace
} // namespace tessaly::test
