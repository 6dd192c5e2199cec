/*
 * Holds the garden together: its camera, its buildings, the ground grid, the timed callbacks and
 * the asset pipeline that feeds them. A frame passes through advanceFrame, which pumps downloads
 * and timers, steps the animating buildings and updates the renderer, after which render or
 * renderIfChanged draws. Positions move between grid cells, world cells shifted by kWorldCentre,
 * and screen pixels. Run initialize before adding buildings, because it removes the present ones
 * and replaces the main view. The building list, the set of listed pointers, the grid entries and
 * the occupied area change together in createBuilding and removeBuilding.
 */
#include "isoEngine/World.h"

#include "AssetManager/ResourceLoadMediator.h"
#include "AssetManager/ResourceStreamManager.h"
#include "bldManager/BldManager.h"
#include "bldManager/BuildingFile.h"
#include "foundation/DeviceInfo.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "isoEngine/EngineLog.h"
#include "isoEngine/IGameViewController.h"
#include "isoEngine/IHOGManager.h"
#include "isoEngine/IModeManager.h"
#include "isoEngine/IViewManager.h"
#include "isoEngine/IWorldResourceManager.h"
#include "isoEngine/WorldBudgets.h"
#include "isoEngine/WorldResourceManager.h"
#include "isoEngine/building/BldManagerArtFacts.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "isoEngine/isoRenderer/Matrix44.h"
#include "isoEngine/isoRenderer/Renderable.h"
#include "isoEngine/isoRenderer/Renderer.h"
#include "isoEngine/isoRenderer/View.h"
#include "server/vo/BaseBuildingSimulationDataModel.h"
#include "server/vo/DecorationVO.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

using iso::View;

namespace {

constexpr const char* kLogOwner = "World";

// A rectangle of grid cells whose far edge is excluded. A footprint 2 wide at x 0 and another at x
// 2 only touch, since 2 < 0 + 2 is false.
struct Footprint {
    int x = 0;
    int z = 0;
    int w = 0;
    int h = 0;

    // Positive area in common; sharing an edge is no overlap.
    bool overlaps(const Footprint& o) const { return x < o.x + o.w && o.x < x + w && z < o.z + o.h && o.z < z + h; }
};

// Any rotation but 0 counts as flipped, and the definition is asked for its size in that
// orientation. A building without a definition gets a size of 0 by 0.
Footprint footprintOf(const BuildingController& controller)
{
    const BaseBuildingStaticDataModel* definition = controller.staticData().get();
    const std::int32_t flipped = controller.rotation() != 0 ? 1 : 0;
    return { controller.gridX(), controller.gridZ(), definition ? definition->getWidth(flipped) : 0,
        definition ? definition->getHeight(flipped) : 0 };
}

// Rotation plays no part here, so the area added when a building is created equals the area taken
// off at its removal even if it was flipped in between.
std::int32_t areaOf(const BuildingController& controller)
{
    const BaseBuildingStaticDataModel* definition = controller.staticData().get();
    return definition ? definition->m_width * definition->m_height : 0;
}

} // namespace

World& World::sharedInstance()
{
    static World* world = new World(Renderer::instance()); // lives until the process ends
    return *world;
}

namespace {

// Set by makeInstance only. It tells a first call from a later one, and lets madeInstance answer
// null while no world has been asked for, where sharedInstance would create one.
World* g_madeWorld = nullptr;

} // namespace

World& World::makeInstance()
{
    World& world = sharedInstance();
    // A GL view made after the first has a context of its own: the renderer's framebuffer and
    // renderbuffer are made again there, before the layer gives the renderbuffer its storage.
    if (g_madeWorld)
        world.m_renderer.makeBuffers();
    g_madeWorld = &world;
    return world;
}

World* World::madeInstance()
{
    return g_madeWorld;
}

World::World(Renderer& renderer)
    : m_renderer(renderer)
    , m_animationQueue(0)
{
}

// The pipeline goes while the main view still exists, because removing a building takes its
// renderable out of that view. The renderer then lets go of the view before the member is
// destroyed.
World::~World()
{
    releasePipeline();
    if (m_mainView)
        m_renderer.removeView(m_mainView.get());
}

