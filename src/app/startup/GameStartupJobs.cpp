/*
 * Carries out the start-up jobs, mostly by passing each to the subsystem that owns the work. A job
 * given a done callback moves it on to that subsystem, so the job's end is reported from there and
 * not when the method returns. The view controller is held weakly and locked at each use, and the
 * models are looked up afresh, so a job must cope with either being absent. The asset pipeline
 * ties several jobs together: createAssetPipeline makes it, pumpAssetStream drives it, and
 * buildViews changes how its stream is pumped.
 */
#include "app/startup/GameStartupJobs.h"

#include "BITracker/TrackerWrapper.h"
#include "BITracker/VezBIHelper.h"
#include "app/GameDiagnostics.h"
#include "app/GameViewController.h"
#include "app/links/GameWiring.h"
#include "app/links/GardenBars.h"
#include "app/links/GardenWorld.h"
#include "foundation/ApplicationHome.h"
#include "foundation/UserDefaults.h"
#include "garden/hud/IMaterialStartup.h"
#include "garden/world/IGardenStartup.h"
#include "hog/scene/IHOGStartup.h"
#include "quests/IQuestStartup.h"
#include "server/Backend/DataManager.h"
#include "server/Logger/TraceLog.h"
#include "server/NetController/NetController.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/GameRulesVO.h"
#include "shell/ViewManager.h"
#include "social/ISocialStartup.h"
#include "social/InviteTileManager.h"
#include "store/IStoreStartup.h"
#include "store/ProductIDCollection.h"

#include <filesystem>

