#include "app/GameViewController.h"

#include "AssetManager/ResourceStreamManager.h"
#include "AssetManager/SceneAssetManager.h"
#include "BITracker/TrackerWrapper.h"
#include "app/GameDiagnostics.h"
#include "app/GameSponsors.h"
#include "app/PopupHeapReturn.h"
#include "app/ServerRequestParameters.h"
#include "app/links/GameWiring.h"
#include "app/links/GardenWorld.h"
#include "app/startup/IStartupJobs.h"
#include "app/startup/LoadInitialResources.h"
#include "foundation/CheckedNumber.h"
#include "foundation/ConsoleLog.h"
#include "foundation/DeviceInfo.h"
#include "foundation/DisplayLink.h"
#include "foundation/FileUtils.h"
#include "foundation/HeapSettings.h"
#include "foundation/StringUtils.h"
#include "gl/FrameCommands.h"
#include "gl/GlesBackend.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/IHOGStartup.h"
#include "imaging/JpegEncoder.h"
#include "isoEngine/World.h"
#include "isoEngine/building/IGamePlayUpdater.h"
#include "isoEngine/isoRenderer/EAGLView.h"
#include "isoEngine/isoRenderer/Renderer.h"
#include "quests/IQuestStartup.h"
#include "quests/TutorialManager.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/Backend/ProcessExit.h"
#include "server/Logger/TraceLog.h"
#include "server/actionInterface/ActionManager.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserInfoAction.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/SceneVO.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "shell/effects/SplashScreenController.h"
#include "shell/gestures/GardenGestures.h"
#include "shell/gestures/IGardenEditState.h"
#include "shell/gestures/IGardenSurface.h"
#include "social/FriendModel.h"
#include "social/InviteTileManager.h"
#include "social/SocialManager.h"
#include "social/UserPool.h"
#include "store/StoreStartup.h"
#include "store/XPromoGetOffersAction.h"
#include "ui/Image.h"
#include "ui/ReadableText.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "window/Application.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace tessaly {

namespace {

std::shared_ptr<UserModel> controllerUserModel()
{
    auto models = ModelManager::getModelManagerInstance();
    return models ? models->getModelAs<UserModel>(UserModel::kClassName) : nullptr;
}

std::shared_ptr<GameModel> controllerGameModel()
{
    auto models = ModelManager::getModelManagerInstance();
    return models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
}

std::shared_ptr<GameRulesVO> gameRules()
{
    auto game = controllerGameModel();
    return game ? game->gameRules : nullptr;
}

// The figure a text or number is (foundation/CheckedNumber.h), 0 when it is none.
std::int64_t integerOf(const Value& value)
{
    return figureOf(value).value_or(0);
}

} // namespace

GameViewController::GameViewController(std::weak_ptr<ViewManager> views)
    : m_views(std::move(views))
    , m_requestParameters(std::make_shared<ServerRequestParameters>())
{
}

GameViewController::~GameViewController()
{
    m_glViewPending = false;
    stopGameLoop();
    stopGameplayLoop();
    if (m_serverClockTimer)
        m_serverClockTimer->invalidate();
    NotificationCenter::defaultCenter().removeObserver(this);
    // Buildings may outlive this controller: their construction controllers stop reaching it.
    if (m_gardenEdit)
        m_gardenEdit->detach();
    // The machine reaches the game through this controller: it goes first.
    releaseGardenModes();
    if (m_collaborators.world && m_collaborators.world->gameViewController() == this)
        m_collaborators.world->setGameViewController(nullptr);
}

void GameViewController::releaseGardenModes()
{
    // A controller on its way out makes no GL view any more.
    m_glViewPending = false;
    if (m_gardenEdit)
        m_gardenEdit->releaseModes(m_collaborators.world);
}

void GameViewController::detachFromGame()
{
    m_glViewPending = false;
    NotificationCenter::defaultCenter().removeObserver(this);
    m_collaborators.registerForPushNotification = nullptr;
    m_collaborators.applicationLaunched = nullptr;
    // The sponsor screen stops hearing the later game's closing.
    m_collaborators.sponsors = nullptr;
}

