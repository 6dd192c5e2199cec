#include "app/links/ScenePlayWiring.h"

#include "app/GameViewController.h"
#include "app/links/GardenWorld.h"
#include "app/links/HOGGardenLink.h"
#include "audio/AudioManager.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/IHOGStartup.h"
#include "hog/scene/UIHOGScene.h"
#include "isoEngine/World.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/ProgramSettings.h"
#include "social/FriendModel.h"

namespace tessaly {

namespace {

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
    manager->setCollaborators(std::move(c));
    HOGManager::StartupCollaborators startup;
    auto garden = std::make_shared<HOGGardenLink>();
    startup.garden = garden;
    // The finish-all price reads the same buildings.
    ModelServices services = ModelServices::current();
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
    services.world.reset();
    ModelServices::install(services);
    HOGManager::resetSharedInstanceForTests();
    HogBottomHudController::resetSharedInstanceForTests();
    HogTopHudController::resetSharedInstanceForTests();
    UIHOGScene::resetSharedInstanceForTests();
}

} // namespace tessaly
