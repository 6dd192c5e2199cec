/*
 * Joins the game's subsystems by filling structures of callbacks and hosts, which the scene play,
 * the garden builder and the edit mode then call. The closures of the scene play and the garden
 * hooks hold the main screen weakly and look things up at each call, so they can be set before the
 * world or the edit mode exists. The edit mode's hosts take the screen by plain reference instead,
 * so the screen must outlive their use of it. Quest intro actions cross the scene boundary as
 * small dictionaries and are looked up again in the quest manager on each use. The model services
 * are filled from two places: the garden's buildings with the scene play, the streams with the
 * asset pipeline.
 */
#include "app/links/GameWiring.h"

#include "AssetManager/ResourceStreamManager.h"
#include "app/IMainScreen.h"
#include "app/links/GamePlacementHost.h"
#include "app/links/GameSceneSelectServices.h"
#include "app/links/GameTutorialHost.h"
#include "app/links/GardenBars.h"
#include "app/links/GardenConstructionHost.h"
#include "app/links/GardenEditHost.h"
#include "app/links/GardenEditStateLink.h"
#include "app/links/GardenWorld.h"
#include "app/links/HOGGardenLink.h"
#include "app/links/QuestDialogueLink.h"
#include "app/links/WorldGardenSurface.h"
#include "audio/AudioManager.h"
#include "bldManager/BldManager.h"
#include "foundation/StringUtils.h"
#include "garden/hud/GardenSession.h"
#include "garden/world/ConfirmingModeManager.h"
#include "garden/world/FinishedPieceController.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/ModeManager.h"
#include "hog/scene/HOGManager.h"
#include "isoEngine/World.h"
#include "quests/CharacterConversationController.h"
#include "quests/IQuestStartup.h"
#include "quests/QuestManager.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/vo/IABTestVO.h"
#include "shell/IMainViewController.h"
#include "shell/ViewManager.h"
#include "social/FriendModel.h"
#include "social/SocialManager.h"
#include "store/BurstlyInterstitialAd.h"
#include "ui/Image.h"