std::shared_ptr<GameViewController> GameViewController::sharedInstance()
{
    if (auto held = std::dynamic_pointer_cast<GameViewController>(ShellSession::mainViewController()))
        return held;
    // A session may hold a main view controller of another kind (a test's): the program's own
    // answers then, made once.
    if (auto kept = std::dynamic_pointer_cast<GameViewController>(ShellSession::programMainViewController()))
        return kept;
    // Outside a game there is no screen: the program's controller draws on no view manager.
    auto made = std::make_shared<GameViewController>(std::weak_ptr<ViewManager>());
    ShellSession::keepProgramMainViewController(made);
    return made;
}

void GameViewController::init(Collaborators collaborators)
{
    m_collaborators = std::move(collaborators);
    auto device = DeviceInfo::current();
    m_iPad = device->isPad();
    TRACE_LINE(kTraceInfo, "self={}, ipad={}", static_cast<const void*>(this), m_iPad);
    ProgramSettings::setIsPadDevice(m_iPad);
    ProgramSettings::setIsLowResolutionPhone(!m_iPad && device->screenScale() != 2.0);
    // A phone shows the scene's points smaller than a pixel (0.42 of one on the small phone, 0.83
    // on the Retina one): texts laid out for the iPad are drawn no smaller than a reader can read.
    ReadableText::setMinimumScreenPixels(m_iPad ? 0 : 9);
    // The scene is laid out at 1152 x 768 points on a phone and scaled down to its screen.
    m_screenWidth = m_iPad ? 1024 : 1152;
    m_screenHeight = 768;
    m_animationFrameInterval = DisplayLink::frameInterval;

    if (!m_initialized) {
        m_initialized = true;
        std::weak_ptr<GameViewController> weakSelf
            = std::static_pointer_cast<GameViewController>(ViewController::shared_from_this());
        NotificationCenter::defaultCenter().addObserver(
            PaymentTransactionObserver::kSystemReady, nullptr, this, [weakSelf](const Notification&) {
                if (auto self = weakSelf.lock())
                    self->startGame();
            });
        makeGardenEditMode();
        m_popupHeapReturn = std::make_unique<PopupHeapReturn>();
        m_serverClockTimer = RunLoop::main().scheduleTimer(kServerClockInterval, true, [](Timer&) {
            if (auto game = controllerGameModel())
                game->setM_currentServerTime(game->m_currentServerTime + 1);
        });
        // The seconds count on unseen: the clock may wait for a wake the loop makes anyway.
        m_serverClockTimer->setTolerance(Timer::kUnseenTickTolerance);
    }
    m_isSystemReady = false;
    m_refreashQuestLater = false;
}

// ---- View

void GameViewController::loadView()
{
    setView(std::make_shared<View>(Rect { 0, 0, double(m_screenWidth), double(m_screenHeight) }));
}

void GameViewController::viewWillAppear(bool)
{
    // The window has just given the view its own frame.
    fitSceneToScreen(view()->frame());
}

void GameViewController::fitSceneToScreen(const Rect& screen)
{
    auto root = view();
    root->setTransform(AffineTransform());
    root->setBounds({ 0, 0, double(m_screenWidth), double(m_screenHeight) });
    if (m_iPad) {
        root->setCenter(screen.center());
        return;
    }
    // Moved, then scaled: the scene's points land 0.417 apart, 26 points to the right of where
    // the centre alone would put them, so the centre sits that much to the left.
    root->setTransform(AffineTransform().translated(kPhoneSceneShiftX, 0).scaled(kPhoneSceneScale, kPhoneSceneScale));
    root->setCenter({ screen.center().x - kPhoneSceneShiftX, screen.center().y });
}

void GameViewController::viewDidLoad()
{
    initEAGLView();
    // The start-up action only schedules its first tick here, which comes from the run loop once
    // this launch's work is done, the splash shown by then: the splash (and the rest of the
    // application delegate's launch) is made during the phase machine's first wait, not before it.
    ActionManager::sharedInstance()->executeActionId(kStartupActionId, LoadInitialResources::kClassName,
        std::static_pointer_cast<GameViewController>(ViewController::shared_from_this()), Value());
    buildSplashScreen();
}

void GameViewController::initEAGLView()
{
    auto root = view();
    m_gardenView = std::make_shared<View>(root->bounds());
    m_gardenView->setAccessibilityIdentifier(kGardenAccessibilityId);
    m_gardenView->setHidden(true);
    root->addSubview(m_gardenView);
    if (m_collaborators.makeGLView && !m_eaglView) {
        // The driver starts loading on the loop's next turn, once the application's launch is
        // done: a thread made while the driver's libraries load waits for the loader's lock, and
        // the launch makes some (the launch ping's) after this view has loaded.
        m_glViewPending = true;
        if (auto load = m_collaborators.loadGLInBackground)
            RunLoop::main().performOnMain(std::move(load));
    } else
        joinGardenWorld();
    attachGardenGestures();
}

