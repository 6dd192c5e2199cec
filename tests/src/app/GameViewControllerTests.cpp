// The main view controller without a GL view, on the manual clock: the render loop waiting for
// "system_ready", the game-play loop's period and its queue, the first screen after start, the
// start-up ends it answers, memory warnings, the garden snapshot file and the construction host's
// garden ownership.

#include "AssetManager/SceneAssetManager.h"
#include "app/GameDiagnostics.h"
#include "app/GameViewController.h"
#include "app/links/GardenConstructionHost.h"
#include "app/links/GardenEditHost.h"
#include "app/startup/GameStartupJobs.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "isoEngine/building/IGamePlayUpdater.h"
#include "isoEngine/isoRenderer/EAGLView.h"
#include "quests/QuestSession.h"
#include "server/ServerSession.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "shell/IMainViewController.h"
#include "shell/SharedNames.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "social/FriendModel.h"
#include "social/UserPool.h"
#include "src/server/ScopedEnvironment.h"
#include "store/PaymentTransactionObserver.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

namespace tessaly::test {
namespace {

class CountingUpdater : public IGamePlayUpdater {
public:
    explicit CountingUpdater(std::function<void()> onTick = {})
        : m_onTick(std::move(onTick))
    {
    }
    void tick() override
    {
        ++ticks;
        if (m_onTick)
            m_onTick();
    }
    int ticks = 0;

private:
    std::function<void()> m_onTick;
};

class GameViewControllerTests : public ManualClockFixture {
protected:
    void SetUp() override
    {
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        m_serverSession.emplace(ServerSession::Parts { .models = m_models });
        // The tutorial's manager the controller resumes is the game's quest session's.
        m_quests.emplace(QuestSession::Parts {});
        auto rules = std::make_shared<GameRulesVO>();
        rules->maxTutorialStage = 17;
        game()->setTheGameRules(rules);
        user()->setTutorialStage(17);

        GameViewController::Collaborators collaborators;
        collaborators.popups = m_popups;
        collaborators.cachesFolder = m_home.home().cachesFolder();
        collaborators.shrinkArtCache = [this] { ++m_artCacheCuts; };
        collaborators.applicationLaunched = [this] { ++m_launchesTold; };
        collaborators.registerForPushNotification = [this] { ++m_pushRegistrations; };
        collaborators.diagnostics = m_diagnostics;
        m_controller = std::make_shared<GameViewController>(std::weak_ptr<ViewManager>());
        m_controller->init(std::move(collaborators));
        m_token = NotificationCenter::defaultCenter().observe(
            "", nullptr, [this](const Notification& n) { m_posted.push_back(n); });
    }
    void TearDown() override
    {
        m_token.reset();
        m_controller.reset();
        m_quests.reset();
        m_serverSession.reset();
    }

