/*
 * Makes the garden's GL view over an offscreen layer, moves the shared world's camera, and builds
 * the set of asset managers that the world draws on. The view reaches the world through a
 * callback, which also records that the world has been asked for. The pipeline owns its managers
 * and lends the world plain pointers to them, so its destructor has to take those back. Its
 * create() must run before update() has a stream to advance.
 */
#include "app/GardenWorld.h"

#include "AssetManager/ResourceLoadMediator.h"
#include "AssetManager/ResourceStreamManager.h"
#include "audio/AudioManager.h"
#include "bldManager/BldManager.h"
#include "gl/GlesBackend.h"
#include "gl/OffscreenLayer.h"
#include "isoEngine/World.h"
#include "isoEngine/WorldResourceManager.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "isoEngine/isoRenderer/EAGLView.h"
#include "server/modelInterface/ModelServices.h"

namespace tessaly {

namespace {

// Set just before the view's callback first asks for the world, and not reset here.
bool g_worldMade = false;

} // namespace

std::unique_ptr<EAGLView> GardenWorld::makeGLView(int pixelWidth, int pixelHeight)
{
    return std::make_unique<EAGLView>(std::make_unique<OffscreenLayer>(pixelWidth, pixelHeight), []() -> RenderWorld& {
        g_worldMade = true;
        return World::sharedInstance();
    });
}

// Answers null until that callback has run, so a caller that only looks does not make the world by
// asking.
World* GardenWorld::shared()
{
    return g_worldMade ? &World::sharedInstance() : nullptr;
}

void GardenWorld::setZoom(World& world, float zoom)
{
    world.setZoom(zoom);
    world.updateCamera();
}

void GardenWorld::moveCamera(World& world, float x, float y)
{
    world.setWorld({ x, y, 0, 1 });
    world.updateCamera();
}

// True means that the warning reached the art cache, not that memory was freed; false means that
// the world has no cache yet.
bool GardenWorld::shrinkArtCache(World& world)
{
    BldManager* art = world.bldManager();
    if (!art)
        return false;
    art->onMemoryWarning();
    return true;
}

// Members are destroyed in reverse order, so the mediator and the world resources, both built on
// the stream, go before this reference to it.
struct AssetPipeline::Parts {
    World* world = nullptr;
    std::unique_ptr<AudioManager> audio;
    std::shared_ptr<ResourceStreamManager> stream;
    std::unique_ptr<WorldResourceManager> worldResources;
    std::unique_ptr<GridControllerManager> grid;
    std::unique_ptr<ResourceLoadMediator> mediator;
};

AssetPipeline::AssetPipeline()
    : m_parts(std::make_unique<Parts>())
{
}

AssetPipeline::~AssetPipeline()
{
    // The world outlives the pipeline; nothing of it may point here afterwards.
    if (World* world = m_parts->world) {
        world->setResourceStreamManager(nullptr);
        world->setResourceLoadMediator(nullptr);
        world->setGridControllerManager(nullptr);
        world->setAudioManager(nullptr);
    }
}

void AssetPipeline::create(World* world)
{
    Parts& p = *m_parts;
    p.world = world;
    p.audio = std::make_unique<AudioManager>();
    p.audio->initAudioSession();
    p.audio->applyUserSoundSettings();
    p.stream = std::make_shared<ResourceStreamManager>();
    // The building-art cache makes its textures on the renderer's context.
    if (world)
        p.stream->getBldManager().setGl(&GlesBackend::shared());
    p.worldResources = std::make_unique<WorldResourceManager>(*p.stream);
    p.grid = std::make_unique<GridControllerManager>();
    p.mediator = std::make_unique<ResourceLoadMediator>(p.stream.get());
    // Replaces only the stream and passes the current world service through unchanged. The
    // services share ownership, so the stream can outlive the pipeline.
    ModelServices::install({ p.stream, ModelServices::current().world });
    if (world) {
        world->setAudioManager(p.audio.get());
        world->setResourceStreamManager(p.worldResources.get());
        world->setGridControllerManager(p.grid.get());
        world->setResourceLoadMediator(p.mediator.get());
    }
    p.stream->initialize();
    if (world)
        world->configureCaches();
}

void AssetPipeline::update()
{
    if (m_parts->stream)
        m_parts->stream->update();
}

const std::shared_ptr<ResourceStreamManager>& AssetPipeline::streamManager() const
{
    return m_parts->stream;
}

AudioManager* AssetPipeline::audioManager() const
{
    return m_parts->audio.get();
}

} // namespace tessaly
