#pragma once

#include "server/boot/StartupDone.h"

#include <memory>

namespace tessaly {

class IContentDownloader;
class ResourceStreamManager;
class SceneAssetManager;
class World;

// The asset pipeline joined as the game's start-up joins it, in one place for the start-up, the
// garden viewer and the pipeline tests: a new stream manager handed to the world (its art cache
// then draws on the renderer's GL and answers the world's art facts), the ground-grid manager and
// the load mediator made for the world, the scene manager pointed at the world, the catalogue
// requested and the caches sized for the device.
class ArtPipeline {
public:
    struct Options {
        // Where downloads go; null: the network controller.
        std::shared_ptr<IContentDownloader> downloader;
        // The scene manager to point at the world; null: the program's.
        std::shared_ptr<SceneAssetManager> scenes;
        // Stream the asset catalogue at once; its arrival reports to `catalogueDone`.
        bool initialize = true;
        StartupDone catalogueDone;
    };

    // The world must be initialised (its renderer set up). Answers the world's new stream manager.
    static ResourceStreamManager& assemble(World& world, Options options);
    static ResourceStreamManager& assemble(World& world) { return assemble(world, Options {}); }
};

} // namespace tessaly