void GameViewController::ensureGLView() const
{
    if (m_glViewPending)
        const_cast<GameViewController*>(this)->makeGLView();
}

void GameViewController::makeGLView()
{
    m_glViewPending = false;
    // The GL view covers the scene, a pixel to a point of it: the world picks and places in the
    // garden view's own points on every device (a phone shows them scaled down).
    m_eaglView = m_collaborators.makeGLView(m_screenWidth, m_screenHeight);
    if (m_eaglView && m_eaglView->renderer() && !m_collaborators.world)
        m_collaborators.world = GardenWorld::shared();
    joinGardenWorld();
}

bool GameViewController::isGLViewReady() const
{
    return !m_glViewPending || !m_collaborators.isGLLoaded || m_collaborators.isGLLoaded();
}

World* GameViewController::gardenWorld() const
{
    ensureGLView();
    return m_collaborators.world;
}

void GameViewController::makeGardenEditMode()
{
    m_gardenEdit = GameWiring::joinGardenEdit(*this);
    if (!m_collaborators.gardenEditState)
        m_collaborators.gardenEditState = [this] { return m_gardenEdit->editState(); };
}

GardenConstructionHost* GameViewController::constructionHost() const
{
    return m_gardenEdit ? m_gardenEdit->constructionHost() : nullptr;
}

IGardenEditHost* GameViewController::gardenEditHost() const
{
    return m_gardenEdit ? m_gardenEdit->editHost() : nullptr;
}

ModeManager* GameViewController::modeManager() const
{
    return m_gardenEdit ? m_gardenEdit->modeManager() : nullptr;
}

std::weak_ptr<ModeManager> GameViewController::sharedModeManager() const
{
    return m_gardenEdit ? m_gardenEdit->sharedModeManager() : std::weak_ptr<ModeManager>();
}

void GameViewController::joinGardenWorld()
{
    if (m_collaborators.world && m_gardenEdit)
        m_gardenEdit->joinWorld(*m_collaborators.world);
    // The buildings' game-play controllers join this controller's game-play queue, and wait while
    // the scene coordinator's building drawer covers the garden.
    if (m_collaborators.world) {
        m_collaborators.world->setGameViewController(this);
        m_collaborators.world->setHOGManager(HOGManager::sharedInstance());
    }
}

void GameViewController::attachGardenGestures()
{
    m_gardenSurface = GameWiring::makeGardenSurface([this] { return gardenWorld(); });
    GardenGestures::Neighbours neighbours;
    neighbours.gardenOwnershipState = [] { return FriendModel::sharedInstance()->gardenOwnershipState(); };
    neighbours.editState = m_collaborators.gardenEditState;
    neighbours.isTutorialMode = [this] { return m_isTutorialMode; };
    neighbours.viewSize = [this] { return view()->bounds().size; };
    neighbours.iPad = m_iPad;
    m_gardenGestures = std::make_unique<GardenGestures>(*m_gardenSurface, std::move(neighbours));
    m_gardenGestures->attach(*m_gardenView);
}

bool GameViewController::moveBuilding() const
{
    return m_gardenGestures && m_gardenGestures->moveBuilding();
}

void GameViewController::zoom(float scale)
{
    if (m_gardenGestures)
        m_gardenGestures->zoom(scale);
}

void GameViewController::panwithX(int x, int y)
{
    if (m_gardenGestures)
        m_gardenGestures->panwithX(x, y);
}

void GameViewController::buildSplashScreen()
{
    m_splashController = SplashScreenController::initWithNibName();
    m_splashScreen = m_splashController->view();
    view()->addSubview(m_splashScreen);
}

void GameViewController::updateProgressBarWith(double progress)
{
    m_progress = progress;
    if (m_splashController && m_splashScreen && m_splashScreen->superview())
        m_splashController->updateProgressBarWith(progress);
}

