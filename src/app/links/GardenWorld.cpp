#include "app/links/GardenWorld.h"

#include "AssetManager/ResourceLoadMediator.h"
#include "AssetManager/ResourceStreamManager.h"
#include "audio/AudioManager.h"
#include "bldManager/BldManager.h"
#include "foundation/Bundle.h"
#include "gl/OffscreenLayer.h"
#include "gl/PendingGlContext.h"
#include "isoEngine/ArtPipeline.h"
#include "isoEngine/World.h"
#include "isoEngine/isoRenderer/EAGLView.h"
#include "ui/ResourcePaths.h"

namespace tessaly {

std::unique_ptr<EAGLView> GardenWorld::makeGLView(int pixelWidth, int pixelHeight)
{
    return std::make_unique<EAGLView>(std::make_unique<OffscreenLayer>(pixelWidth, pixelHeight),
        []() -> RenderWorld& { return World::makeInstance(); });
}

std::unique_ptr<EAGLView> GardenWorld::makeGLView(
    int pixelWidth, int pixelHeight, std::shared_ptr<PendingGlContext> pending)
{
    return std::make_unique<EAGLView>(std::make_unique<OffscreenLayer>(pixelWidth, pixelHeight, std::move(pending)),
        []() -> RenderWorld& { return World::makeInstance(); });
}

World* GardenWorld::shared()
{
    return World::madeInstance();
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

bool GardenWorld::shrinkArtCache(World& world)
{
    BldManager* art = world.bldManager();
    if (!art)
        return false;
    art->onMemoryWarning();
    return true;
}

struct AssetPipeline::Parts {
    World* world = nullptr;
    std::unique_ptr<AudioManager> audio;
    // Without a world the pipeline keeps its own stream manager (nothing draws).
    std::shared_ptr<ResourceStreamManager> ownStream;
    std::shared_ptr<ResourceStreamManager> stream;
};

AssetPipeline::AssetPipeline()
    : m_parts(std::make_unique<Parts>())
{
}

AssetPipeline::~AssetPipeline()
{
    // The world outlives the pipeline; nothing of it may point here afterwards. Its picture
    // requests end with the game: one still waiting would hold itself and its view until the next
    // game replaces the stream manager, or for good.
    if (World* world = m_parts->world) {
        world->setAudioManager(nullptr);
        if (ResourceLoadMediator* mediator = world->getResourceLoadMediator())
            mediator->withdrawAll();
    }
}

void AssetPipeline::create(World* world, StartupDone catalogueDone)
{
    Parts& p = *m_parts;
    p.world = world;
    // The sounds are the bundle's; the demo content's generated ones sit beside its pictures.
    AudioManager::Services services;
    services.resourcePath = [](std::string_view name, std::string_view type) -> std::optional<std::filesystem::path> {
        if (auto found = Bundle::mainBundle()->pathForResource(name, type))
            return found;
        return ResourcePaths::find(std::string(name) + "." + std::string(type));
    };
    // A scene's music is streamed through the pipeline's own stream manager (set up below).
    services.resourceStream = [parts = &p]() -> IResourceStream* { return parts->stream.get(); };
    p.audio = std::make_unique<AudioManager>(std::move(services));
    p.audio->initAudioSession();
    p.audio->applyUserSoundSettings();
    if (world) {
        world->setAudioManager(p.audio.get());
        // The world owns the stream manager for good; the models reach it without owning it.
        ArtPipeline::Options options;
        options.catalogueDone = std::move(catalogueDone);
        ResourceStreamManager& manager = ArtPipeline::assemble(*world, std::move(options));
        p.stream = std::shared_ptr<ResourceStreamManager>(std::shared_ptr<void>(), &manager);
    } else {
        p.ownStream = std::make_shared<ResourceStreamManager>();
        p.stream = p.ownStream;
    }
    if (!world)
        p.stream->initialize(std::move(catalogueDone));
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

std::shared_ptr<IImageViewStreamer> AssetPipeline::imageStreamer() const
{
    // The mediator lives as long as the world: the pointer owns nothing.
    World* world = m_parts->world;
    ResourceLoadMediator* mediator = world ? world->getResourceLoadMediator() : nullptr;
    return mediator ? std::shared_ptr<IImageViewStreamer>(std::shared_ptr<void>(), mediator) : nullptr;
}

AudioManager* AssetPipeline::audioManager() const
{
    return m_parts->audio.get();
}

} // namespace tessaly
