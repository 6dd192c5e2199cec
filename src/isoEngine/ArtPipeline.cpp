/*
 * Gives a World a new asset pipeline and answers the stream manager, which the world then owns.
 * Every collaborator is in place before the catalogue is requested.
 */
#include "isoEngine/ArtPipeline.h"

#include "AssetManager/ResourceLoadMediator.h"
#include "AssetManager/ResourceStreamManager.h"
#include "AssetManager/SceneAssetManager.h"
#include "isoEngine/World.h"
#include "isoEngine/grid/GridControllerManager.h"

namespace tessaly {

ResourceStreamManager& ArtPipeline::assemble(World& world, Options options)
{
    // Has to come first: setting a stream manager releases the world's present grid manager and
    // mediator, so it would discard the two made below.
    world.setResourceStreamManager(std::make_unique<ResourceStreamManager>(std::move(options.downloader)));
    ResourceStreamManager& manager = *world.getResourceManager();
    world.setGridControllerManager(std::make_unique<GridControllerManager>());
    world.setResourceLoadMediator(std::make_unique<ResourceLoadMediator>(world));
    std::shared_ptr<SceneAssetManager> scenes = options.scenes ? options.scenes : SceneAssetManager::sharedInstance();
    scenes->setWorld(&world);
    if (options.initialize)
        manager.initialize(std::move(options.catalogueDone));
    world.configureCaches();
    return manager;
}

} // namespace tessaly