PixelFrame GameViewController::gardenFrame() const
{
    PixelFrame frame;
    if (!m_gardenView || m_gardenView->isHidden() || !m_eaglView || !m_eaglView->renderer() || m_framesDrawn == 0)
        return frame;
    Gl& gl = GlesBackend::shared();
    // The framebuffer keeps its size from one frame to the next: asked of the driver once a frame,
    // not at every look of the window.
    if (m_sizedFrame != m_framesDrawn) {
        if (!boundFramebufferSize(gl, m_frameWidth, m_frameHeight))
            return {};
        m_sizedFrame = m_framesDrawn;
    }
    frame.width = m_frameWidth;
    frame.height = m_frameHeight;
    frame.stride = frame.width * 4;
    frame.serial = m_framesDrawn;
    frame.readBox = [&gl](int x, int y, int width, int height, std::uint8_t* rgba) {
        return static_cast<bool>(readBoundFramebufferBox(gl, x, y, width, height, rgba));
    };
    return frame;
}

const PixelImage* GameViewController::drawGardenFrame()
{
    ensureGLView();
    if (!m_gardenView || m_gardenView->isHidden() || !m_eaglView || !m_eaglView->renderer())
        return nullptr;
    m_eaglView->drawView();
    ++m_framesDrawn;
    m_lastFrameDrawnAt = RunLoop::main().now();
    m_frameCommandsHeld = true;
    if (!readBoundFramebufferInto(GlesBackend::shared(), m_lastFrame))
        return nullptr;
    return &m_lastFrame;
}

// ---- Start

void GameViewController::executionCompletedWithActionId(int actionId, const Value&)
{
    switch (actionId) {
    case kStartupActionId:
        if (m_collaborators.applicationLaunched)
            m_collaborators.applicationLaunched();
        NotificationCenter::defaultCenter().post(PaymentTransactionObserver::kSystemReady);
        ConsoleLog::info(kGameLoadingDone);
        break;
    case kUserInfoActionId: NotificationCenter::defaultCenter().post(kUserDataUpdatedInEnteringForeground); break;
    default: break;
    }
}

void GameViewController::loadSponsorPopup()
{
    if (m_collaborators.sponsors)
        m_collaborators.sponsors->loadSponsorPopup();
}

void GameViewController::requestXPromoOffers()
{
    auto rules = gameRules();
    if (rules && rules->show_xpromo) {
        ActionManager::sharedInstance()->execute<XPromoGetOffersAction>(
            kXPromoActionId, std::static_pointer_cast<GameViewController>(ViewController::shared_from_this()));
    }
}

void GameViewController::updateUserInfo()
{
    ActionManager::sharedInstance()->execute<UserInfoAction>(
        kUserInfoActionId, std::static_pointer_cast<GameViewController>(ViewController::shared_from_this()));
}

void GameViewController::startGame()
{
    // The garden shows from here on: its GL view is made by now in any start-up.
    ensureGLView();
    m_isSystemReady = true;
    if (m_collaborators.registerForPushNotification)
        m_collaborators.registerForPushNotification();
    auto user = controllerUserModel();
    auto rules = gameRules();
    const int stage = user ? user->tutorialStage() : 0;
    const bool resumable = m_collaborators.canResumeTutorialAt && m_collaborators.canResumeTutorialAt(stage);
    if (user && rules && stage < rules->maxTutorialStage && !resumable) {
        // Tutorial mode nothing could leave would hold the garden still for good.
        TRACE_LINE(kTraceWarn, "tutorial stage {} below the last stage {} cannot be resumed: tutorial mode stays off",
            stage, rules->maxTutorialStage);
    } else if (user && rules && stage < rules->maxTutorialStage) {
        m_isTutorialMode = true;
        if (!m_iPad && gardenWorld())
            GardenWorld::setZoom(*gardenWorld(), 1.0f);
    }
    if (m_refreashQuestLater && !m_isTutorialMode) {
        IQuestStartup::sharedInstance()->refreashQuests();
        m_refreashQuestLater = false;
    }
    if (m_splashScreen) {
        m_splashScreen->removeFromSuperview();
        m_splashScreen.reset();
        m_splashController.reset();
    }
    if (m_gardenView) {
        m_gardenView->setHidden(false);
        m_gardenView->setAlpha(0);
        auto garden = m_gardenView;
        View::animate(kGardenFadeSeconds, [garden] { garden->setAlpha(1); });
    }
    startGameLoop();
    startGameplayLoop();

    if (m_isTutorialMode) {
        postTutorialResumeStep();
    } else {
        m_isTutorialMode = false;
        const Value mission = user ? user->savedMission() : Value();
        const Value mid = mission.isKeyed() ? mission["mid"] : Value();
        if (integerOf(mid) < 1) {
            NotificationCenter::defaultCenter().post(names::kLaunchNewspaper);
        } else if (m_collaborators.popups) {
            m_collaborators.popups->showPopup(GenericPopUp::kClassName, PopupParent::MainView,
                Value::dictionary({ { "panelName", GenericPopUp::kSkipScenePopup }, { "mid", mid } }));
        }
    }
    TrackerWrapper::sharedInstance().preloadComplete();
    // The newspaper's pictures, decoded during the start-up, were taken if it opened.
    Image::discardPrepared();
}

