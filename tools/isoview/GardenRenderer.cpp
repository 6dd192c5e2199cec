#include "GardenRenderer.h"

#include "ContentFolderStream.h"
#include "GroundPictures.h"
#include "gl/GlesBackend.h"
#include "gl/OffscreenLayer.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "isoEngine/isoRenderer/ES1Renderer.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"

namespace tessaly::isoview {

namespace {

// Art and ground arrive within a frame or two of being asked for; a few more settle the views.
constexpr int kMaxFrames = 30;
constexpr int kSettleFrames = 3;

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

Result<RenderedGarden> renderGarden(const GardenScene& scene, const std::filesystem::path& contentFolder)
{
    using R = Result<RenderedGarden>;
    DeviceInfo::Options device;
    device.screen = scene.device;
    DeviceInfo::install(std::make_shared<DeviceInfo>(device));
    OffscreenLayer layer(scene.pictureWidth, scene.pictureHeight);
    auto renderer = ES1Renderer::initWorld(layer, []() -> RenderWorld& { return World::sharedInstance(); });
    if (!renderer)
        return R::failure("no OpenGL ES 1.1 context for the garden");
    World& world = World::sharedInstance();
    Gl& gl = GlesBackend::shared();

    ContentFolderStream stream(contentFolder, &gl);
    for (int kind = 0; kind < GridControllerManager::kKindCount; ++kind)
        stream.provide(GridControllerManager::kPictureKeys[kind], GroundPictures::png(kind));
    GridControllerManager grid;
    world.setResourceStreamManager(&stream);
    world.setGridControllerManager(&grid);
    world.setArtFacts(&stream.facts());
    world.configureCaches();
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
        if (site)
            view->addState(0, site);
        view->addState(site ? 1 : 0, definition);
        view->setState(0, false);
    }

    if (scene.zoom)
        world.setZoom(*scene.zoom);
    world.setWorld({ scene.cameraX, scene.cameraY, 0, 1 });
    world.updateCamera();

    int quiet = 0;
    for (int frame = 0; frame < kMaxFrames && quiet < kSettleFrames; ++frame) {
        renderer->render();
        quiet = stream.pendingCount() == 0 ? quiet + 1 : 0;
    }
    auto picture = readBoundFramebuffer(gl);

    // The world outlives this call; nothing of it may point into the locals that end here.
    world.removeAllBuilding();
    world.setArtFacts(nullptr);
    world.setGridControllerManager(nullptr);
    world.setResourceStreamManager(nullptr);
    if (!picture)
        return R::failure("reading the frame back: " + picture.error());
    return RenderedGarden { std::move(picture).value(), stream.failures() };
}

} // namespace tessaly::isoview