    std::shared_ptr<UserModel> user() { return m_models->getModelAs<UserModel>(UserModel::kClassName); }
    std::shared_ptr<GameModel> game() { return m_models->getModelAs<GameModel>(GameModel::kClassName); }
    std::vector<std::string> postedNames() const
    {
        std::vector<std::string> names;
        for (const auto& n : m_posted)
            names.push_back(n.name);
        return names;
    }
    const Notification* lastPosted(const std::string& name) const
    {
        for (auto it = m_posted.rbegin(); it != m_posted.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }
    void ready() { NotificationCenter::defaultCenter().post(PaymentTransactionObserver::kSystemReady); }

    TempHome m_home;
    std::shared_ptr<ModelManager> m_models;
    std::optional<ServerSession> m_serverSession;
    std::optional<QuestSession> m_quests;
    std::shared_ptr<RecordingPopupPresenter> m_popups = std::make_shared<RecordingPopupPresenter>();
    std::shared_ptr<GameDiagnostics> m_diagnostics
        = std::make_shared<GameDiagnostics>(GameDiagnostics::Options { m_home.home().cachesFolder() });
    std::shared_ptr<GameViewController> m_controller;
    std::vector<Notification> m_posted;
    ObserverToken m_token;
    int m_artCacheCuts = 0;
    int m_launchesTold = 0;
    int m_pushRegistrations = 0;
};

// ---- Loops

TEST_F(GameViewControllerTests, TheRenderLoopExistsBeforeSystemReadyButFiresOnlyAfter)
{
    m_controller->startGameLoop();
    EXPECT_TRUE(m_controller->hasDisplayLink());
    EXPECT_FALSE(m_controller->isRenderLoopRunning());
    advance(2);
    EXPECT_EQ(m_controller->ticks(), 0u);

    ready();
    EXPECT_TRUE(m_controller->isSystemReady());
    EXPECT_TRUE(m_controller->isRenderLoopRunning());
    advance(1);
    // Every third refresh of 60 Hz.
    EXPECT_EQ(m_controller->ticks(), 20u);

    m_controller->stopGameLoop();
    advance(1);
    EXPECT_EQ(m_controller->ticks(), 20u);
    EXPECT_FALSE(m_controller->hasDisplayLink());
}

// The freed heap goes back to the system when the garden settles and once more when the start-up's
// popups have come in, then no more: the allocator keeps what the game frees while it plays.
TEST_F(GameViewControllerTests, TheFreedHeapGoesBackTwiceAfterTheGardenSettles)
{
    m_controller->startGameLoop();
    advance(1);
    EXPECT_EQ(m_controller->heapReturns(), 0);
    ready();
    advance(0.1);
    ASSERT_TRUE(m_controller->isGardenSettled());
    EXPECT_EQ(m_controller->heapReturns(), 1);
    advance(GameViewController::kHeapReturnAgainSeconds - 0.3);
    EXPECT_EQ(m_controller->heapReturns(), 1);
    advance(0.3);
    EXPECT_EQ(m_controller->heapReturns(), 2);
    advance(30);
    EXPECT_EQ(m_controller->heapReturns(), 2);
    m_controller->stopGameLoop();
}

TEST_F(GameViewControllerTests, TheGameplayLoopTicksEverySecondAndFiveTimesASecondInTheTutorial)
{
    struct Case {
        int stage;
        double interval;
    };
    for (const Case& c : { Case { 17, 1.0 }, Case { 12, 0.2 } }) {
        SCOPED_TRACE(c.stage);
        auto controller = std::make_shared<GameViewController>(std::weak_ptr<ViewManager>());
        GameViewController::Collaborators collaborators;
        collaborators.canResumeTutorialAt = [](int) { return true; };
        controller->init(collaborators);
        user()->setTutorialStage(c.stage);
        controller->startGame();
        EXPECT_DOUBLE_EQ(controller->gameplayInterval(), c.interval);
        auto counter = std::make_shared<CountingUpdater>();
        controller->addToGamplayQueue(counter);
        advance(2);
        EXPECT_EQ(counter->ticks, static_cast<int>(2 / c.interval + 0.5));
        // The tutorial's end restarts the loop at the normal period.
        controller->setIsTutorialMode(false);
        controller->startGameplayLoop();
        EXPECT_DOUBLE_EQ(controller->gameplayInterval(), 1.0);
        controller->stopGameplayLoop();
    }
}

// An object that leaves the queue during its tick must not make the next one miss its turn; one
// removed during a round by another is not ticked after its removal.
TEST_F(GameViewControllerTests, TheGameplayRoundTicksASnapshotOfTheQueue)
{
    std::shared_ptr<CountingUpdater> leaver, next, removed, remover;
    leaver = std::make_shared<CountingUpdater>([&] { m_controller->removeFromGameplayQueue(leaver); });
    next = std::make_shared<CountingUpdater>();
    remover = std::make_shared<CountingUpdater>([&] { m_controller->removeFromGameplayQueue(removed); });
    removed = std::make_shared<CountingUpdater>();
    for (const auto& object : { leaver, next, remover, removed })
        m_controller->addToGamplayQueue(object);
    m_controller->addToGamplayQueue(nullptr);
    m_controller->removeFromGameplayQueue(nullptr);
    EXPECT_EQ(m_controller->gameplayQueueSize(), 4u);

    m_controller->startGameplayLoop();
    advance(1);
    EXPECT_EQ(leaver->ticks, 1);
    EXPECT_EQ(next->ticks, 1);
    EXPECT_EQ(remover->ticks, 1);
    EXPECT_EQ(removed->ticks, 0);
    advance(1);
    EXPECT_EQ(leaver->ticks, 1);
    EXPECT_EQ(next->ticks, 2);
    EXPECT_EQ(m_controller->gameplayQueueSize(), 2u);
}

// ---- The first screen

TEST_F(GameViewControllerTests, TheFirstScreenIsTheTutorialTheSkipScenePopupOrTheNewspaper)
{
    struct Case {
        const char* name;
        int stage;
        Value mission;
        std::optional<int> tutorialStep; // posted when the tutorial runs
        bool skipScenePopup;
        bool newspaper;
        bool resumable = true; // the tutorial's resume rule takes the stage
    };
    const Case cases[] = {
        { "no unfinished scene", 17, Value::dictionary({ { "mid", "0" } }), std::nullopt, false, true },
        { "no saved mission", 17, Value(), std::nullopt, false, true },
        { "an unfinished scene", 17, Value::dictionary({ { "mid", "1002" } }), std::nullopt, true, false },
        { "stage 10", 10, Value(), 0, false, false },
        { "stage 13", 13, Value(), 13, false, false },
        { "stage 14", 14, Value(), 16, false, false },
        { "stage 15", 15, Value(), 24, false, false },
        { "stage 16", 16, Value(), 28, false, false },
        // A stage nothing can resume: the game goes on without tutorial mode.
        { "stage 13, not resumable", 13, Value(), std::nullopt, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_posted.clear();
        auto popups = std::make_shared<RecordingPopupPresenter>();
        auto controller = std::make_shared<GameViewController>(std::weak_ptr<ViewManager>());
        GameViewController::Collaborators collaborators;
        collaborators.popups = popups;
        collaborators.canResumeTutorialAt = [resumable = c.resumable](int) { return resumable; };
        controller->init(collaborators);
        user()->setTutorialStage(c.stage);
        user()->setSavedMission(c.mission);
        controller->startGame();
        EXPECT_EQ(controller->isTutorialMode(), c.tutorialStep.has_value());
        const Notification* step = lastPosted(names::kTutorialStepNotification);
        ASSERT_EQ(step != nullptr, c.tutorialStep.has_value());
        if (step) {
            EXPECT_EQ(step->userInfo[names::kTutorialStepKey].asInt(), *c.tutorialStep);
            EXPECT_EQ(step->userInfo[names::kStepModeKey].asInt(), 0);
        }
        EXPECT_EQ(lastPosted(names::kLaunchNewspaper) != nullptr, c.newspaper);
        ASSERT_EQ(popups->popups().size(), c.skipScenePopup ? 1u : 0u);
        if (c.skipScenePopup) {
            EXPECT_EQ(popups->popups()[0].data["panelName"].asString(), GenericPopUp::kSkipScenePopup);
        }
        controller->stopGameLoop();
        controller->stopGameplayLoop();
    }
}

TEST_F(GameViewControllerTests, SystemReadyRegistersForPushAgainAndShowsTheGarden)
{
    ready();
    EXPECT_EQ(m_pushRegistrations, 1);
    EXPECT_TRUE(m_controller->isGameplayLoopRunning());
}

// ---- Ends of the controller's actions

TEST_F(GameViewControllerTests, TheStartUpEndPostsSystemReadyAndTheRefreshEndPostsTheForegroundUpdate)
{
    m_controller->executionCompletedWithActionId(GameViewController::kStartupActionId, Value());
    EXPECT_EQ(m_launchesTold, 1);
    EXPECT_TRUE(m_controller->isSystemReady());
    m_posted.clear();
    m_controller->executionCompletedWithActionId(GameViewController::kUserInfoActionId, Value());
    EXPECT_EQ(postedNames(), std::vector<std::string> { GameViewController::kUserDataUpdatedInEnteringForeground });
    m_posted.clear();
    m_controller->executionCompletedWithActionId(4242, Value());
    EXPECT_TRUE(m_posted.empty());
}

// ---- Memory

TEST_F(GameViewControllerTests, AMemoryWarningReachesTheArtCacheTheSceneCacheAndThePhotoCache)
{
    auto scenes = SceneAssetManager::sharedInstance();
    scenes->setCacheSizeThreshold(10'000'000);
    auto photo = Image::draw({ 1, 1 }, 1, [](GraphicsContext&) {});
    for (int i = 0; i < 80; ++i)
        UserPool::sharedInstance()->addPhotoForSocialKey("Id=" + std::to_string(i) + ",Type=fbm", photo);
    m_controller->didReceiveMemoryWarning();
    // The photos keep the newest 75.
    EXPECT_EQ(m_artCacheCuts, 1);
    EXPECT_EQ(scenes->cacheThresholdInBytes(), 8'000'000);
    EXPECT_EQ(UserPool::sharedInstance()->photoCount(), UserPool::kPhotoCacheKeep);
    // The memory sample is kept for the next crash report.
    EXPECT_TRUE(UserDefaults::standardUserDefaults()->stringForKey(GameDiagnostics::kMemoryStatusKey));
}

// ---- Graphics driver

TEST_F(GameViewControllerTests, TheDriverStartsLoadingOnTheLoopsNextTurnAfterTheViewHasLoaded)
{
    // The application's launch goes on after the main view loads and makes threads of its own;
    // made while the driver's libraries load, each would wait for the loader's lock.
    int loadsStarted = 0;
    int viewsMade = 0;
    GameViewController::Collaborators collaborators;
    collaborators.cachesFolder = m_home.home().cachesFolder();
    collaborators.loadGLInBackground = [&] { ++loadsStarted; };
    collaborators.makeGLView = [&](int, int) {
        ++viewsMade;
        return std::unique_ptr<EAGLView>();
    };
    auto controller = std::make_shared<GameViewController>(std::weak_ptr<ViewManager>());
    controller->init(std::move(collaborators));
    controller->view();
    EXPECT_EQ(loadsStarted, 0) << "started during the view's loading";
    loop().runOnce(0);
    EXPECT_EQ(loadsStarted, 1);
    loop().runOnce(0);
    EXPECT_EQ(loadsStarted, 1);
    EXPECT_EQ(viewsMade, 0) << "the GL view is made when the start-up first needs the world";
}

TEST_F(GameViewControllerTests, TheStartUpHasTheWorldWithoutWaitingOnlyOnceTheDriverHasLoaded)
{
    // Asked before the driver is loaded, the world would hold the start-up's tick on the
    // driver's thread: the start-up's jobs answer from the loading, and the view is not made.
    bool loaded = false;
    int viewsMade = 0;
    GameViewController::Collaborators collaborators;
    collaborators.cachesFolder = m_home.home().cachesFolder();
    collaborators.loadGLInBackground = [] {};
    collaborators.isGLLoaded = [&] { return loaded; };
    collaborators.makeGLView = [&](int, int) {
        ++viewsMade;
        return std::unique_ptr<EAGLView>();
    };
    auto controller = std::make_shared<GameViewController>(std::weak_ptr<ViewManager>());
    controller->init(std::move(collaborators));
    controller->view();
    GameStartupJobs jobs(controller, nullptr);
    EXPECT_FALSE(jobs.isWorldReady());
    loaded = true;
    EXPECT_TRUE(jobs.isWorldReady());
    EXPECT_EQ(viewsMade, 0);
    // Made (here without a driver), the view never waits again.
    loaded = false;
    controller->gardenWorld();
    EXPECT_EQ(viewsMade, 1);
    EXPECT_TRUE(jobs.isWorldReady());
}

// ---- Garden snapshot

TEST_F(GameViewControllerTests, TheGardenSnapshotIsKeptAsAJpegInTheCachesFolder)
{
    PixelImage image;
    image.width = 16;
    image.height = 8;
    image.rgba.assign(16 * 8 * 4, 200);
    ASSERT_TRUE(m_controller->cacheGardenImage(image).ok());
    EXPECT_TRUE(m_controller->cachedGardenImage());
    std::ifstream file(m_home.home().cachesFolder() / GameViewController::kGardenImageFile, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
    // Without a GL view there is nothing to read.
    EXPECT_FALSE(m_controller->getGardenImage().ok());
}

// A session may hold a main view controller of another kind (a test's): the shared controller is
// then the program's own, made once, and the session's still answers as the main view controller.
TEST_F(GameViewControllerTests, BesideAnotherKindOfMainTheSharedControllerIsMadeOnce)
{
    struct OtherMain : IMainViewController {
        bool isTutorialMode() const override { return false; }
        bool isViewLoaded() const override { return false; }
        std::shared_ptr<View> view() override { return nullptr; }
    };
    auto main = std::make_shared<OtherMain>();
    ShellSession session({ .mainViewController = main });
    auto shared = GameViewController::sharedInstance();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(GameViewController::sharedInstance(), shared);
    EXPECT_EQ(IMainViewController::shared(), main);
}

// Every building under construction asks once a second whose garden it stands in: the answer is
// the game's the garden is drawn for (the server session its view manager is joined to), also
// while another session is the innermost one, and a switching garden once that manager is gone.
TEST_F(GameViewControllerTests, TheConstructionHostReadsTheOwnershipOfItsViewManagersGame)
{
    FriendModel::of(*m_serverSession)->setGardenOwnershipState(FriendModel::kNeighbourGarden);
    auto views = std::make_shared<ViewManager>();
    views->setServer(m_serverSession->handle());
    auto screen = std::make_shared<GameViewController>(views);
    GardenEditHost edit(*screen);
    GardenConstructionHost host(*screen, edit);
    ServerSession other(ServerSession::Parts { .models = std::make_shared<ModelManager>() });
    FriendModel::of(other)->setGardenOwnershipState(FriendModel::kOwnGarden);

    EXPECT_EQ(host.gardenOwnership(), FriendModel::kNeighbourGarden);
    EXPECT_EQ(host.gardenOwnership(), FriendModel::kNeighbourGarden) << "the kept model";
    views.reset();
    EXPECT_EQ(host.gardenOwnership(), FriendModel::kSwitchingGarden);
}

} // namespace
} // namespace tessaly::test
