#include "app/GameRoot.h"
#include "quests/TutorialManager.h"

#include "AssetManager/ResourceLoadMediator.h"
#include "AssetManager/ResourceStreamManager.h"
#include "AssetManager/SceneAssetManager.h"
#include "BITracker/TrackerWrapper.h"
#include "app/AppDelegatePopups.h"
#include "app/AppRegistration.h"
#include "app/AppServiceSettings.h"
#include "app/GameDiagnostics.h"
#include "app/GameSession.h"
#include "app/GameSponsors.h"
#include "app/GameViewController.h"
#include "app/ServerRequestParameters.h"
#include "app/TessalyAppDelegate.h"
#include "app/links/GameBuildingDrawerHost.h"
#include "app/links/GameDailyBonusPostHost.h"
#include "app/links/GameGardenBarsHost.h"
#include "app/links/GameLevelUpHost.h"
#include "app/links/GameLevelUpgradeHost.h"
#include "app/links/GameNewsPaperHost.h"
#include "app/links/GameOfferHost.h"
#include "app/links/GamePlacementHost.h"
#include "app/links/GamePopupPresenter.h"
#include "app/links/GameQuestDisplay.h"
#include "app/links/GameQuestPopupHost.h"
#include "app/links/GameScreens.h"
#include "app/links/GameSocialGameHost.h"
#include "app/links/GameSocialManagerHost.h"
#include "app/links/GameWiring.h"
#include "app/links/GardenBars.h"
#include "app/links/GardenWorld.h"
#include "app/links/KIVWallPost.h"
#include "app/links/MainControllerLink.h"
#include "app/startup/GameStartupJobs.h"
#include "app/startup/ILocalNotificationSources.h"
#include "app/startup/LaunchLocale.h"
#include "app/startup/LayoutTexts.h"
#include "app/startup/LoadInitialResources.h"
#include "audio/AudioManager.h"
#include "audio/SilentAudioBackend.h"
#include "foundation/ApplicationHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/SessionChain.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "garden/GardenRegistration.h"
#include "gl/GlContext.h"
#include "gl/PendingGlContext.h"
#include "hog/HogRegistration.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/IHOGStartup.h"
#include "isoEngine/World.h"
#include "isoEngine/isoRenderer/EAGLView.h"
#include "quests/QuestManager.h"
#include "quests/QuestRegistration.h"
#include "server/Backend/DataManager.h"
#include "server/Backend/ProcessExit.h"
#include "server/NetController/IErrorTracker.h"
#include "server/NetController/NetController.h"
#include "server/ServerRecords.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IScenePrefetcher.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/VezPartnerReporter.h"
#include "server/texts/TextStorePanelTexts.h"
#include "server/texts/UITextManager.h"
#include "server/vo/GameRulesVO.h"
#include "services/AppRatingPrompt.h"
#include "services/LocalFacebookClient.h"
#include "services/LocalPurchaseStore.h"
#include "services/MicroblogClient.h"
#include "services/OfferWallClient.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "shell/settings/SettingsMenuViewController.h"
#include "social/ISocialManagerHost.h"
#include "social/InviteTileManager.h"
#include "social/SocialManager.h"
#include "social/SocialRegistration.h"
#include "social/network/KIV.h"
#include "social/network/KIVRegistration.h"
#include "store/AdChapterView.h"
#include "store/DailyBonusController.h"
#include "store/INewsPaperHost.h"
#include "store/IOfferHost.h"
#include "store/NewsPaperController.h"
#include "store/NewsPaperManager.h"
#include "store/PaymentTransactionObserver.h"
#include "store/ProductIDCollection.h"
#include "store/StoreRegistration.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/LayoutLoader.h"
#include "ui/ResourcePaths.h"
#include "ui/TextRenderer.h"
#include "ui/Window.h"
#include "window/Application.h"
#include "window/MemoryWarningSource.h"

#include <iterator>
#include <string>