// --- Asset pipeline -------------------------------------------------------------------------------

void World::releasePipeline()
{
    // Buildings and ground hold callbacks in the stream manager: they go first, the manager last.
    removeAllBuilding();
    // Only a grid manager the world owns is forgotten; a pointer to any other stays as it was.
    if (m_gridControllerManager == m_ownedGrid.get())
        m_gridControllerManager = nullptr;
    m_ownedGrid.reset();
    m_resourceLoadMediator.reset();
    // The art facts refer to the stream manager's building cache, so they must go before it.
    m_cacheArtFacts.reset();
    m_resourceStreamManager = nullptr;
    // This adapter was built on a reference to the manager released on the next line.
    m_ownedStreams.reset();
    m_ownedStreamManager.reset();
}

// Points the world at a resource source without taking ownership. Its building cache, if it has
// one, is given the renderer's GL and wrapped to answer art facts; null clears both the source and
// those facts.
void World::useResources(IWorldResourceManager* resources)
{
    m_resourceStreamManager = resources;
    BldManager* cache = resources ? resources->getBldManager() : nullptr;
    if (cache)
        cache->setGl(&m_renderer.gl());
    m_cacheArtFacts = cache ? std::make_unique<BldManagerArtFacts>(*cache) : nullptr;
}

// Takes ownership and replaces the whole pipeline: the buildings, the owned grid manager and the
// mediator go along with the old manager, so the caller has to supply the latter two again. Null
// leaves the world without a pipeline.
void World::setResourceStreamManager(std::unique_ptr<ResourceStreamManager> manager)
{
    if (manager && manager.get() == m_ownedStreamManager.get())
        return;
    releasePipeline();
    if (!manager)
        return;
    m_ownedStreamManager = std::move(manager);
    m_ownedStreams = std::make_unique<WorldResourceManager>(*m_ownedStreamManager);
    useResources(m_ownedStreams.get());
}

// Borrows a source that the caller must keep alive. The old pipeline is torn down only if the
// world owned its manager; otherwise the buildings and grid stay and just the source changes.
void World::setResourceStreams(IWorldResourceManager* resources)
{
    if (m_ownedStreamManager)
        releasePipeline();
    useResources(resources);
}

void World::setResourceLoadMediator(std::unique_ptr<ResourceLoadMediator> mediator)
{
    m_resourceLoadMediator = std::move(mediator);
}

void World::setGridControllerManager(std::unique_ptr<GridControllerManager> manager)
{
    // Read before the move below, which empties the argument.
    m_gridControllerManager = manager.get();
    m_ownedGrid = std::move(manager);
}

const IBuildingArtFacts* World::artFacts() const
{
    // Facts set from outside win over those drawn from the cache; null when there are neither.
    return m_artFacts ? m_artFacts : m_cacheArtFacts.get();
}

// --- Neighbours -----------------------------------------------------------------------------------

bool World::isTutorialMode() const
{
    return m_gameViewController && m_gameViewController->isTutorialMode();
}

bool World::isMovingBuilding() const
{
    return m_gameViewController && m_gameViewController->moveBuilding();
}

bool World::isBuildingDrawerVisible() const
{
    // The coordinator is held weakly, so it is locked for the length of the call; once it is gone
    // the drawer counts as closed.
    auto hog = m_hogManager.lock();
    return hog && hog->isBuildingDrawerVisible();
}

// With no mode manager the garden counts as being in normal mode, just as visiblePopup then
// answers that no popup shows.
std::int32_t World::currentMode() const
{
    return m_modeManager ? m_modeManager->currentMode() : IModeManager::kModeNormal;
}

std::int32_t World::visiblePopup() const
{
    return m_modeManager ? m_modeManager->visiblePopup() : IModeManager::kPopupNone;
}

NotificationCenter& World::notificationCenter() const
{
    return m_notificationCenter ? *m_notificationCenter : NotificationCenter::defaultCenter();
}

std::int64_t World::nowMicros() const
{
    return RunLoop::main().clock().monotonicMicros();
}

BldManager* World::bldManager() const
{
    return m_resourceStreamManager ? m_resourceStreamManager->getBldManager() : nullptr;
}

