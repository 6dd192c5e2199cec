// The main view controller's start in tutorial mode: the step each stored stage resumes at, with
// the manager made before the first post, and the phone zoom.

#include "app/GameViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "quests/TutorialManager.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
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
        m_previousModels = ModelManager::install(m_models);
        TutorialManager::resetSharedInstanceForTests();
    }
    void TearDown() override
    {
        TutorialManager::resetSharedInstanceForTests();
        ModelManager::install(m_previousModels);
    }
    std::shared_ptr<UserModel> user() { return m_models->getModelAs<UserModel>(UserModel::kClassName); }
    std::shared_ptr<GameModel> game() { return m_models->getModelAs<GameModel>(GameModel::kClassName); }

    TempHome m_home;
    std::shared_ptr<ModelManager> m_models;
    std::shared_ptr<ModelManager> m_previousModels;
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
        { 15, 17, 25 },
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
        TutorialManager::resetSharedInstanceForTests();
        auto rules = std::make_shared<GameRulesVO>();
        rules->maxTutorialStage = c.lastStage;
        game()->setTheGameRules(rules);
        user()->setTutorialStage(c.stage);
        bool managerAtPost = false;
        std::optional<int> posted, mode;
        auto token = NotificationCenter::defaultCenter().observe(
            TutorialManager::kTutorialStepNotification, nullptr, [&](const Notification& n) {
                managerAtPost = TutorialManager::existingInstance() != nullptr;
                posted = intValueOf(n.userInfo[TutorialManager::kTutorialStepKey]);
                mode = intValueOf(n.userInfo[TutorialManager::kStepModeKey]);
            });
        auto controller = std::make_shared<GameViewController>();
        GameViewController::Collaborators collaborators;
        collaborators.popups = std::make_shared<RecordingPopupPresenter>();
        collaborators.cachesFolder = m_home.home().cachesFolder();
        collaborators.canResumeTutorialAt = TutorialManager::canResumeAt;
        controller->init(std::move(collaborators));
        controller->startGame();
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

} // namespace
} // namespace tessaly::test