void GameViewController::postTutorialResumeStep()
{
    auto user = controllerUserModel();
    const int stage = user ? user->tutorialStage() : 0;
    if (stage == 15 && gardenWorld()) {
        // The step shows a building that sits off the first screen.
        GardenWorld::moveCamera(*m_collaborators.world, 325, 50);
    }
    // The manager observes the step notification: it must exist before the first post.
    if (!m_tutorialHost)
        m_tutorialHost = GameWiring::makeTutorialHost(*this);
    TutorialManager::sharedInstance()->setHost(m_tutorialHost);
    if (stage == 15)
        TutorialManager::sharedInstance()->resumeAfterPurchase();
    NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
        Value::dictionary(
            { { names::kTutorialStepKey, TutorialManager::resumeStepForStage(stage) }, { names::kStepModeKey, 0 } }));
}

// ---- Render loop

void GameViewController::startGameLoop()
{
    if (!m_displayLink) {
        m_displayLink = std::make_unique<DisplayLink>(RunLoop::main(), [this](DisplayLink&) { tick(); });
        m_displayLink->setFrameInterval(m_animationFrameInterval);
    }
    // Before the system is ready the link exists but does not fire.
    if (m_isSystemReady && !m_displayLinkAddedToRunLoop) {
        m_displayLink->start();
        m_displayLinkAddedToRunLoop = true;
    }
}

void GameViewController::stopGameLoop()
{
    if (m_displayLink) {
        TRACE_LINE(kTraceInfo, "displayLink stopped");
        m_displayLink->stop();
        m_displayLink.reset();
    }
    m_displayLinkAddedToRunLoop = false;
}

void GameViewController::setAnimationFrameInterval(int interval)
{
    if (interval < 1)
        return;
    m_animationFrameInterval = interval;
    m_stillTicks = 0;
    m_resting = false;
    if (m_displayLink)
        m_displayLink->setFrameInterval(interval);
}

void GameViewController::updateLiveInviteTile()
{
    if (!m_isSystemReady)
        return;
    auto views = m_views.lock();
    if (!views)
        return;
    // Asked every frame: the game's model is looked up once and kept while its registry stands.
    ServerSession& server = views->server();
    auto game = m_liveTileGame.in(server, [&server] { return server.model<GameModel>(); });
    if (game && game->gameRules && game->gameRules->isLiveTileEnable)
        InviteTileManager::sharedInstance()->updateLiveTileUIForced(false);
}

bool GameViewController::isWindowOnlyFrame(double now) const
{
    if (!m_resting || !m_displayLink || !m_windowNextChange)
        return false;
    // The game's own frames keep the rest's pace: this one is the window's unless waiting for the
    // next would leave them further apart than that.
    const double restSeconds = double(kRestFrameInterval) / DisplayLink::refreshRate;
    const double next = now + double(restFrameInterval()) / DisplayLink::refreshRate;
    if (next - m_lastGameFrameAt >= restSeconds - kRestPaceSlack)
        return false;
    const World* world = m_collaborators.world;
    return !world || !world->hasFrameWork();
}