// Several assets loaded between two frames give a single notice.
void World::postPendingNotices()
{
    if (!m_newAssetLoaded)
        return;
    // Lowered before posting, so an observer whose work raises the flag again gets a further
    // notice on a later frame instead of losing it.
    m_newAssetLoaded = false;
    notificationCenter().post(kNewAssetLoaded);
}

// --- Set-up ---------------------------------------------------------------------------------------

void World::initialize()
{
    // A later GL view's context knows nothing of the former main view's buffers.
    if (m_mainView) {
        // The renderer keeps a pointer to the view, so it has to let go before the view is
        // destroyed. The construction definitions are cleared as well, since they are added again
        // below and would otherwise pile up.
        m_renderer.removeView(m_mainView.get());
        m_mainView.reset();
        m_construction_data.clear();
    }
    removeAllBuilding();
    // A new queue drops every callback still waiting, and its clock starts at the present time.
    m_animationQueue = PriorityQueue(nowMicros());
    m_world = { 0, 0, 0, 1 };
    m_zoom = DeviceInfo::current()->isPad() ? kPadZoom : kPhoneZoom;

    if (Status ready = m_renderer.initialize(); !ready)
        engineLog(LogLevel::Error, kLogOwner, "Renderer::initialize: %s", ready.error().c_str());
    // The backing size is read only after the renderer has been initialised. A failure there is
    // logged and set-up goes on.
    m_mainView = std::make_unique<View>(
        m_renderer.gl(), 0, 0, float(m_renderer.getBackingWidth()), float(m_renderer.getBackingHeight()), kNear, kFar);
    m_renderer.addView(m_mainView.get());

    addAllConstructionDataModel();
    updateCamera();
}

void World::addAllConstructionDataModel()
{
    struct Site {
        const char* asset;
        int width;
        int height;
        const char* key;
    };
    // One placeholder for each supported footprint. Width comes before height, so 1x2 and 2x1 are
    // separate entries, and getConstructionData tells them apart.
    static constexpr Site kSites[] = {
        { "bundle_Construction_3x3.bld", 3, 3, "-101" },
        { "bundle_Construction_1x1.bld", 1, 1, "-102" },
        { "bundle_Construction_1x2.bld", 1, 2, "-103" },
        { "bundle_Construction_2x1.bld", 2, 1, "-104" },
        { "bundle_Construction_2x2.bld", 2, 2, "-105" },
    };
    for (const Site& site : kSites) {
        auto definition = std::make_shared<DecorationVO>();
        definition->m_asset_url = site.asset;
        definition->m_width = site.width;
        definition->m_height = site.height;
        definition->m_key = site.key;
        addConstructionData(std::move(definition));
    }
    engineLog(LogLevel::Debug, kLogOwner, "Construction Buildings are added in world.");
}

// Derives every budget from the physical memory. The frame limit, and a scale other than 1, are
// set on BuildingFile for the whole program; the cache sizes need a stream manager and are skipped
// without one, so call this after the manager is set.
void World::configureCaches()
{
    const std::uint64_t memory = m_physicalMemory ? m_physicalMemory() : DeviceInfo::physicalMemory();
    // An unknown size is taken as the smallest device rather than stopping the program.
    if (memory == 0)
        engineLog(LogLevel::Error, kLogOwner, "sysctl() failed");
    engineLog(LogLevel::Debug, kLogOwner, "memory=%llu bytes", static_cast<unsigned long long>(memory));
    const WorldBudgets budgets = WorldBudgets::forPhysicalMemory(memory);
    if (budgets.artScale != 1) {
        if (Status scaled = BuildingFile::setScale(budgets.artScale); !scaled)
            engineLog(LogLevel::Error, kLogOwner, "setScale: %s", scaled.error().c_str());
    }
    BuildingFile::setMaxFramesPerAnimations(budgets.maxFramesPerAnimation);
    engineLog(LogLevel::Debug, kLogOwner, "maxFramesPerAnimations=%d", budgets.maxFramesPerAnimation);
    if (BldManager* cache = bldManager()) {
        cache->setBldCacheSizeThreshold(budgets.bldCacheSizeThreshold);
        cache->setTextureCacheSizeThreshold(budgets.textureCacheSizeThreshold);
    }
    if (m_resourceStreamManager)
        m_resourceStreamManager->setResourceCacheSize(budgets.resourceCacheSize);
}