namespace tessaly {

namespace {

// What a new game's services start from: the ones the innermost open session holds (a test's, that
// swaps some), or the empty ones. Nothing else is asked: the game is about to hold its own.
template <class T> T servicesAround(std::optional<T> ServerSession::Parts::*part)
{
    ServerSession* holder = SessionChain<ServerSession>::find(
        [part](ServerSession& session) { return (session.objects().*part).has_value(); });
    return holder ? *(holder->objects().*part) : T();
}

// The bundle's property lists are written anew from this build at every start, before anything
// reads them, so a write the disk loses costs nothing: they are not flushed.
Status writeBundleFile(const std::filesystem::path& path, const Value& value)
{
    auto bytes = PropertyList::toBytes(value, PropertyList::Format::Xml);
    if (!bytes)
        return Status::failure(bytes.error());
    return writeFileAtomically(path, std::span<const std::uint8_t>(*bytes), WriteDurability::Renamed);
}

// Whether this game's main view controller runs the tutorial; a controller gone with its game
// runs none.
bool isTutorialMode(const std::weak_ptr<GameViewController>& screen)
{
    auto controller = screen.lock();
    return controller && controller->isTutorialMode();
}

// The game's settings menu: the world's audio manager, popups through the view manager, the main
// view controller's tutorial flag, the scene coordinator's scene start, and the process's end
// after an identity change. The view manager's settings-menu hook.
std::shared_ptr<SettingsMenuViewController> makeSettingsMenuForGame(
    const std::weak_ptr<ViewManager>& views, const std::weak_ptr<GameViewController>& screen)
{
    SettingsMenuViewController::Neighbours neighbours;
    neighbours.audio = [] {
        World* world = GardenWorld::shared();
        return world ? world->audioManager() : nullptr;
    };
    neighbours.showPopup = [views](const std::string& className, const Value& data) {
        if (auto manager = views.lock())
            manager->showPopup(className, nullptr, data);
    };
    neighbours.isTutorialMode = [screen] { return isTutorialMode(screen); };
    neighbours.startScene = [](const Value& scene) { IHOGStartup::sharedInstance()->startHOGScene(scene); };
    neighbours.endProcess = [] { ProcessExit::end(FatalCause::IdentityChanged); };
    // The quest cheats; the console that reaches them exists only in developer builds.
    neighbours.questMock = [](const std::string& quest, int status) {
        QuestManager::sharedInstance()->questMockCheatServiceCall(quest, status);
    };
    neighbours.questCheat
        = [](const std::string& quest) { QuestManager::sharedInstance()->questCheatV2ServiceCall(quest); };
    neighbours.questTrigger = [](const std::string& quest, int status) {
        QuestManager::sharedInstance()->questCheatServiceCall(quest, status);
    };
    // The daily-bonus cheat reaches the open newspaper only.
    neighbours.collectDailyBonusTile = [](int day) {
        auto manager = NewsPaperManager::sharedInstanceIfMade();
        auto newsPaper = manager ? manager->newsPaper() : nullptr;
        return newsPaper && newsPaper->dailyBonusController
            && newsPaper->dailyBonusController->collectDailyBonusTile(day);
    };
    neighbours.server = ViewManager::serverOf(views).handle();
    neighbours.isPadDevice = ProgramSettings::isPadDevice();
    return SettingsMenuViewController::create(std::move(neighbours));
}

// Gateway errors go to the analytics tracker.
// The mission model's scene prefetch goes to the scene archive manager.
class ScenePrefetcher : public IScenePrefetcher {
public:
    void prefetchSceneWithUrls(const Value& entries) override
    {
        SceneAssetManager::sharedInstance()->prefetchSceneWithUrls(entries);
    }
};

class TrackerErrorSink : public IErrorTracker {
public:
    void trackErrorFor(const std::string& error, const std::string& context, const std::string& message) override
    {
        TrackerWrapper::sharedInstance().trackErrorFor(error, context, message);
    }
};

AudioManager* worldAudio()
{
    World* world = GardenWorld::shared();
    return world ? world->audioManager() : nullptr;
}

// The view manager's ways into the rest of the game.
ViewManager::Hooks viewManagerHooks(
    const std::weak_ptr<ViewManager>& views, const std::weak_ptr<GameViewController>& screen)
{
    ViewManager::Hooks hooks;
    hooks.playSound = [](const std::string& sound) {
        if (AudioManager* audio = worldAudio())
            audio->playSound(sound);
    };
    hooks.setSoundEffectVolume = [](float volume) {
        if (AudioManager* audio = worldAudio())
            audio->setSoundVolume(volume);
    };
    hooks.makeSettingsMenu = [views, screen] { return makeSettingsMenuForGame(views, screen); };
    hooks.trackPageview = [](const std::string& page) { TrackerWrapper::sharedInstance().trackPageview(page, false); };
    hooks.streamToImageView = [](const std::string& url, std::shared_ptr<ImageView> view) {
        World* world = GardenWorld::shared();
        if (ResourceLoadMediator* mediator = world ? world->getResourceLoadMediator() : nullptr)
            mediator->streamToImageView(url, std::move(view), true);
    };
    hooks.showEnergyPopupFromHogToISO = [] { HOGManager::sharedInstance()->showEnergyPopupFromHogToISO(); };
    hooks.refreshQuests = [] { return QuestManager::sharedInstance()->refreashQuestsManager(); };
    hooks.hudViews = GardenBars::hudViews;
    // The generic popup's closing buttons tell the tutorial at its step.
    hooks.tutorialStep = [screen]() -> std::optional<int> {
        auto tutorial = TutorialManager::existingInstance();
        if (!tutorial || !isTutorialMode(screen))
            return std::nullopt;
        return tutorial->currentTutorialStep();
    };
    hooks.socialPopupShown = [] {
        if (auto social = SocialManager::existingInstance())
            social->m_isRequestProccessed = false;
    };
    return hooks;
}

// What the garden's invite tile reads of the game: the tutorial, the garden's mode and drawer.
InviteTileManager::Hooks inviteTileHooks(const std::weak_ptr<GameViewController>& screen)
{
    InviteTileManager::Hooks hooks;
    hooks.now = [] { return RunLoop::main().now(); };
    hooks.isTutorialMode = [screen] { return isTutorialMode(screen); };
    hooks.currentMode = [] {
        World* world = GardenWorld::shared();
        return world ? world->currentMode() : InviteTileManager::kNormalMode;
    };
    hooks.isBuildingDrawerVisible = [] {
        World* world = GardenWorld::shared();
        return world && world->isBuildingDrawerVisible();
    };
    return hooks;
}

// The owners of the local notifications scheduled on going inactive: the garden's top bar's
// energy-full reminder and the scene coordinator's unlock reminder.
class GameNotificationSources : public ILocalNotificationSources {
public:
    void initiateEnergyLocalNotification() override { GardenBars::initiateEnergyLocalNotification(); }
    void initiateSceneUnlockLocalNotification() override
    {
        HOGManager::sharedInstance()->initiateSceneUnlockLocalNotification();
    }
};

// Scheme, host and port of an address: where the local server answers everything.
std::string originOf(const std::string& url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string::npos)
        return {};
    const auto path = url.find('/', scheme + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

constexpr const char* kRatingPanel = "AppRatingPrompt";
// The offer wall's words in the edition's texts: each offer under its id, the reward and the buttons.
constexpr const char* kOfferWallTexts = "OfferWall";

// The rating prompt waits the rules' days and launches; what the rules leave out stays as it was.
AppRatingPrompt::Thresholds ratingThresholds(AppRatingPrompt::Thresholds thresholds)
{
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    if (game && game->gameRules) {
        thresholds.days = game->gameRules->appRatingUnlockDays;
        thresholds.launches = game->gameRules->appRatingUnlockLaunches;
    }
    return thresholds;
}

// The rating question in the edition's words (panel "AppRatingPrompt", texts 1 to 5), each word
// the text store lacks kept as it was; "rate" opens the game's own rating page.
void prepareRatingPrompt(AppRatingPrompt& prompt)
{
    AppRatingPrompt::Texts texts = prompt.texts();
    std::string* const words[] = { &texts.title, &texts.message, &texts.cancel, &texts.rate, &texts.remind };
    for (std::size_t i = 0; i < std::size(words); ++i) {
        const std::string key = std::to_string(i + 1);
        auto text = UITextManager::getPanelTextByKey(key, kRatingPanel);
        if (text && *text != std::string(kRatingPanel) + ".a" + key)
            *words[i] = *text;
    }
    prompt.setTexts(std::move(texts));
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    if (game && game->self_app_rating_url && !game->self_app_rating_url->empty())
        prompt.setStoreAddress(*game->self_app_rating_url);
}

} // namespace

struct GameRoot::Previous {
    std::shared_ptr<AudioBackend> audio;
    std::shared_ptr<ApplicationHome> home;
    std::shared_ptr<Bundle> bundle;
    std::shared_ptr<DeviceInfo> device;
    std::vector<std::filesystem::path> resourceFolders;
    LayoutLoader::TextFilter layoutTexts;
    ProgramSettings::Snapshot settings;
    FacebookClient::Factory facebookClients;
    std::shared_ptr<PurchaseStore> purchaseStore;
};

GameRoot::GameRoot(Options options)
    : m_options(std::move(options))
{
}

GameRoot::~GameRoot()
{
    if (!m_prepared)
        return;
    m_memoryWarnings.reset();
    m_offerWallPaid = {};
    OfferWallClient::sharedClient().setServiceURL({});
    // A question this game asked leaves with it.
    AppRatingPrompt::sharedPrompt()->cancelWaiting();
    AppRatingPrompt::sharedPrompt()->setPopupShown({});
    Application::shared().reset();
    m_delegate.reset();
    if (m_controller) {
        m_controller->stopGameLoop();
        m_controller->stopGameplayLoop();
        // The window may keep the controller past this root: its modes go now, while the bars
        // they show again on their way out still stand.
        m_controller->releaseGardenModes();
        m_controller->detachFromGame();
    }
    // The run loop stops driving this game's views: their animations end here, or a completion
    // holding its view would keep the view, its layer and itself alive past the root.
    Layer::abandonAllAnimations();
    // The world and its stream manager stay for a later game; this game's picture requests go
    // with it (the controller, and the asset pipeline it keeps, may outlive the root).
    if (World* world = GardenWorld::shared()) {
        if (ResourceLoadMediator* mediator = world->getResourceLoadMediator())
            mediator->withdrawAll();
    }
    if (auto net = NetController::instance())
        net->cancelAllRequests();
    // The game's services go before the objects they reach.
    m_session->server().objects().gameServices.reset();
    // The quests, their icons and dialogue, the tutorial's manager, bubble and overlay, the store's
    // hosts, newspaper, rating question and purchase observer, the social manager, its hosts and
    // the invite tile, the garden's builder, roads, bars and hosts, the scene coordinator, the scene
    // and its bars, the view manager and the main view controller, and last the models, actions,
    // network, data, texts and services are this game's: a later game in the process starts
    // without them, as a new process does.
    m_session.reset();
    PurchaseStore::install(m_previous->purchaseStore);
    FacebookClient::installFactory(std::move(m_previous->facebookClients));
    MicroblogClient::sharedInstance()->setServiceResolver({});
    MicroblogClient::sharedInstance()->setCredentials({}, {});
    GenericPopUp::resetExitOnDismiss();
    ResourcePaths::setFolders(m_previous->resourceFolders);
    LayoutLoader::setTextFilter(std::move(m_previous->layoutTexts));
    DeviceInfo::install(m_previous->device);
    Bundle::install(m_previous->bundle);
    ApplicationHome::install(m_previous->home);
    ProgramSettings::restore(m_previous->settings);
    if (!m_options.audible)
        AudioBackend::install(m_previous->audio);
}

Status GameRoot::prepare()
{
    m_previous = std::make_unique<Previous>();
    m_previous->settings = ProgramSettings::snapshot();
    if (!m_options.audible)
        m_previous->audio = AudioBackend::install(std::make_shared<SilentAudioBackend>());

    // The application home: everything the game writes stays inside it.
    auto home
        = std::make_shared<ApplicationHome>(m_options.home.empty() ? ApplicationHome::defaultRoot() : m_options.home);
    if (Status prepared = home->prepare(); !prepared)
        return prepared;
    m_previous->home = ApplicationHome::install(home);
    // The graphics driver's compiled shaders are the game's files too.
    GlContext::setShaderCacheFolder(home->cachesFolder());
    // Loading the graphics driver takes a third of a second of processor time: it runs on a
    // thread of its own from here, and the start-up's asset pipeline takes the context once it is
    // made. While the driver's libraries load, any thread the launch makes waits for the loader's
    // lock; started first, the loading is over soonest.
    if (m_options.withGL && !m_options.sceneViewer)
        m_pendingGl = PendingGlContext::startHeadless();
    // The text module and the font configuration load on a thread that reads the environment
    // from its first moment: it starts only once the driver's settings are written there (a
    // variable set while another thread reads the environment can move the table under it).
    TextRenderer::startLoadingFonts();
    if (!m_options.edition.empty())
        LaunchLocale::chooseEdition(m_options.edition, home->cachesFolder());

    // The Info.plist of this build: the local environment at the given address.
    const auto bundleFolder = home->cachesFolder() / "bundle";
    std::error_code ec;
    std::filesystem::create_directories(bundleFolder, ec);
    const Value info
        = Value::dictionary({ { "tsl_env", kLocalEnvironment }, { "local_plist_url", Value(m_options.environmentURL) },
            { "CFBundleVersion", kBundleVersion }, { "CFBundleIdentifier", kBundleIdentifier }, { "MainApp", true },
            { TessalyAppDelegate::kSceneTestAppKey, m_options.sceneViewer } });
    if (Status written = writeBundleFile(bundleFolder / "Info.plist", info); !written)
        return written;
    // The application settings of this build: the launch ping reports to the local server, and
    // the microblog application is the local stand-in's.
    Value settings = Value::dictionary({ { "launchPingAddress", Value(originOf(m_options.environmentURL)) },
        { "microblogAppKey", kLocalMicroblogAppKey }, { "microblogAppSecret", kLocalMicroblogAppSecret } });
    if (m_options.applicationSettings.isKeyed())
        for (const auto& [key, value] : m_options.applicationSettings.entries())
            settings.set(key, value);
    if (Status written = writeBundleFile(bundleFolder / "Settings.plist", settings); !written)
        return written;
    m_previous->bundle = Bundle::install(std::make_shared<Bundle>(bundleFolder));

    DeviceInfo::Options device;
    device.screen = m_options.device;
    device.identifierFile = home->root() / std::string(DeviceInfo::kIdentifierFileName);
    m_previous->device = DeviceInfo::install(std::make_shared<DeviceInfo>(device));
    // The edition's texts come in "zh_cn/" and "zh_tw/" only; the launch fixes which one.
    if (ProgramSettings::languageFolder() != "zh_cn/" && ProgramSettings::languageFolder() != "zh_tw/")
        ProgramSettings::setLanguageFolder(GameRulesVO::kChineseSimplifiedFolder);

    auto models = std::make_shared<ModelManager>();
    registerServerModels(*models);
    registerSceneModels(*models);
    registerSocialModels(*models);
    // Scene records join the one registry the gateway decodes with (adding twice is harmless).
    registerSceneRecords(*sharedRecordRegistry());
    registerScenePlayRecords(*sharedRecordRegistry());
    registerGardenRecords(*sharedRecordRegistry());
    registerQuestRecords(*sharedRecordRegistry());
    registerSocialRecords(*sharedRecordRegistry());
    registerStoreRecords(*sharedRecordRegistry());
    // The server floor's objects of this game; the model services start from the ones answering
    // now, and the game joins its garden and asset pipeline to them.
    auto server = std::make_unique<ServerSession>(ServerSession::Parts {
        .models = models, .modelServices = servicesAround(&ServerSession::Parts::modelServices) });
    auto actions = std::make_shared<ActionManager>();
    registerAppActions(*actions);
    server->objects().actions = actions;
    actions->setServer(server->handle());
    auto net = std::make_shared<NetController>();
    server->objects().net = net;
    server->objects().data = std::make_shared<DataManager>(net);
    server->objects().texts = std::make_shared<UITextManager>();

    // The layouts and the bundle's pictures (drawn by the demo content generator).
    m_previous->resourceFolders = ResourcePaths::folders();
    ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
    ResourcePaths::addFolder(TESSALY_BUNDLE_PICTURES_DIR);
    m_previous->layoutTexts = LayoutLoader::setTextFilter(
        [texts = std::make_shared<LayoutTexts>()](std::string_view literal) { return texts->lookup(literal); });
    auto viewManager = std::make_shared<ViewManager>();
    // The main view controller draws on this view manager; the manager's hooks ask it whether the
    // tutorial runs.
    m_controller = std::make_shared<GameViewController>(viewManager);
    viewManager->setHooks(viewManagerHooks(viewManager, m_controller));
    registerAppPopups(*viewManager);
    // The shell's objects of this game: the view manager and the main view controller, and a
    // chapter on sale standing in the scene selection as the store's offer page.
    ShellSession::Parts shellParts;
    shellParts.viewManager = viewManager;
    shellParts.offerPageMaker = AdChapterView::makerOn(viewManager);
    auto shell = std::make_unique<ShellSession>(std::move(shellParts));

    if (!m_options.popups)
        m_options.popups = std::make_shared<GamePopupPresenter>(m_options.autoDismissFatalPopups, m_controller);
    shell->parts().mainViewController = m_controller;
    // The objects of this game, each given what it reads of the game: the quests (the progress of
    // every reply, the story questions), their icons and the tutorial; the store's hosts, its
    // product list and the purchase queue's observer (registered once the purchase store is there);
    // the social features' and the garden bars' hosts; the scene coordinator, the first of them
    // to observe the start-up.
    GameSession::Parts sessionParts;
    sessionParts.server = std::move(server);
    sessionParts.shell = std::move(shell);
    sessionParts.scenes = GameWiring::joinScenePlay(m_controller);
    // The social networks: each provider under its bit, and the result panels' wall posts on the
    // facade.
    registerSocialProviders(KIV::sharedInstance().providerRegistry());
    sessionParts.scenes.hosts.wallPost = std::make_shared<KIVWallPost>();
    sessionParts.quests.display = std::make_shared<GameQuestDisplay>(m_controller);
    sessionParts.quests.hudHooks = GameQuestDisplay::questHudHooks(m_controller);
    sessionParts.quests.popupHost = std::make_shared<GameQuestPopupHost>();
    sessionParts.store.dailyBonusPostHost = std::make_shared<GameDailyBonusPostHost>();
    sessionParts.store.levelUpHost = std::make_shared<GameLevelUpHost>(m_controller);
    sessionParts.store.offerHost = std::make_shared<GameOfferHost>();
    sessionParts.store.newsPaperHost = std::make_shared<GameNewsPaperHost>();
    auto productIds = std::make_shared<ProductIDCollection>(sessionParts.server->handle());
    productIds->setAddressRule([](const std::string& key) { return GamePlacementHost().decideWhichUrl(key); });
    sessionParts.store.productIds = productIds;
    sessionParts.store.purchaseObserver = std::make_shared<PaymentTransactionObserver>(sessionParts.server->handle());
    // The social manager answers the start-up's social loads and reaches the bars through its host.
    sessionParts.social.managerHost = std::make_shared<GameSocialManagerHost>(m_controller);
    sessionParts.social.gameHost = std::make_shared<GameSocialGameHost>(m_controller);
    sessionParts.social.inviteTileHooks = inviteTileHooks(m_controller);
    // The garden's bars are made anew on this root's view manager, when first asked for.
    sessionParts.garden.barsHost = std::make_shared<GameGardenBarsHost>(m_controller);
    sessionParts.garden.buildingDrawerHost = std::make_shared<GameBuildingDrawerHost>(m_controller);
    sessionParts.garden.levelUpgradeHost = std::make_shared<GameLevelUpgradeHost>();
    sessionParts.garden.builderHooks = GameWiring::gardenHooks(m_controller);
    m_session = std::make_unique<GameSession>(std::move(sessionParts));
    registerSessionPopups(*viewManager, *m_session);
    // Where the environment names a Facebook service (the local server's stand-in), the client
    // speaks to it and its logins come back through the application's URL route.
    m_previous->facebookClients = FacebookClient::installFactory(
        [](const std::string& appId,
            std::weak_ptr<FacebookSessionDelegate> delegate) -> std::shared_ptr<FacebookClient> {
            auto net = NetController::instance();
            const std::string service = net ? net->getFacebookURL() : std::string();
            if (service.empty())
                return nullptr;
            return std::make_shared<LocalFacebookClient>(appId, std::move(delegate), service,
                [](const std::string& url) { return Application::shared().handleOpenURL(url); });
        });
    // Where the environment names a microblog service (the local server's stand-in), the
    // microblog client logs in and posts there.
    MicroblogClient::sharedInstance()->setServiceResolver([] {
        auto net = NetController::instance();
        return net ? net->getMicroblogURL() : std::string();
    });

    ServerServices services;
    services.popups = m_options.popups;
    services.gameModel = models->getModelAs<GameModel>(GameModel::kClassName);
    auto quests = m_session->quests().questManager();
    services.quests = quests;
    services.texts = std::make_shared<TextStorePanelTexts>();
    services.tracker = std::make_shared<TrackerErrorSink>();
    services.parameters = m_controller->requestParameters();
    m_session->server().objects().services = services;
    GameServices gameServices = servicesAround(&ServerSession::Parts::gameServices);
    gameServices.partner = std::make_shared<VezPartnerReporter>();
    gameServices.screens = std::make_shared<GameScreens>(m_controller);
    gameServices.quests = quests;
    gameServices.scenes = std::make_shared<ScenePrefetcher>();
    m_session->server().objects().gameServices = gameServices;

    GameViewController::Collaborators collaborators;
    collaborators.popups = m_options.popups;
    collaborators.cachesFolder = home->cachesFolder();
    if (m_options.withGL) {
        // The controller may outlive this root; a context never taken goes with the root.
        collaborators.makeGLView = [pending = std::weak_ptr(m_pendingGl)](int pixelWidth, int pixelHeight) {
            return GardenWorld::makeGLView(pixelWidth, pixelHeight, pending.lock());
        };
        collaborators.loadGLInBackground = [pending = std::weak_ptr(m_pendingGl)] {
            if (auto loading = pending.lock())
                loading->start();
        };
        // Ready once the main thread has heard that the driver's thread is done, in the loop's
        // next pass: the start-up's asset phase then steps at once instead of at its next tick.
        auto heard = std::make_shared<bool>(!m_pendingGl);
        collaborators.isGLLoaded
            = [pending = std::weak_ptr(m_pendingGl), heard] { return pending.expired() || *heard; };
        if (m_pendingGl)
            m_pendingGl->whenReady([loop = std::weak_ptr(RunLoop::mainShared()), heard] {
                if (auto main = loop.lock())
                    main->performOnMain([heard] {
                        *heard = true;
                        NotificationCenter::defaultCenter().post(LoadInitialResources::kWorldReady);
                    });
            });
    }
    // The diagnostics and the sponsor screen go with the controller's game.
    auto diagnostics = std::make_shared<GameDiagnostics>(
        GameDiagnostics::Options { home->cachesFolder(), GameViewController::kPhoneSceneScale });
    collaborators.diagnostics = diagnostics;
    collaborators.sponsors = std::make_shared<GameSponsors>(m_controller);
    m_startupJobs = std::make_shared<GameStartupJobs>(m_controller, diagnostics);
    collaborators.startupJobs = m_startupJobs;
    collaborators.canResumeTutorialAt = TutorialManager::canResumeAt;
    // The rating questions never stand over a popup.
    AppRatingPrompt::sharedPrompt()->setPopupShown([views = std::weak_ptr<ViewManager>(viewManager)] {
        auto manager = views.lock();
        return manager && manager->isAnyPopupShown();
    });
    collaborators.applicationLaunched = [] {
        auto prompt = AppRatingPrompt::sharedPrompt();
        prompt->setThresholds(ratingThresholds(prompt->thresholds()));
        prepareRatingPrompt(*prompt);
        prompt->appLaunched(true);
    };
    collaborators.registerForPushNotification = [this] {
        if (m_delegate)
            m_delegate->registerForPushNotification();
    };
    m_controller->init(std::move(collaborators));

    // The purchase store: the environment's store service, its unfinished transactions kept in
    // the home; the product list and the one queue observer live as long as the controller.
    m_previous->purchaseStore = PurchaseStore::install(std::make_shared<LocalPurchaseStore>(
        [] {
            auto net = NetController::instance();
            return net ? net->getStoreURL() : std::string();
        },
        home->root() / LocalPurchaseStore::kQueueFileName));
    // The offer wall lists the local store's offers; one completed there is paid on the game
    // server, whose new balance the refreshed player record brings to the bars.
    OfferWallClient& offerWall = OfferWallClient::sharedClient();
    offerWall.setServiceURL([] {
        auto net = NetController::instance();
        return net ? net->getStoreURL() : std::string();
    });
    offerWall.setTexts([](std::string_view key) { return UITextManager::getUITextByKey(key, kOfferWallTexts); });
    m_offerWallPaid = NotificationCenter::defaultCenter().observe(
        OfferWallClient::kOfferCompletedNotification, nullptr, [](const Notification& notification) {
            const Value* credited = notification.userInfo.find("credited");
            if (credited && longLongValueOf(*credited) > 0)
                if (auto data = DataManager::getSharedInstance())
                    data->refreshPlayerRecord();
        });
    m_session->store().parts().purchaseObserver->init(PaymentTransactionObserver::Sending::AtSystemReady);
    m_prepared = true;
    return {};
}

bool GameRoot::isArtSettled() const
{
    AssetPipeline* pipeline = m_startupJobs ? m_startupJobs->assetPipeline() : nullptr;
    return pipeline && pipeline->streamManager() && pipeline->streamManager()->isIdle();
}

double GameRoot::glContextWaitSeconds() const
{
    return m_pendingGl ? m_pendingGl->takeWaitSeconds() : 0;
}

void GameRoot::launch(Window& window, const Value& launchOptions)
{
    TessalyAppDelegate::Parts parts;
    parts.makeMainController = [this, &window]() -> std::shared_ptr<IAppMainController> {
        window.setRootViewController(m_controller);
        window.makeKeyAndVisible();
        return std::make_shared<MainControllerLink>(m_controller);
    };
    if (m_options.showSceneViewer)
        parts.makeSceneViewer = [this, &window] { m_sceneViewer = m_options.showSceneViewer(window); };
    parts.popups = std::make_shared<AppDelegatePopups>(
        m_options.popups, [controller = std::weak_ptr<GameViewController>(m_controller)] {
            auto screen = controller.lock();
            auto views = screen ? screen->viewManager() : nullptr;
            return views ? views->viewMode() : ViewManager::kViewModeGarden;
        });
    parts.settings = AppServiceSettings::fromBundle(*Bundle::mainBundle());
    MicroblogClient::sharedInstance()->setCredentials(
        parts.settings.microblogAppKey, parts.settings.microblogAppSecret);
    parts.backgroundWork = m_options.backgroundWork;
    parts.notificationSources = std::make_shared<GameNotificationSources>();
    // The system's own sources: low memory (none on a desktop but the resident size), and the
    // local notifications kept from the last run, scheduled again before the program launches.
    m_memoryWarnings
        = std::make_unique<MemoryWarningSource>(RunLoop::main(), parts.settings.memoryWarningMegabytes * 1024 * 1024);
    m_delegate = std::make_shared<TessalyAppDelegate>(std::move(parts));
    m_delegate->restoreLocalNotifications();
    Application::shared().setDelegate(m_delegate);
    Application::shared().launch(launchOptions);
}

} // namespace tessaly