void GameViewController::tick()
{
    const double now = RunLoop::main().now();
    if (!m_displayLink) {
        TRACE_LINE(kTraceWarn, "Tick callback when neither displayLink or animation timer is set - dangling callback");
        return;
    }
    // At rest a frame comes early when the window's next picture (a bar's shimmer) is due: the
    // window composes it, and the game only sets when its next frame comes.
    if (isWindowOnlyFrame(now)) {
        ++m_ticks;
        ++m_windowOnlyTicks;
        paceFrames(false);
        return;
    }
    m_lastGameFrameAt = now;
    if (m_collaborators.diagnostics)
        m_collaborators.diagnostics->showBuildOverlay(now, isViewLoaded() ? view().get() : nullptr);
    // The garden is drawn and read back only when its picture changed; otherwise the last frame
    // stands.
    const bool drewFrame = m_eaglView && m_eaglView->drawViewIfChanged();
    if (drewFrame) {
        ++m_framesDrawn;
        m_lastFrameDrawnAt = now;
        m_frameCommandsHeld = true;
    } else if (m_frameCommandsHeld && now - m_lastFrameDrawnAt >= kStillGardenSeconds) {
        returnStillFrameMemory();
    }
    if (auto views = m_views.lock())
        views->tickAwardEffectQueue();
    updateLiveInviteTile();
    // A visit asked for since the last frame is carried out now.
    if (auto social = SocialManager::existingInstance())
        social->pollVisitTarget();
    ++m_ticks;
    // The stream manager runs in the frame's steps, so what it handed over is in this tick's frame.
    const ResourceStreamManager* streams = gardenWorld() ? gardenWorld()->getResourceManager() : nullptr;
    m_gardenSettled = m_isSystemReady && (!streams || streams->isIdle());
    paceFrames(drewFrame);
    // The start-up's replies, archives and decoded art are freed once the garden has settled, but
    // the allocator keeps their pages: they go back then, so the settled garden holds what it
    // uses; and once more when the start-up's popups have finished coming in (the newspaper's
    // curl and its snapshot, the full-screen composes of their entrance).
    if (m_gardenSettled
        && (m_heapReturns == 0 || (m_heapReturns == 1 && now - m_firstSettledAt >= kHeapReturnAgainSeconds))) {
        if (m_heapReturns == 0)
            m_firstSettledAt = now;
        ++m_heapReturns;
        // The start-up's pictures (the loading screen's) are cached still: nothing shows them now.
        if (m_heapReturns == 1)
            Image::purgeUnusedCached();
        HeapSettings::returnFreedHeap();
    }
    if (m_collaborators.diagnostics)
        m_collaborators.diagnostics->sampleMemory(now);
}

int GameViewController::popupHeapReturns() const
{
    return m_popupHeapReturn ? m_popupHeapReturn->returns() : 0;
}

void GameViewController::wake()
{
    m_stillTicks = 0;
    if (!m_resting || !m_displayLink)
        return;
    m_resting = false;
    m_displayLink->setFrameInterval(m_animationFrameInterval);
    if (m_paceObserver)
        if (auto next = m_displayLink->nextFrameDate())
            m_paceObserver(*next, m_displayLink->duration());
}

void GameViewController::paceFrames(bool drewFrame)
{
    // Only a program whose window follows the pace rests; otherwise every frame is kept.
    if (!m_paceObserver)
        return;
    const std::uint64_t changes = View::displayChanges();
    // Art still on its way does not keep the frames at full rate: when it comes, the garden draws.
    // An animating building does: between two of its frames nothing is drawn, and its next frame
    // must come on time.
    const World* world = gardenWorld();
    const bool still = m_isSystemReady && !drewFrame && changes == m_paceChanges
        && !(m_windowAnimating && m_windowAnimating()) && !(world && world->animatingCount() > 0);
    m_paceChanges = changes;
    m_stillTicks = still ? m_stillTicks + 1 : 0;
    const bool rest = m_stillTicks >= kTicksBeforeRest;
    if (rest && m_resting && m_displayLink) {
        // At rest, the next frame comes when the window's next picture is due.
        if (const int interval = restFrameInterval(); interval != m_displayLink->currentFrameInterval()) {
            m_displayLink->setFrameInterval(interval);
            if (m_paceObserver)
                if (auto next = m_displayLink->nextFrameDate())
                    m_paceObserver(*next, m_displayLink->duration());
        }
        return;
    }
    if (rest == m_resting || !m_displayLink)
        return;
    m_resting = rest;
    if (rest) {
        std::weak_ptr<GameViewController> weak
            = std::static_pointer_cast<GameViewController>(ViewController::shared_from_this());
        View::wakeAtNextChange([weak] {
            if (auto self = weak.lock())
                self->wake();
        });
    }
    m_displayLink->setFrameInterval(rest ? restFrameInterval() : m_animationFrameInterval);
    if (m_paceObserver)
        if (auto next = m_displayLink->nextFrameDate())
            m_paceObserver(*next, m_displayLink->duration());
}

