/*
 * Draws a garden scene offscreen and returns the picture with a list of the art that did not
 * arrive. renderGarden sets up the device, layer, renderer and shared world, then takes the art
 * from a content folder or, when a server address is given, through the game's own network and
 * stream managers. Both ways connect the world to their streams first, then call buildGarden, draw
 * frames until loading has settled and collect the missing art. They detach what they own from the
 * world before it goes out of scope. The picture is read from the framebuffer last.
 */
#include "GardenRenderer.h"

#include "AssetManager/ResourceLoadDescriptor.h"
#include "AssetManager/ResourceStreamManager.h"
#include "AssetManager/SceneAssetManager.h"
#include "ContentFolderStream.h"
#include "DemoGround.h"
#include "bldManager/BldManager.h"
#include "foundation/ApplicationHome.h"
#include "foundation/Bundle.h"
#include "foundation/RunLoop.h"
#include "gl/GlesBackend.h"
#include "gl/OffscreenLayer.h"
#include "isoEngine/ArtPipeline.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "isoEngine/isoRenderer/ES1Renderer.h"
#include "server/NetController/NetController.h"
#include "server/ServerSession.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"

#include <chrono>
#include <cstdlib>
#include <functional>

namespace tessaly::isoview {

namespace fs = std::filesystem;

namespace {

// Art and ground arrive within a few frames of being asked for; a few more settle the views.
constexpr int kMaxFramesOffline = 30;
// Counts quiet frames in a row, so a load that starts late sets the count back to zero.
constexpr int kSettleFrames = 3;
// Downloads take real time: frames are drawn until nothing is loading, or this much has passed.
constexpr double kServerSeconds = 30;
constexpr double kFrameWaitSeconds = 0.005;
constexpr const char* kEnvironmentPath = "/environment.plist";
constexpr const char* kBundleFolder = "bundle";

std::shared_ptr<DecorationVO> definitionOf(const SceneBuilding& b)
{
    auto d = std::make_shared<DecorationVO>();
    d->m_key = b.key;
    d->did = b.key;
    d->m_asset_url = b.art;
    d->m_title = b.art;
    d->m_width = b.width;
    d->m_height = b.height;
    d->length = std::to_string(b.height);
    return d;
}

} // namespace

// The grid gets its size before the buildings are placed on it, and the camera is updated last,
// once zoom and position are set. Without a zoom in the scene the world keeps the one it has.
void buildGarden(World& world, const GardenScene& scene)
{
    world.updateGrid(scene.gridWidth, scene.gridHeight);
    for (const SceneBuilding& b : scene.buildings) {
        auto definition = definitionOf(b);
        auto record = std::make_shared<MuseumDecorationVO>();
        record->m_x = b.x;
        record->m_z = b.z;
        record->b_rotation = b.flip ? 1 : 0;
        BuildingController* controller = world.createBuilding(definition, record, nullptr, b.type);
        BuildingView* view = controller->getView();
        // What a game-play controller does: the construction site first, then the building.
        auto site = b.underConstruction ? world.getConstructionData(definition.get()) : nullptr;
        // With a site, the site is state 0 and the building state 1. Without one, or when the
        // world has no construction data, the building itself is state 0. Showing state 0 is
        // therefore right in both cases.
        if (site)
            view->addState(0, site);
        view->addState(site ? 1 : 0, definition);
        view->setState(0, false);
    }
    if (scene.zoom)
        world.setZoom(*scene.zoom);
    world.setWorld({ scene.cameraX, scene.cameraY, 0, 1 });
    world.updateCamera();
}

namespace {

// What did not arrive: ground pictures without a texture, buildings whose art is not there.
std::vector<std::string> missingArt(const World& world, const GardenScene& scene)
{
    std::vector<std::string> missing;
    if (const GridControllerManager* grid = world.gridControllerManager()) {
        for (int kind = 0; kind < GridControllerManager::kKindCount; ++kind)
            if (grid->texture(kind) == BldManager::kNoTexture)
                missing.emplace_back(GridControllerManager::kPictureKeys[kind]);
    }
    const auto& buildings = world.buildingControllers();
    // Pairs buildings by index, which relies on the world listing them in the order buildGarden
    // created them. Both sizes are tested, so a shorter list on either side ends the loop.
    for (std::size_t i = 0; i < buildings.size() && i < scene.buildings.size(); ++i) {
        if (!buildings[i]->getView()->isArtReady())
            missing.push_back(scene.buildings[i].art);
    }
    return missing;
}

// The application home and resources of a run against the server, put back when it ends: a
// fresh home, so every file is really fetched, and the content's bundle/ as the resources.
class ServerRun {
public:
    ServerRun(const fs::path& contentFolder, const std::string& serverUrl)
    {
        // mkdtemp replaces the six X in place and needs a writable string. If it fails, m_home
        // stays empty, the application home is left as it was, and ok tells the caller.
        std::string pattern = (fs::temp_directory_path() / "tessaly-isoview-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_home = pattern;
        if (!m_home.empty())
            m_previousHome = ApplicationHome::install(std::make_shared<ApplicationHome>(m_home));
        // The local environment setting points the network code at the server's environment file.
        // This is installed even when the home could not be made, which is why the destructor puts
        // the bundle back unconditionally.
        m_previousBundle = Bundle::install(std::make_shared<Bundle>(contentFolder / kBundleFolder,
            Value::dictionary({ { "tsl_env", "local" }, { "local_plist_url", serverUrl + kEnvironmentPath } })));
    }
    ~ServerRun()
    {
        Bundle::install(m_previousBundle);
        if (!m_home.empty()) {
            ApplicationHome::install(m_previousHome);
            // The error code version does not report a failed removal by throwing, which a
            // destructor must not let happen.
            std::error_code ignored;
            fs::remove_all(m_home, ignored);
        }
    }
    // A copy would put the old home and bundle back twice and delete the folder while the other
    // still uses it.
    ServerRun(const ServerRun&) = delete;
    ServerRun& operator=(const ServerRun&) = delete;

    bool ok() const { return !m_home.empty(); }

private:
    fs::path m_home;
    std::shared_ptr<ApplicationHome> m_previousHome;
    std::shared_ptr<Bundle> m_previousBundle;
};

bool streamIdle(const ResourceStreamManager& manager)
{
    // Idle means nothing in flight or waiting in classes 1 to 3, and no announcements left either.
    for (int c = 1; c <= 3; ++c)
        if (manager.loadsInFlight(c) > 0 || manager.waitingCount(c) > 0)
            return false;
    return manager.announceCount() == 0;
}

// Frames until `idle` has held for a few frames in a row, or the time is up.
void drawUntilSettled(ES1Renderer& renderer, const std::function<bool()>& idle, double seconds)
{
    RunLoop& loop = RunLoop::main();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int quiet = 0;
    // For an idle sequence of yes, yes, no, yes, yes, yes the loop ends after the sixth frame. The
    // deadline is tested between frames, so a resource that never comes cannot hold it up. idle is
    // called exactly once per frame, which drawFromFolder uses to count frames.
    while (quiet < kSettleFrames && std::chrono::steady_clock::now() < deadline) {
        loop.runOnce(kFrameWaitSeconds);
        renderer.render();
        quiet = idle() ? quiet + 1 : 0;
    }
}

Result<std::vector<std::string>> drawFromServer(
    World& world, ES1Renderer& renderer, const GardenScene& scene, const GardenSource& source)
{
    using R = Result<std::vector<std::string>>;
    // Declared before the session: locals are destroyed in reverse order, so the session ends
    // before the home folder is removed and the old home and bundle return.
    ServerRun run(source.contentFolder, source.serverUrl);
    if (!run.ok())
        return R::failure("cannot make a temporary application home");
    // The drawing's own network controller, let go on every way out.
    ServerSession server({ .net = std::make_shared<NetController>() });
    // The asset addresses come from this environment file, so an empty CDN address afterwards
    // means there is nothing to load from.
    NetController::instance()->getEnvironmentConfigFile();
    if (NetController::instance()->getCDNBaseURL().empty())
        return R::failure("no environment from " + source.serverUrl + kEnvironmentPath);

    // The game's own wiring: the world's stream manager with its art cache on the renderer's GL.
    ArtPipeline::Options options;
    options.scenes = SceneAssetManager::create();
    ResourceStreamManager& manager = ArtPipeline::assemble(world, options);
    // The catalogue has a time limit of its own; drawing starts a new one, so a slow run may take
    // about twice kServerSeconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kServerSeconds);
    auto catalogFailed = [&] {
        auto catalog = manager.descriptorFor(manager.catalogAddress());
        return catalog && catalog->getStatus() == ResourceLoadDescriptor::LOAD_FAILED;
    };
    // Ends when the catalogue arrives, fails or takes too long; the test after the loop needs only
    // to see whether it is empty. No frame is drawn yet, so the manager is updated by hand.
    while (manager.catalog().empty() && !catalogFailed() && std::chrono::steady_clock::now() < deadline) {
        RunLoop::main().runOnce(kFrameWaitSeconds);
        manager.update();
    }
    if (manager.catalog().empty()) {
        options.scenes->setWorld(nullptr);
        return R::failure("no asset catalogue from " + source.serverUrl);
    }
    buildGarden(world, scene);
    drawUntilSettled(
        renderer, [&] { return streamIdle(manager); }, kServerSeconds);
    auto missing = missingArt(world, scene);
    // The world is detached from the scene manager on this way out as on the early one above,
    // since options ends with this function.
    options.scenes->setWorld(nullptr);
    NetController::instance()->cancelAllRequests();
    return missing;
}

std::vector<std::string> drawFromFolder(
    World& world, ES1Renderer& renderer, const GardenScene& scene, const GardenSource& source)
{
    ContentFolderStream stream(source.contentFolder, nullptr);
    // Ground pictures are made in code and offered as a fallback; a file of the same key in the
    // folder still goes first.
    for (int kind = 0; kind < GridControllerManager::kKindCount; ++kind) {
        const std::string png = content::DemoGround::png(kind);
        stream.provide(GridControllerManager::kPictureKeys[kind], std::vector<std::uint8_t>(png.begin(), png.end()));
    }
    world.setResourceStreams(&stream);
    world.setGridControllerManager(std::make_unique<GridControllerManager>());
    world.configureCaches();
    // The stream and the grid manager are in place by now, since the buildings get their art
    // through the world's streams.
    buildGarden(world, scene);
    int frame = 0;
    // Without pending requests this ends after three frames. If requests never run out, it reports
    // idle from frame 30 on and so ends at frame 32.
    drawUntilSettled(
        renderer, [&] { return ++frame >= kMaxFramesOffline || stream.pendingCount() == 0; }, kServerSeconds);
    // Taken before the clean-up, because it asks the views and the grid manager that are about to
    // go.
    auto missing = missingArt(world, scene);
    // The stream ends here: nothing of the world may point into it afterwards.
    world.removeAllBuilding();
    world.setGridControllerManager(std::unique_ptr<GridControllerManager>());
    world.setResourceStreams(nullptr);
    return missing;
}

} // namespace

Result<RenderedGarden> renderGarden(const GardenScene& scene, const GardenSource& source)
{
    using R = Result<RenderedGarden>;
    // Installed ahead of the renderer and the world, so that whatever they read from DeviceInfo
    // during set-up is the scene's device.
    DeviceInfo::Options device;
    device.screen = scene.device;
    DeviceInfo::install(std::make_shared<DeviceInfo>(device));
    // Declared before the renderer that draws into it, so it is destroyed after it.
    OffscreenLayer layer(scene.pictureWidth, scene.pictureHeight);
    auto renderer = ES1Renderer::initWorld(layer, []() -> RenderWorld& { return World::sharedInstance(); });
    if (!renderer)
        return R::failure("no OpenGL ES 1.1 context for the garden");
    World& world = World::sharedInstance();

    std::vector<std::string> missing;
    if (source.serverUrl.empty()) {
        missing = drawFromFolder(world, *renderer, scene, source);
    } else {
        auto drawn = drawFromServer(world, *renderer, scene, source);
        if (!drawn)
            return R::failure(drawn.error());
        missing = std::move(drawn).value();
    }
    // The last frame is still in the framebuffer, although the world may have been emptied since.
    // Nothing may draw or bind another framebuffer between the final frame and this call.
    auto picture = readBoundFramebuffer(GlesBackend::shared());
    if (!picture)
        return R::failure("reading the frame back: " + picture.error());
    // Missing art is not a failure: the picture is returned all the same, and the caller decides
    // what the list means.
    return RenderedGarden { std::move(picture).value(), std::move(missing) };
}

} // namespace tessaly::isoview