namespace tessaly {

namespace {

// The player belongs to the shared garden world, so there is none until that world exists. The
// music callbacks test the result and drop the request when it is null.
AudioManager* audio()
{
    World* world = GardenWorld::shared();
    return world ? world->audioManager() : nullptr;
}

// The coordinator names a quest action by its quest and sort order; the quest manager holds it.
Value introActionValue(const std::shared_ptr<ActionObject>& action)
{
    // No action gives a default Value, not a dictionary with blank fields.
    if (!action)
        return Value();
    return Value::dictionary({ { "questId", Value(action->questId) },
        { "actionSortOrder", Value(action->actionSortOrder) }, { "questActionName", Value(action->questActionName) } });
}

// Turns the dictionary of introActionValue back into the live action. Only the quest id and the
// sort order find it; the name is carried for the trace line. The result is null when the quest is
// no longer in the dictionary, so callers test it at each use instead of keeping a pointer.
std::shared_ptr<ActionObject> introAction(const Value& action)
{
    auto quests = QuestManager::sharedInstance();
    auto quest = quests->questsDictionary.find(stringValueOf(action["questId"]));
    return quest == quests->questsDictionary.end()
        ? nullptr
        : quest->second->actionWithSortOrder(stringValueOf(action["actionSortOrder"]));
}

// The scene waiting for an intro dialogue's steps; the action holds it weakly, so the scene play
// keeps it (one scene loads at a time).
class IntroWaiter : public InterestialsTextLoaded {
public:
    explicit IntroWaiter(std::function<void()> loaded)
        : m_loaded(std::move(loaded))
    {
    }
    void interestialsTextLoadedForActionObject(ActionObject&) override
    {
        // The callback moves to a local before it runs. It may start another wait, which replaces
        // and destroys this waiter, and the running function must not be destroyed with it.
        if (auto loaded = std::move(m_loaded))
            loaded();
    }

private:
    std::function<void()> m_loaded;
};

} // namespace

// Builds everything a scene session needs from the game: the coordinator's callbacks, the
// start-up's garden and ad maker, and the selection's services. Nothing is called on the screen
// here; the closures ask it when they run.
SceneSession::Parts GameWiring::joinScenePlay(const std::shared_ptr<IMainScreen>& screen)
{
    SceneSession::Parts parts;
    HOGManager::Collaborators& c = parts.collaborators;
    // A strong pointer in these closures would let the session's parts keep the screen alive. Once
    // the screen is gone, tutorial mode reads false and the root view is null.
    std::weak_ptr<IMainScreen> weak = screen;
    c.isTutorialMode = [weak] {
        auto game = weak.lock();
        return game && game->isTutorialMode();
    };
    c.rootView = [weak]() -> std::shared_ptr<View> {
        auto game = weak.lock();
        return game ? game->view() : nullptr;
    };
    c.setMusicMuted = [](bool muted) {
        if (AudioManager* a = audio())
            a->setMusicMuted(muted);
    };
    c.playMusicTrack = [](const std::string& track) {
        if (AudioManager* a = audio())
            a->playMusic(track);
    };
    c.streamMusic = [](const std::string& path) {
        if (AudioManager* a = audio())
            a->streamBackgroundMusic(path);
    };
    c.activeFriendUserId = [] { return FriendModel::sharedInstance()->activeFriendUserId(); };
    // The quests' dialogue before a scene: the quest manager's action, its steps, its mark.
    c.introFor = [](int mid) { return introActionValue(QuestManager::sharedInstance()->hasIntroIntersticials(mid)); };
    // A vanished action reads as not loaded, just like one whose steps are still to come.
    // waitForIntroTexts tells the two apart.
    c.isIntroLoaded = [](const Value& action) {
        auto object = introAction(action);
        return object && object->isIntroInterestialsLoaded;
    };
    // What one game's scene play keeps while it waits: the intro's steps and a dialogue's closing.
    // The coordinator's collaborators and the selection's services hold them, so they go with the
    // game's scene session.
    auto introWaiter = std::make_shared<std::shared_ptr<IntroWaiter>>();
    // One link is shared by the intro callback below and the scene selection's services, so both
    // kinds of scene dialogue go through the same object.
    auto dialogues = std::make_shared<QuestDialogueLink>();
    // The waiter sits behind a second shared pointer because the lambda's own captures are const:
    // the slot it points to can still be refilled. Each new wait replaces the waiter of the one
    // before.
    c.waitForIntroTexts = [introWaiter](const Value& action, std::function<void()> loaded) {
        auto object = introAction(action);
        if (!object) {
            TRACE_LINE(
                kTraceWarn, "intro dialogue of {} gone: the scene goes on", stringValueOf(action["questActionName"]));
            // No action is left to send the notification, so the scene would wait forever without
            // this direct call.
            loaded();
            return;
        }
        *introWaiter = std::make_shared<IntroWaiter>(std::move(loaded));
        object->interestialsDelegate = *introWaiter;
    };
    c.markIntroShown = [](const Value& action) {
        if (auto object = introAction(action))
            object->isIntroInterstitialShown = true;
    };
    // The dialogue before the scene; play starts when it closes.
    c.showIntroConversation = [dialogues](const Value& action, std::function<void(int type)> closed) {
        dialogues->showSceneDialogue(
            introAction(action), CharacterConversationController::kSceneIntroType, std::move(closed));
    };
    c.showGardenBars = [] { GardenBars::showGardenBars(); };
    c.hideBlitzExclamation = [] { SocialManager::sharedInstance()->hideBlitzExclamation(); };
    // The scene's pictures need the room the garden's art takes.
    c.emptyArtCaches = [] {
        // Both caches are reached through the world's BldManager. Without a world or a manager the
        // step is skipped; otherwise each cache is shrunk to 0.
        World* world = GardenWorld::shared();
        if (BldManager* art = world ? world->bldManager() : nullptr) {
            art->shrinkCollisionImageCache(0);
            art->shrinkTextureCache(0);
        }
    };
    c.showFullScreenAd = [] {
        // Any missing link in the chain (no model manager, no game model, no test record of this
        // type) answers false, so the ad shows only when the test record says so.
        auto models = ModelManager::getModelManagerInstance();
        auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
        auto ab = game ? std::dynamic_pointer_cast<IABTestVO>(game->abTest) : nullptr;
        return ab && ab->showsFullScreenAd();
    };
    HOGManager::StartupCollaborators& startup = parts.startup;
    auto garden = std::make_shared<HOGGardenLink>();
    startup.garden = garden;
    // The finish-all price reads the same buildings.
    ServerSession::joinedModelServices().world = garden;
    startup.isPad = [] { return ProgramSettings::isPadDevice(); };
    // The ad wrapper presents over the main view controller (an empty setting is none).
    startup.makeAd = [](const std::string& pubId, const std::string& zone) -> std::shared_ptr<IInterstitialAd> {
        // For example, an empty pubId with the zone "main" is passed on as nullopt and "main".
        const auto given
            = [](const std::string& text) { return text.empty() ? std::nullopt : std::optional<std::string>(text); };
        // The controller is looked up when an ad is made, not when the callback is set, and is
        // held weakly so that an ad does not keep it alive. It is empty if the shared object is
        // not a ViewController.
        std::weak_ptr<ViewController> controller
            = std::dynamic_pointer_cast<ViewController>(IMainViewController::shared());
        return BurstlyInterstitialAd::initWithPubId(given(pubId), given(zone), controller);
    };
    // The selection and the score panel reach the quests, the neighbours and the outro dialogue.
    parts.hosts.sceneSelect = std::make_shared<GameSceneSelectServices>(dialogues);
    return parts;
}

// Hooks that go through the screen lock it at each call: with the screen gone, questions answer
// null or false and commands do nothing. The hooks for quest refresh, ownership, the visit switch
// and the reputation overlay use shared objects and do not need the screen.
GardenHooks GameWiring::gardenHooks(const std::shared_ptr<IMainScreen>& screen)
{
    GardenHooks hooks;
    std::weak_ptr<IMainScreen> weak = screen;
    hooks.world = [weak]() -> World* {
        auto game = weak.lock();
        World* world = game ? game->gardenWorld() : nullptr;
        // A world counts only once it has its main view. Until then the garden builder is told
        // there is none.
        return world && world->getMainView() ? world : nullptr;
    };
    hooks.mainApp = [weak] {
        auto game = weak.lock();
        // The edit host is tested because the edit mode is joined separately from the screen and
        // may not be there yet.
        return game && game->gardenEditHost() && game->gardenEditHost()->isMainApp();
    };
    hooks.resetForNeighborVisiting = [weak] {
        auto game = weak.lock();
        // The mode manager is null once the edit mode has released it, so a late call is ignored
        // here and in the two hooks below.
        if (ModeManager* modes = game ? game->modeManager() : nullptr)
            modes->resetForNeighborVisiting();
    };
    hooks.showAllUpgradeTooltips = [weak](bool show) {
        auto game = weak.lock();
        if (ModeManager* modes = game ? game->modeManager() : nullptr)
            modes->showAllUpgradeTooltips(show);
    };
    hooks.removeModeSelector = [weak] {
        auto game = weak.lock();
        if (ModeManager* modes = game ? game->modeManager() : nullptr)
            modes->removeModeSelector();
    };
    hooks.isSystemReady = [weak] {
        auto game = weak.lock();
        return game && game->isSystemReady();
    };
    // Quests refresh once the game starts (startGame).
    hooks.refreshQuestsLater = [weak] {
        if (auto game = weak.lock())
            game->setRefreashQuestLater(true);
    };
    hooks.isTutorialMode = [weak] {
        auto game = weak.lock();
        return game && game->isTutorialMode();
    };
    hooks.refreshQuests = [] { IQuestStartup::sharedInstance()->refreashQuests(); };
    hooks.setGardenOwnership = [](int state) { FriendModel::sharedInstance()->setGardenOwnershipState(state); };
    // Before the social manager exists no visit can have happened: nothing to switch back.
    hooks.gardenSwitchCompleted = [] {
        if (auto social = SocialManager::existingInstance())
            social->gardenSwitchCompleted();
    };
    hooks.updateReputationGain = [] { GardenBars::updateReputationGainWithAddedValue(); };
    // The first two arguments are not used; only the wonder flag chooses the controller. The
    // result is never null: with no screen, no edit host or nothing made by it, the building gets
    // a FinishedPieceController.
    hooks.makeController
        = [weak](const auto&, const auto&, bool wonder) -> std::shared_ptr<IBuildingGamePlayController> {
        auto game = weak.lock();
        IGardenEditHost* edit = game ? game->gardenEditHost() : nullptr;
        auto made = edit ? edit->makeGamePlayController(wonder) : nullptr;
        return made ? made : std::make_shared<FinishedPieceController>();
    };
    return hooks;
}

// Defaulted here and not in the header, because the owning pointers there name types that are only
// declared, and destroying them needs the full definitions.
GardenEditMode::GardenEditMode() = default;

// The gestures' view reads the machine: declared after it, it goes first.
GardenEditMode::~GardenEditMode() = default;

// The world receives a bare pointer and no share of the machine, so releaseModes must clear it
// before the machine goes. After a release this does nothing.
void GardenEditMode::joinWorld(World& world)
{
    if (m_modeManager)
        world.setModeManager(m_modeManager.get());
}

// The order matters: the session leaves the modes while the machine is still whole, the world
// forgets its pointer, then the edit state and the machine are dropped. A second call finds no
// machine and returns.
void GardenEditMode::releaseModes(World* world)
{
    if (!m_modeManager)
        return;
    GardenSession::leaveModes(m_modeManager);
    // Without this the world would keep a pointer to a machine that the reset below may destroy. A
    // null world means there is none to clear.
    if (world)
        world->setModeManager(nullptr);
    // The edit state reads the machine: it goes with it.
    m_editState.reset();
    m_modeManager.reset();
}

// Destroying the edit mode drops only its own share of the construction host; building controllers
// may hold others. The host refers to the screen and the edit host, so this has to be called while
// both still stand.
void GardenEditMode::detach()
{
    if (m_constructionHost)
        m_constructionHost->detach();
}

// Builds from the bottom up: edit host, construction host, placement host, the machine over them,
// and last the state that reads the machine. Each step takes references to objects made before it,
// so the steps cannot be swapped.
std::unique_ptr<GardenEditMode> GameWiring::joinGardenEdit(IMainScreen& screen)
{
    auto edit = std::make_unique<GardenEditMode>();
    {
        // The two hosts need each other: the construction host takes the edit host by reference,
        // then is handed back to it. Moving the unique pointer into the member does not move the
        // object, so that reference stays valid.
        auto editHost = std::make_unique<GardenEditHost>(screen);
        edit->m_constructionHost = std::make_shared<GardenConstructionHost>(screen, *editHost);
        editHost->setConstructionHost(edit->m_constructionHost);
        edit->m_editHost = std::move(editHost);
    }
    // The placement host gets a function, not a world, because the world may be drawn up after
    // this point or replaced.
    auto placementHost = std::make_unique<GamePlacementHost>([&screen] { return screen.gardenWorld(); });
    // This reference keeps the concrete type at hand for setWonderButtons after ownership has gone
    // to the interface pointer.
    GamePlacementHost& placement = *placementHost;
    placement.setGardenPicture([&screen]() -> std::shared_ptr<const Image> {
        // A failed snapshot is traced and gives a null picture. On success the pixels are moved
        // into the image, not copied.
        auto snapshot = screen.getGardenImage();
        if (!snapshot) {
            TRACE_LINE(kTraceWarn, "no garden picture: {}", snapshot.error());
            return nullptr;
        }
        return Image::fromPixels({ snapshot->width, snapshot->height, std::move(snapshot->rgba) });
    });
    edit->m_placementHost = std::move(placementHost);
    auto modeManager = std::make_shared<ConfirmingModeManager>(*edit->m_editHost, *edit->m_placementHost,
        GardenSession::builder(), ViewManager::serverOf(screen.viewManager()).handle());
    edit->m_modeManager = modeManager;
    // The machine is captured weakly: a strong pointer inside the placement host would keep it
    // alive after releaseModes has dropped it.
    placement.setWonderButtons([modes = std::weak_ptr(modeManager)](int buttonId) {
        if (auto manager = modes.lock())
            manager->onButtonClick(buttonId);
    });
    // The listeners are set up before the session learns of the machine, so whoever reaches it
    // through the session finds it already listening.
    edit->m_modeManager->initializeListeners();
    GardenSession::joinModes(edit->m_modeManager);
    edit->m_editState = std::make_unique<GardenEditStateLink>(*edit->m_modeManager);
    return edit;
}

std::shared_ptr<ITutorialHost> GameWiring::makeTutorialHost(IMainScreen& screen)
{
    return std::make_shared<GameTutorialHost>(screen);
}

std::unique_ptr<IGardenSurface> GameWiring::makeGardenSurface(std::function<World*()> world)
{
    return std::make_unique<WorldGardenSurface>(std::move(world));
}

// Sets only the stream and image services; the services' world is left as joinScenePlay set it.
void GameWiring::joinAssetPipeline(const AssetPipeline& pipeline)
{
    ModelServices& services = ServerSession::joinedModelServices();
    services.resourceStream = pipeline.streamManager();
    services.images = pipeline.imageStreamer();
}

} // namespace tessaly