int GameViewController::restFrameInterval() const
{
    const int longest = std::max(kRestFrameInterval, m_animationFrameInterval);
    const auto in = m_windowNextChange ? m_windowNextChange() : std::nullopt;
    if (!in)
        return longest;
    const int refreshes = int(std::ceil(std::max(0.0, *in) * DisplayLink::refreshRate));
    return std::clamp(refreshes, m_animationFrameInterval, longest);
}

void GameViewController::returnStillFrameMemory()
{
    m_frameCommandsHeld = false;
    ++m_stillFrameReturns;
    if (World* world = gardenWorld())
        world->renderer().releaseStillFrameScratch();
    if (Status released = releaseFinishedFrameCommands(GlesBackend::shared()); !released) {
        TRACE_LINE(kTraceWarn, "The still garden's frame commands stay with the driver: {}", released.error());
    }
    // What the driver let go lies between blocks still in use: only a trim hands it back.
    HeapSettings::returnFreedHeap();
}

// ---- Game-play loop

void GameViewController::startGameplayLoop()
{
    stopGameplayLoop();
    const double interval = m_isTutorialMode ? kTutorialGameplayInterval : kGameplayInterval;
    if (m_isTutorialMode)
        TRACE_LINE(kTraceInfo, "Gameplay loop has started in tutorial mode...");
    else
        TRACE_LINE(kTraceInfo, "Gameplay loop has started in non-tutorial mode...");
    m_gameplayTimer = RunLoop::main().scheduleTimer(interval, true, [this](Timer&) { gameplayTick(); });
    if (interval >= Timer::kCoalescedInterval)
        m_gameplayTimer->setTolerance(Timer::kUnseenTickTolerance);
}

void GameViewController::stopGameplayLoop()
{
    if (m_gameplayTimer) {
        m_gameplayTimer->invalidate();
        m_gameplayTimer.reset();
    }
}

void GameViewController::addToGamplayQueue(std::shared_ptr<IGamePlayUpdater> object)
{
    if (!object)
        return;
    // Back in the queue: listed again for the round under way, as before it left.
    if (m_tickingRound)
        m_leftDuringRound.erase(object.get());
    m_gameplayUpdateObjects.push_back(std::move(object));
}

void GameViewController::removeFromGameplayQueue(const std::shared_ptr<IGamePlayUpdater>& object)
{
    if (!object || m_gameplayUpdateObjects.empty())
        return;
    if (std::erase(m_gameplayUpdateObjects, object) > 0 && m_tickingRound)
        m_leftDuringRound.insert(object.get());
}

void GameViewController::gameplayTick()
{
    // Tick over a snapshot: an object that leaves the queue during its tick must not make the next
    // one miss its turn, and one removed during the round is not ticked after its removal. Objects
    // added during the round wait for the next one.
    // Each tick is a lookup, not a search of the queue: a garden of many buildings under
    // construction ticks in time linear in them.
    // The snapshot reuses the last round's room: a round allocates nothing. A round asked for
    // from inside one (a tick that runs the loop) waits for the next: the snapshot is in use.
    if (m_tickingRound)
        return;
    m_round.assign(m_gameplayUpdateObjects.begin(), m_gameplayUpdateObjects.end());
    m_tickingRound = true;
    if (!m_leftDuringRound.empty())
        m_leftDuringRound.clear();
    for (const auto& object : m_round)
        if (m_leftDuringRound.empty() || !m_leftDuringRound.contains(object.get()))
            object->tick();
    m_tickingRound = false;
    if (!m_leftDuringRound.empty())
        m_leftDuringRound.clear();
    // The objects go back to the queue's keeping; a building that left it is let go now.
    m_round.clear();
}

// ---- Popups