// --- Frame ----------------------------------------------------------------------------------------

bool World::coversGarden() const
{
    const bool drawer = isBuildingDrawerVisible();
    const bool social = m_viewManager && m_viewManager->isPopupVisible(IViewManager::kSocialPopUp);
    return (drawer || social) && !isTutorialMode();
}

void World::render()
{
    if (advanceFrame())
        m_renderer.render();
}

// Answers true only when a picture was drawn, so the caller can tell whether there is something
// new to present.
bool World::renderIfChanged()
{
    // An animating building marks its quad only when its frame changes: the ticks between two of
    // its frames would draw the same picture again.
    if (!advanceFrame() || !m_renderer.needsDraw())
        return false;
    m_renderer.render();
    return true;
}

// Tells whether another tick could have an effect. A timed callback counts while it is still
// waiting, not just once it is due, because only a tick can notice that its time has come.
bool World::hasFrameWork() const
{
    return (m_resourceStreamManager && !m_resourceStreamManager->isIdle()) || m_animationQueue.size() > 0
        || !m_animating.empty() || !Renderable::changedList().empty() || m_renderer.hasPendingChange()
        || m_newAssetLoaded;
}

// Answers whether the garden is on screen and was brought up to date, which is the condition for
// drawing it.
bool World::advanceFrame()
{
    // Downloads and timers run before the visibility tests, so they keep going while another
    // screen or a popup hides the garden. Animation and the asset notice wait until it shows
    // again.
    if (m_resourceStreamManager)
        m_resourceStreamManager->update();
    m_animationQueue.update(nowMicros());
    if (m_viewManager && m_viewManager->viewMode() != IViewManager::kModeGarden)
        return false;
    if (coversGarden())
        return false;

    // Only the animating buildings are stepped. A step may end in code that removes buildings:
    // walk a copy and skip whatever left the list.
    const std::vector<BuildingController*> noted = m_animating;
    for (BuildingController* controller : noted) {
        // The listing is checked before the controller is used, because an earlier step of this
        // walk may have removed and deleted it.
        BuildingView* view = isListed(controller) ? controller->getView() : nullptr;
        if (!view || !view->stepsFrames()) {
            forgetAnimating(controller);
            continue;
        }
        view->updateAnimation();
    }

    m_renderer.update();
    postPendingNotices();
    return true;
}

// The set filters out repeats, so a building noted twice is still stepped once a frame, while the
// vector keeps the order in which buildings were noted.
void World::noteAnimating(BuildingController* controller)
{
    if (controller && m_noted.insert(controller).second)
        m_animating.push_back(controller);
}

void World::forgetAnimating(const BuildingController* controller)
{
    if (m_noted.erase(controller) != 0)
        std::erase(m_animating, controller);
}

// --- Timed queue ----------------------------------------------------------------------------------

void World::addToAnimationQueue(cppCallback* callback, int intervalMs)
{
    m_animationQueue.add(callback, intervalMs, nowMicros());
}

void World::removeFromAnimationQueue(cppCallback* callback)
{
    m_animationQueue.remove(callback);
}

// --- Camera and coordinates -----------------------------------------------------------------------

void World::updateCamera()
{
    if (!m_mainView)
        return;
    Matrix44 basis;
    // By rows this gives x' = 49x - 49z - 48, y' = 24x + y + 24z and depth x + z. One cell along x
    // adds 49 to x' and 24 to y'; one along z takes 49 off x' and adds 24 to y'. The framing
    // method repeats these numbers and must change with them.
    basis.m = { 49, 0, -49, -48, 24, 1, 24, 0, 1, 0, 1, 0, 0, 0, 0, 1 };
    Matrix44 camera;
    camera.scale(m_zoom, m_zoom, m_zoom);
    camera.translate(m_world.x, m_world.y, m_world.z);
    const Rectangle& viewport = m_mainView->viewport();
    // Halved as an integer, so a viewport 769 wide gives 384 on either side of the origin.
    const float halfW = float(int(viewport.w) / 2);
    const float halfH = float(int(viewport.h) / 2);
    m_mainView->setModelMatrix(basis);
    m_mainView->setViewMatrix(camera);
    m_mainView->setProjectionMatrix(
        Matrix44::orthographic(-halfW, halfW, -halfH, halfH, m_mainView->getNear(), m_mainView->getFar()));
}

