/*
 * Connects the shared HOGManager to the running app. install hands the manager callbacks and a
 * garden link, puts that same link into ModelServices as the world, and returns what
 * IHOGStartup::install gives back for the manager. The callbacks look up the garden world, the
 * game controller and the models when they run, not when they are installed, so they cope with any
 * of these being absent at that moment. uninstall puts the given startup in place, empties the
 * world service and resets the shared scene objects.
 */
#include "app/links/ScenePlayWiring.h"

#include "app/GameViewController.h"
#include "app/links/GardenBars.h"
#include "app/links/GardenWorld.h"
#include "app/links/HOGGardenLink.h"
#include "audio/AudioManager.h"
#include "bldManager/BldManager.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/IHOGStartup.h"
#include "hog/scene/UIHOGScene.h"
#include "isoEngine/World.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/ProgramSettings.h"
#include "social/FriendModel.h"
#include "store/IABTestVO.h"

namespace tessaly {

namespace {

// Looks the world up again on each call and keeps no pointer between calls. The result is null
// without a world, so callers test it before use.
AudioManager* audio()
{
    World* world = GardenWorld::shared();
    return world ? world->audioManager() : nullptr;
}

} // namespace

std::shared_ptr<IHOGStartup> ScenePlayWiring::install(const std::shared_ptr<GameViewController>& controller)
{
    auto manager = HOGManager::sharedInstance();
    HOGManager::Collaborators c;
    // The manager keeps the callbacks, so they hold the controller weakly and do not extend its
    // life. Once it is gone, tutorial mode reads as false and the root view as null.
    std::weak_ptr<GameViewController> weak = controller;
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
    // The quests' intro dialogues land with the quest manager: no mission has one yet, so the
    // intro's texts, mark and conversation are never asked for.
    c.introFor = [](int) { return Value(); };
    c.showGardenBars = [] { GardenBars::showGardenBars(); };
    c.hideBlitzExclamation = [] { TRACE_LINE(kTraceInfo, "blitz mark stays (no visit banner yet)"); };
    // The scene's pictures need the room the garden's art takes.
    c.emptyArtCaches = [] {
        World* world = GardenWorld::shared();
        if (BldManager* art = world ? world->bldManager() : nullptr) {
            art->shrinkCollisionImageCache(0);
            art->shrinkTextureCache(0);
        }
    };
    c.showFullScreenAd = [] {
        auto models = ModelManager::getModelManagerInstance();
        auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
        auto ab = game ? std::dynamic_pointer_cast<IABTestVO>(game->abTest) : nullptr;
        // Missing models, a missing game model or an abTest that is not an IABTestVO all end here
        // as null, which means no ad.
        return ab && ab->showsFullScreenAd();
    };
    manager->setCollaborators(std::move(c));
    HOGManager::StartupCollaborators startup;
    auto garden = std::make_shared<HOGGardenLink>();
    startup.garden = garden;
    // The finish-all price reads the same buildings.
    ModelServices services = ModelServices::current();
    // Only the world member changes; the other services go back in as current() returned them.
    services.world = garden;
    ModelServices::install(services);
    startup.isPad = [] { return ProgramSettings::isPadDevice(); };
    manager->setStartupCollaborators(std::move(startup));
    return IHOGStartup::install(manager);
}

void ScenePlayWiring::uninstall(std::shared_ptr<IHOGStartup> previous)
{
    IHOGStartup::install(std::move(previous));
    ModelServices services = ModelServices::current();
    // Mirrors install: the world link is dropped from the current set and the rest of the set is
    // installed again as it was.
    services.world.reset();
    ModelServices::install(services);
    HOGManager::resetSharedInstanceForTests();
    HogBottomHudController::resetSharedInstanceForTests();
    HogTopHudController::resetSharedInstanceForTests();
    UIHOGScene::resetSharedInstanceForTests();
}

} // namespace tessaly
