#pragma once

#include "server/boot/StartupDone.h"

#include <cstddef>
#include <memory>

namespace tessaly {

class AudioManager;
class EAGLView;
class IImageViewStreamer;
class PendingGlContext;
class ResourceStreamManager;
class World;

// The shell's narrow way to the program's world: the main view controller reaches the engine only
// through these calls, so the shell's view code stays apart from the engine's headers.
class GardenWorld {
public:
    // The GL view over an offscreen layer of that pixel size; its renderer draws the program's
    // world. Without a GL context the view has no renderer.
    static std::unique_ptr<EAGLView> makeGLView(int pixelWidth, int pixelHeight);
    // The same, drawing with the context being made in the background (made here if it was
    // handed over already).
    static std::unique_ptr<EAGLView> makeGLView(
        int pixelWidth, int pixelHeight, std::shared_ptr<PendingGlContext> pending);
    // The program's world; only once a GL view has made it.
    static World* shared();

    static void setZoom(World& world, float zoom);
    // Moves the camera to a screen offset.
    static void moveCamera(World& world, float x, float y);
    // The building-art cache cuts its budget once; false when there is no cache yet.
    static bool shrinkArtCache(World& world);
};

// The asset pipeline that start-up phase 4 creates and hands to the world: the audio manager,
// the resource stream manager with its building-art cache, the ground grid and the load mediator.
class AssetPipeline {
public:
    AssetPipeline();
    ~AssetPipeline();
    AssetPipeline(const AssetPipeline&) = delete;
    AssetPipeline& operator=(const AssetPipeline&) = delete;

    // Creates the objects, hands them to `world` (when there is one), applies the sound settings
    // and starts the catalogue load, whose arrival reports to `catalogueDone`. The models reach
    // the stream once the game joins it (GameWiring::joinAssetPipeline).
    void create(World* world, StartupDone catalogueDone = {});
    // One pump of the stream.
    void update();

    const std::shared_ptr<ResourceStreamManager>& streamManager() const;
    // The world's picture mediator; none without a world.
    std::shared_ptr<IImageViewStreamer> imageStreamer() const;
    AudioManager* audioManager() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace tessaly