int World::gridWidth() const
{
    return m_gridControllerManager ? m_gridControllerManager->width() : 0;
}

int World::gridHeight() const
{
    return m_gridControllerManager ? m_gridControllerManager->height() : 0;
}

// Moves the grid's middle cell to kWorldCentre. In a grid 10 wide, cell 5 lands exactly on
// kWorldCentre and cell 0 lies 5 before it.
Vector2 World::translateToWorld(int x, int z) const
{
    return { float(x - gridWidth() / 2 + kWorldCentre), float(z - gridHeight() / 2 + kWorldCentre) };
}

// The inverse of translateToWorld. It must halve the size with the same integer division, or odd
// sizes would come back one cell off: a width of 5 uses 2 in both.
Vector2 World::translateToGridwithX(float x, float z) const
{
    return { x + float(gridWidth() / 2 - kWorldCentre), z + float(gridHeight() / 2 - kWorldCentre) };
}

// Takes a grid cell, dropping fractions of x and z, and keeps y as a height. Without a main view
// it answers false and leaves the outputs untouched.
bool World::simToScreenX(float x, float y, float z, float& screenX, float& screenY, float& screenZ) const
{
    if (!m_mainView) {
        engineLog(LogLevel::Error, kLogOwner, "mainView");
        return false;
    }
    const Vector2 cell = translateToWorld(int(x), int(z));
    // kWorldCentre comes off again, so the middle cell sits at the origin, around which the camera
    // is built.
    const Vector4 p = m_mainView->project({ cell.x - kWorldCentre, y, cell.y - kWorldCentre, 1 });
    screenX = std::trunc(p.x);
    screenY = std::trunc(p.y);
    screenZ = std::trunc(p.z);
    return true;
}

bool World::worldToScreenX(float x, float y, float z, float& screenX, float& screenY, float& screenZ) const
{
    return simToScreenX(x, y, z, screenX, screenY, screenZ);
}

// Picks whatever lies under the point and answers the grid cell of the first hit that is a ground
// tile. Buildings in front of the tile are passed over. When no tile is hit, x and z keep their
// values.
bool World::screenToWorldX(float screenX, float screenY, float& x, float& z) const
{
    if (!m_mainView || !m_gridControllerManager)
        return false;
    std::vector<Renderable*> hits;
    m_mainView->pick(screenX, screenY, hits);
    for (Renderable* renderable : hits) {
        if (GridController* tile = m_gridControllerManager->tileOf(renderable)) {
            const Vector2 cell = translateToGridwithX(float(tile->view().gridX()), float(tile->view().gridZ()));
            x = cell.x;
            z = cell.y;
            return true;
        }
    }
    return false;
}

bool World::cellAtViewCentre(float& x, float& z) const
{
    if (!m_mainView)
        return false;
    // Picking takes the main view's own pixels, whatever the layout's points around it measure.
    const Rectangle& viewport = m_mainView->viewport();
    return screenToWorldX(viewport.w / 2, viewport.h / 2, x, z);
}

// The corners come in the order (0, 0), (right, 0), (0, bottom), (right, bottom), so going round
// the outline means visiting them as 0, 1, 3, 2. Without a main view all four points are zero.
std::array<Vector2, 4> World::getGridCornerScreenPoints() const
{
    const int right = gridWidth() - 1;
    const int bottom = gridHeight() - 1;
    const std::array<Vector2, 4> cells { Vector2 { 0, 0 }, Vector2 { float(right), 0 }, Vector2 { 0, float(bottom) },
        Vector2 { float(right), float(bottom) } };
    std::array<Vector2, 4> points {};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        float sx = 0, sy = 0, sz = 0;
        worldToScreenX(cells[i].x, 0, cells[i].y, sx, sy, sz);
        points[i] = { sx, sy };
    }
    return points;
}