namespace tessaly {

namespace {

// Null when there is no model manager, so callers test the result before using it.
std::shared_ptr<UserModel> startupUserModel()
{
    auto models = ModelManager::getModelManagerInstance();
    return models ? models->getModelAs<UserModel>(UserModel::kClassName) : nullptr;
}

std::shared_ptr<GameModel> startupGameModel()
{
    auto models = ModelManager::getModelManagerInstance();
    return models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
}

} // namespace

GameStartupJobs::GameStartupJobs(
    std::weak_ptr<GameViewController> controller, std::shared_ptr<GameDiagnostics> diagnostics)
    : m_controller(std::move(controller))
    , m_diagnostics(std::move(diagnostics))
{
}

// Defined here because the header only forward-declares AssetPipeline, and deleting it through the
// unique_ptr needs the full type.
GameStartupJobs::~GameStartupJobs() = default;

void GameStartupJobs::loadServerConfiguration(StartupDone done)
{
    auto net = NetController::instance();
    // The back-end manager is put in place before the first metadata is asked for. done goes with
    // that call alone; onDesync follows without waiting for it.
    net->setBackEndServiceManager(DataManager::getSharedInstance());
    net->reportFirstMetaData(std::move(done));
    net->onDesync(false);
}

void GameStartupJobs::uploadCrashData()
{
    if (m_diagnostics)
        m_diagnostics->uploadCrashData();
}

void GameStartupJobs::loadBootstrapData(StartupDone done)
{
    IHOGStartup::sharedInstance()->loadBootstrapData(std::move(done));
}

void GameStartupJobs::createAssetPipeline(StartupDone done)
{
    auto controller = m_controller.lock();
    // Stored in the member before create runs, so assetPipeline() and pumpAssetStream already
    // reach it while it loads. A second call would destroy the earlier pipeline.
    m_pipeline = std::make_unique<AssetPipeline>();
    m_pipeline->create(controller ? controller->collaborators().world : nullptr, std::move(done));
    // Until the garden's frames pump the stream, a finished file is heard in the loop's pass that
    // read it: each streamed job then ends as its last file arrives, not at the next tick.
    if (const auto& stream = m_pipeline->streamManager())
        stream->setPumpOnNextPass(true);
    // Joined as soon as create returns, whether or not done has been called by then.
    GameWiring::joinAssetPipeline(*m_pipeline);
}

void GameStartupJobs::startAnalyticsAndTexts(StartupDone done)
{
    auto user = startupUserModel();
    // A missing user model or a user without an id still starts the tracker, with an empty id.
    TrackerWrapper::sharedInstance().initializeWithUserID(user && user->userId() ? *user->userId() : std::string());
    if (auto helper = VezBIHelper::create()) {
        helper->install_user();
        helper->login();
    }
    UITextManager::getSharedInstance()->initialize(std::move(done));
}

void GameStartupJobs::loadDecorationTextManager(StartupDone done)
{
    IHOGStartup::sharedInstance()->loadDecorationTextManager(std::move(done));
}

void GameStartupJobs::loadDecorationData(StartupDone done)
{
    IHOGStartup::sharedInstance()->loadDecorationData(std::move(done));
}

void GameStartupJobs::loadStoriesData(StartupDone done)
{
    IHOGStartup::sharedInstance()->loadStoriesData(std::move(done));
}

void GameStartupJobs::initializeAllFriends(StartupDone done)
{
    ISocialStartup::sharedInstance()->initializeAllFriends(std::move(done));
}

void GameStartupJobs::loadNewsPaperData(StartupDone done)
{
    IStoreStartup::sharedInstance()->loadNewsPaperData(std::move(done));
}

void GameStartupJobs::getAllAvailableQuests(StartupDone done)
{
    IQuestStartup::sharedInstance()->getAllAvailableQuests(std::move(done));
}

void GameStartupJobs::getAllGifts(StartupDone done)
{
    ISocialStartup::sharedInstance()->getAllGifts(std::move(done));
}

bool GameStartupJobs::productListNeedsReload(
    const std::optional<std::string>& storedVersion, bool cachedFileExists, const std::string& metaVersion)
{
    return ProductIDCollection::needsReload(storedVersion, cachedFileExists, metaVersion);
}

void GameStartupJobs::reportLaunch()
{
    auto user = startupUserModel();
    auto game = startupGameModel();
    TrackerWrapper& tracker = TrackerWrapper::sharedInstance();
    // The level is derived from the experience points by the game model, so both models are
    // needed; otherwise the tracker's default stats are left as they are.
    if (user && game)
        tracker.setDefaultPlayerStatsLevel(game->calculateLevelWithXp(user->xp()), user->xp());

    auto defaults = UserDefaults::standardUserDefaults();
    // With the error code, exists does not throw on a file system error but answers false, so the
    // list then counts as not cached.
    std::error_code ec;
    const bool cached
        = std::filesystem::exists(ApplicationHome::current()->cachesFolder() / ProductIDCollection::kCacheFileName, ec);
    auto net = NetController::instance();
    // Without a network controller the version falls back to kNoValue, and the decision is still
    // made. The reload gets no callback, so nothing here waits for it.
    if (productListNeedsReload(defaults->stringForKey(ProductIDCollection::kVersionKey), cached,
            net ? net->getInAppPurchaseVersion() : std::string(ProductIDCollection::kNoValue)))
        IStoreStartup::sharedInstance()->loadProductIds();

    // How this launch began, reported once.
    if (auto launchType = defaults->stringForKey(LaunchRecords::kLaunchTypeKey)) {
        tracker.trackGameActionWithContext("", kAppLaunchAction, true, *launchType, true);
        // Removed once reported and then synchronized, so that the next launch does not report the
        // same type again. If nothing stores a new type before then, that launch is reported as
        // "normal".
        defaults->removeObjectForKey(LaunchRecords::kLaunchTypeKey);
        defaults->synchronize();
    } else {
        tracker.trackGameActionWithContext("", kAppLaunchAction, true, std::string(kNormalLaunch), true);
    }
}

void GameStartupJobs::loadRequestsData(StartupDone done)
{
    IHOGStartup::sharedInstance()->loadRequestsData(std::move(done));
}

void GameStartupJobs::loadABTestData(StartupDone done)
{
    IHOGStartup::sharedInstance()->loadABTestData(std::move(done));
}

void GameStartupJobs::getAllMaterials(StartupDone done)
{
    IMaterialStartup::sharedInstance()->getAllMaterials(std::move(done));
}

void GameStartupJobs::buildViews()
{
    TRACE_SCOPE(kTraceInfo, "");
    // From here the garden's frames pump the stream.
    if (m_pipeline && m_pipeline->streamManager())
        m_pipeline->streamManager()->setPumpOnNextPass(false);
    auto controller = m_controller.lock();
    auto manager = controller ? controller->viewManager() : nullptr;
    if (controller && manager) {
        View& root = *controller->view();
        // The root view is handed over before isoLayer is asked for below. If the garden view or
        // that layer is missing, the move is skipped and the rest of the set-up goes on.
        manager->setRootView(root);
        // The garden's GL view belongs to the garden layer, below its heads-up displays.
        if (View* garden = root.viewWithAccessibilityIdentifier(GameViewController::kGardenAccessibilityId);
            garden && manager->isoLayer())
            manager->isoLayer()->insertSubview(garden->shared_from_this(), 0);
    }
    // Needs only the controller, so it runs even when there is no view manager. The calls after it
    // need neither and run in every case.
    if (controller)
        IHOGStartup::sharedInstance()->initializeHOGView(controller->view());
    IGardenStartup::sharedInstance()->showUserBuilding();
    GardenBars::updateISOTopHud();
    GardenBars::updateMessageCountInBottomHud();
    // The bar's button groups stand over its strip, which the coordinator added after them.
    if (manager)
        manager->bringHUDsToFront();
    InviteTileManager::sharedInstance()->loadData();
}

bool GameStartupJobs::isUpgradeBuildingEnabled() const
{
    // Answers false while the game model or its rules are absent, so the feature counts as off
    // until they are there.
    auto game = startupGameModel();
    return game && game->gameRules && game->gameRules->isUpgradeBuildingEnabled;
}

bool GameStartupJobs::isWorldReady() const
{
    auto controller = m_controller.lock();
    // A controller that is gone counts as ready, so a caller waiting for the world is not held up
    // by a view that no longer exists.
    return !controller || controller->isGLViewReady();
}

void GameStartupJobs::updateProgressBar(double progress)
{
    // Progress that arrives after the controller is gone is dropped.
    if (auto controller = m_controller.lock())
        controller->updateProgressBarWith(progress);
}

void GameStartupJobs::startTogether(const std::function<void()>& start)
{
    auto net = NetController::instance();
    if (!net) {
        start();
        return;
    }
    // Must be a named local: it lives until the function returns and so spans the whole of
    // start(). An unnamed temporary would end before start() was called. Without a network
    // controller start() still runs, just with no order object.
    const NetController::ReplyOrder order(*net);
    start();
}

void GameStartupJobs::pumpAssetStream()
{
    // Does nothing before createAssetPipeline has run, so it may be called from the first tick on.
    if (m_pipeline)
        m_pipeline->update();
}

} // namespace tessaly