void GameViewController::onButtonClick(int buttonId, const std::string& panelName)
{
    TRACE_LINE(kTraceInfo, "buttonId={} popup={}", buttonId, panelName);
    if (panelName == GenericPopUp::kForcedUpdatePopUp) {
        if (buttonId == 10003)
            Application::shared().openURL(m_collaborators.storePageAddress);
        else if (buttonId == 10004)
            ProcessExit::end(FatalCause::ServiceFailure); // never a clean 0: the client is outdated
        return;
    }
    if (panelName != GenericPopUp::kSkipScenePopup)
        return;
    auto user = controllerUserModel();
    const Value mission = user ? user->savedMission() : Value();
    const Value mid = mission.isKeyed() ? mission["mid"] : Value();
    auto hog = IHOGStartup::sharedInstance();
    if (buttonId == 10002) {
        auto models = ModelManager::getModelManagerInstance();
        auto missions = models ? models->getModelAs<HOGModel>(HOGModel::kClassName) : nullptr;
        auto vo = missions ? missions->getMissionVO(std::int32_t(integerOf(mid))) : nullptr;
        if (vo) {
            // The scene's own name names its item texts and archive; the mission's is only a title.
            auto scene = vo->sceneRecord();
            const std::string sceneURL = scene ? scene->background_path.value_or("") : std::string();
            const std::string sceneName = scene && scene->name ? *scene->name : vo->name.value_or("");
            Value record = Value::dictionary({ { "sceneName", Value(sceneName) },
                { "mid", Value(vo->mid.value_or("")) }, { "sceneURL", Value(sceneURL) }, { "resumed", Value(true) } });
            // A neighbour's blitz round left unfinished is loaded as that neighbour's round again.
            const Value owner = mission.isKeyed() ? mission["uid"] : Value();
            if (owner.isString() && !owner.asString().empty()) {
                record.set("ownerId", owner);
                hog->startHOGBlitzScene(record);
            } else {
                hog->startHOGScene(record);
            }
        } else {
            // No mission of this game holds the saved scene: nothing can resume it, and the offer
            // must not come back at every launch.
            TRACE_LINE(kTraceWarn, "the unfinished scene {} is no mission of the game: given up", integerOf(mid));
            NotificationCenter::defaultCenter().post(names::kLaunchNewspaper);
            hog->abortFromScene(mid);
        }
        // Answered: a later offer needs a later kill.
        if (user)
            user->setSavedMission(Value());
    } else if (buttonId == 10001 || buttonId == 10004) {
        NotificationCenter::defaultCenter().post(names::kLaunchNewspaper);
        hog->abortFromScene(mid);
        if (user)
            user->setSavedMission(Value());
    }
}

// ---- Memory

void GameViewController::didReceiveMemoryWarning()
{
    TRACE_LINE(kTraceWarn, "GameViewController: WARNING!! WARNING!! WARNING!!");
    ConsoleLog::warning("GameViewController: WARNING!! WARNING!! WARNING!!");
    if (m_collaborators.diagnostics)
        m_collaborators.diagnostics->getMemoryStatus();
    if (m_collaborators.shrinkArtCache)
        m_collaborators.shrinkArtCache();
    else if (m_collaborators.world)
        GardenWorld::shrinkArtCache(*m_collaborators.world);
    if (auto scenes = SceneAssetManager::sharedInstance())
        scenes->onMemoryWarning();
    UserPool::sharedInstance()->didReceiveMemoryWarning();
    ViewController::didReceiveMemoryWarning();
    if (m_collaborators.diagnostics)
        m_collaborators.diagnostics->getMemoryStatus();
}

// ---- Garden snapshot

Result<PixelImage> GameViewController::getGardenImage()
{
    if (!m_eaglView || !m_eaglView->renderer())
        return Result<PixelImage>::failure("eaglView is not set or initialized in getGardenImage");
    m_eaglView->drawView();
    auto picture = readBoundFramebuffer(GlesBackend::shared());
    if (!picture)
        return picture;
    if (Status cached = cacheGardenImage(*picture); !cached)
        ConsoleLog::warning("garden snapshot not cached: " + cached.error());
    return picture;
}

Status GameViewController::cacheGardenImage(const PixelImage& image)
{
    auto jpeg = JpegEncoder::encodeRgba(image.rgba.data(), image.width, image.height, 100);
    if (!jpeg)
        return Status::failure(jpeg.error());
    Status written
        = writeFileAtomically(m_collaborators.cachesFolder / kGardenImageFile, std::span<const std::uint8_t>(*jpeg));
    if (written)
        m_cachedGardenImage = true;
    return written;
}

std::string GameViewController::getParametersURL(const std::string& gatewayURL)
{
    return m_requestParameters->getParametersURL(gatewayURL);
}

} // namespace tessaly