// Finds the zoom and offset that show the whole garden without zooming in past deviceZoom. An
// empty grid or view keeps deviceZoom and no offset.
World::CameraStart World::framing(int width, int height, float viewWidth, float viewHeight, float deviceZoom)
{
    // Room above the top cell for the art standing on it (the fence's corner post), and around
    // the framed garden, in pixels at zoom 1 and as a share of the view.
    constexpr float kArtRise = 48;
    constexpr float kMargin = 0.03f;
    CameraStart start { deviceZoom, { 0, 0, 0, 1 } };
    if (width <= 0 || height <= 0 || viewWidth <= 0 || viewHeight <= 0)
        return start;
    // Scene cells of the grid and its ring: cell c covers [c, c + 1] on its axis.
    const float x0 = float(-1 - width / 2);
    const float x1 = float(width - width / 2 + 1);
    const float z0 = float(-1 - height / 2);
    const float z1 = float(height - height / 2 + 1);
    // Their extremes through the isometric basis (screen x = 49x - 49z - 48, y = 24x + 24z).
    const float left = 49 * x0 - 49 * z1 - 48;
    const float right = 49 * x1 - 49 * z0 - 48;
    const float top = 24 * (x0 + z0) - kArtRise;
    const float bottom = 24 * (x1 + z1);
    // A 10 by 10 garden makes a box from -636 to 540 across and -336 to 288 down, so 1176 by 624.
    // A view of 1024 by 768 leaves 962.56 by 721.92 inside the margins, the width is the tighter
    // fit, and the zoom is about 0.82 with an offset of (48, 24).
    const float fit
        = std::min(viewWidth * (1 - 2 * kMargin) / (right - left), viewHeight * (1 - 2 * kMargin) / (bottom - top));
    start.zoom = std::min(deviceZoom, fit);
    // The view's centre is the origin of the camera: the box's centre goes there.
    start.offset = { -(left + right) / 2, -(top + bottom) / 2, 0, 1 };
    return start;
}

// Needs the grid to have been built: with no grid size, framing falls back to the device zoom,
// centred on the origin.
void World::frameGarden()
{
    if (!m_mainView)
        return;
    const Rectangle& viewport = m_mainView->viewport();
    const float deviceZoom = DeviceInfo::current()->isPad() ? kPadZoom : kPhoneZoom;
    const CameraStart start = framing(gridWidth(), gridHeight(), viewport.w, viewport.h, deviceZoom);
    m_zoom = start.zoom;
    m_world = start.offset;
    updateCamera();
}

void World::updateGrid(int width, int height)
{
    if (!m_gridControllerManager) {
        engineLog(LogLevel::Error, kLogOwner, "updateGrid: no grid manager");
        return;
    }
    m_gridControllerManager->buildGrid(m_mainView.get(), &m_renderer.gl(), m_resourceStreamManager, width, height);
}

// --- Buildings ------------------------------------------------------------------------------------

void World::registerOnGrid(BuildingController* controller)
{
    if (!m_gridControllerManager)
        return;
    // The grid manager is addressed in world cells, while the controller keeps grid cells.
    const Vector2 cell = translateToWorld(controller->gridX(), controller->gridZ());
    m_gridControllerManager->setEntityAt(int(cell.x), int(cell.y), controller->buildingType(), controller);
}

void World::unregisterFromGrid(BuildingController* controller, int worldX, int worldZ)
{
    if (m_gridControllerManager)
        m_gridControllerManager->clearEntityAt(worldX, worldZ, controller->buildingType(), controller);
}

// The world owns the building. The pointer answered stays good until the building is removed and
// the owner that removeBuilding gives back is dropped.
BuildingController* World::createBuilding(std::shared_ptr<BaseBuildingStaticDataModel> staticData,
    std::shared_ptr<BaseBuildingSimulationDataModel> simulationData,
    std::shared_ptr<IBuildingGamePlayController> gameplayController, std::int32_t type)
{
    auto controller = std::make_unique<BuildingController>(this, std::move(staticData), std::move(simulationData),
        std::move(gameplayController), m_resourceStreamManager, type);
    BuildingController* raw = controller.get();
    if (m_mainView)
        m_mainView->addRenderable(raw->getView());
    m_buildingControllers.push_back(std::move(controller));
    m_listed.insert(raw);
    registerOnGrid(raw);
    if (raw->rotation() != 0)
        raw->getView()->flip(true);
    m_occupiedArea += areaOf(*raw);
    return raw;
}

// Makes a building that is drawn but is neither listed nor on the grid, so it takes up no area and
// blocks no placement. The caller owns it and should end it through removeFakeBuilding, which
// takes its view out of the main view first.
std::unique_ptr<BuildingController> World::createFakeBuilding(std::shared_ptr<BaseBuildingStaticDataModel> staticData,
    std::shared_ptr<BaseBuildingSimulationDataModel> simulationData,
    std::shared_ptr<IBuildingGamePlayController> gameplayController, std::int32_t type)
{
    // A copy kept back because staticData is moved into the controller, while the view needs the
    // definition below.
    auto definition = staticData;
    auto controller = std::make_unique<BuildingController>(this, std::move(staticData), std::move(simulationData),
        std::move(gameplayController), m_resourceStreamManager, type);
    BuildingView* view = controller->getView();
    if (m_mainView)
        m_mainView->addRenderable(view);
    if (type != kTypeWithoutPreviewBias)
        view->setDepthBias(0, 0, kPreviewDepthBias);
    view->addState(0, definition);
    view->setState(0, false);
    if (controller->rotation() != 0)
        view->flip(true);
    return controller;
}

// Hands the building back alive, so the caller decides when it is destroyed. Null, with nothing
// changed, for a null or unlisted controller, which includes the previews from createFakeBuilding.
std::unique_ptr<BuildingController> World::removeBuilding(BuildingController* controller)
{
    if (!controller || !isListed(controller))
        return nullptr;
    engineLog(LogLevel::Debug, kLogOwner, "buildingViewPtr:%p", static_cast<void*>(controller->getView()));
    if (m_mainView)
        m_mainView->removeRenderable(controller->getView());
    m_occupiedArea -= areaOf(*controller);
    // The grid entry is found from the controller's present cell, so that cell must still be the
    // one it was registered at; moveBuilding keeps the two in step.
    const Vector2 cell = translateToWorld(controller->gridX(), controller->gridZ());
    unregisterFromGrid(controller, int(cell.x), int(cell.y));
    auto found = std::find_if(m_buildingControllers.begin(), m_buildingControllers.end(),
        [controller](const auto& listed) { return listed.get() == controller; });
    // The search cannot miss: the listed check above passed, and a controller enters and leaves
    // both containers together.
    std::unique_ptr<BuildingController> owned = std::move(*found);
    m_buildingControllers.erase(found);
    m_listed.erase(controller);
    forgetAnimating(controller);
    // Told after the building has left every list but before it is destroyed.
    if (m_modeManager)
        m_modeManager->buildingRemoved(controller);
    return owned;
}

void World::removeFakeBuilding(std::unique_ptr<BuildingController> controller)
{
    if (!controller)
        return;
    // The view belongs to the controller, so it leaves the main view before the controller is
    // destroyed.
    if (m_mainView)
        m_mainView->removeRenderable(controller->getView());
    forgetAnimating(controller.get());
    controller.reset();
}

void World::removeAllBuilding()
{
    // Deleting a building reaches out (its game-play controller leaves the queue); the list is
    // taken first so nothing met on the way can skip or repeat a building.
    std::vector<BuildingController*> buildings;
    for (const auto& controller : m_buildingControllers)
        buildings.push_back(controller.get());
    for (BuildingController* controller : buildings) {
        // Answers null for a building that an earlier deletion in this loop already took out, so
        // it is not deleted twice.
        std::unique_ptr<BuildingController> removed = removeBuilding(controller);
        removed.reset();
    }
}

void World::moveBuilding(BuildingController* controller, float x, float z)
{
    if (!controller) {
        engineLog(LogLevel::Info, kLogOwner, "No uilding to move.");
        return;
    }
    // Taken before the cell changes, because the old grid entry is cleared at this place further
    // down.
    const Vector2 oldCell = translateToWorld(controller->gridX(), controller->gridZ());
    // Fractions are cut towards zero, so 3.9 becomes cell 3.
    controller->setGridCell(std::int32_t(x), std::int32_t(z));
    const Vector2 cell = translateToWorld(controller->gridX(), controller->gridZ());
    BuildingView* view = controller->getView();
    view->setCell(int(cell.x), int(cell.y));
    view->flip(controller->rotation() != 0);
    engineLog(LogLevel::Debug, kLogOwner, "Move Real Building: %d %d", int(cell.x), int(cell.y));
    // A preview can be moved as well, but it has no grid entry to carry along.
    if (isListed(controller)) {
        unregisterFromGrid(controller, int(oldCell.x), int(oldCell.y));
        registerOnGrid(controller);
    }
}

// Moves the controller and its view only; the ground grid is not told, so a preview can be dragged
// across occupied cells.
void World::moveFakeBuilding(BuildingController* controller, float x, float z)
{
    if (!controller)
        return;
    controller->setGridCell(std::int32_t(x), std::int32_t(z));
    const Vector2 cell = translateToWorld(controller->gridX(), controller->gridZ());
    controller->getView()->setCell(int(cell.x), int(cell.y));
}

void World::flipBuilding(BuildingController* controller)
{
    if (!controller)
        return;
    const std::int32_t old = controller->rotation();
    const bool flipped = old != 1;
    engineLog(LogLevel::Debug, kLogOwner, "flip state: %d %d", old, flipped ? 1 : 0);
    controller->getView()->flip(flipped);
    controller->setRotation(flipped ? 1 : 0);
}

// Stores the rotation exactly as given, while the view learns only whether it differs from 0.
void World::flipBuilding(BuildingController* controller, std::int32_t rotation)
{
    if (!controller)
        return;
    engineLog(LogLevel::Debug, kLogOwner, "The passed parameter is : %d", rotation);
    controller->getView()->flip(rotation != 0);
    controller->setRotation(rotation);
}

// Answers 0 when the building can stand where it is, kOutsideGarden when it sticks out of the
// grid, and otherwise the number of listed buildings it overlaps. The building itself is left out,
// so one already placed does not collide with its own footprint.
int World::isBuildingPlaceable(const BuildingController* controller) const
{
    if (!controller)
        return kOutsideGarden;
    const Footprint own = footprintOf(*controller);
    // In a garden 10 wide, a building 2 wide fits at x 8, since 8 + 2 is not above 10, but not at
    // x 9.
    if (own.x < 0 || own.z < 0 || own.x + own.w > gridWidth() || own.z + own.h > gridHeight())
        return kOutsideGarden;
    int overlaps = 0;
    for (const auto& other : m_buildingControllers) {
        if (other.get() != controller && own.overlaps(footprintOf(*other)))
            ++overlaps;
    }
    return overlaps;
}

// Uses the same overlap test as isBuildingPlaceable but without the garden's bounds, so a building
// that sticks out still gets its collisions listed. The pointers stay owned by the world.
std::vector<BuildingController*> World::listCollidedBuildings(const BuildingController* controller) const
{
    std::vector<BuildingController*> collided;
    if (!controller)
        return collided;
    const Footprint own = footprintOf(*controller);
    for (const auto& other : m_buildingControllers) {
        if (other.get() != controller && own.overlaps(footprintOf(*other)))
            collided.push_back(other.get());
    }
    return collided;
}

// Needs an exact match of the unrotated width and height. A 2 by 1 definition gets the 2x1 site,
// and a size with no entry, such as 4 by 4 after set-up alone, gets null.
std::shared_ptr<BaseBuildingStaticDataModel> World::getConstructionData(
    const BaseBuildingStaticDataModel* staticData) const
{
    if (!staticData)
        return nullptr;
    for (const auto& site : m_construction_data) {
        if (site->m_height == staticData->m_height && site->m_width == staticData->m_width)
            return site;
    }
    return nullptr;
}

// Of two definitions with the same size the one added first is found, so adding another for a size
// already present does not replace it.
void World::addConstructionData(std::shared_ptr<BaseBuildingStaticDataModel> staticData)
{
    if (staticData)
        m_construction_data.push_back(std::move(staticData));
}

} // namespace tessaly
