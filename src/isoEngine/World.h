#pragma once

#include "AssetManager/IStreamManagerOwner.h"
#include "isoEngine/PriorityQueue.h"
#include "isoEngine/isoRenderer/RenderWorld.h"
#include "isoEngine/isoRenderer/Vector2.h"
#include "isoEngine/isoRenderer/Vector4.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace tessaly {

class AudioManager;
class BaseBuildingSimulationDataModel;
class BaseBuildingStaticDataModel;
class BldManager;
class BuildingController;
class GridControllerManager;
class IBuildingArtFacts;
class IBuildingGamePlayController;
class IGameViewController;
class IHOGManager;
class IModeManager;
class IViewManager;
class IWorldResourceManager;
class NotificationCenter;
class Renderer;
class ResourceLoadMediator;
class ResourceStreamManager;
namespace iso {
class View;
}
class WorldResourceManager;
class cppCallback;

// The one way into the isometric garden: it holds the renderer's main view, the placed buildings,
// the ground, the asset pipeline and the audio manager, creates, moves, flips and removes
// buildings, answers placeability and collision questions, converts between grid, world and
// screen, sizes the caches to the device, and renders a frame when the display link asks.
//
// Coordinates: grid cells (0 .. width - 1, 0 .. height - 1) as the placed-building record keeps
// them; world cells, the grid shifted so that the garden is centred on 128; scene points, world
// minus 128 on x and z; screen pixels, the main view's projection of a scene point.
//
// The asset pipeline is the world's: it owns the stream manager the start-up hands it (whose
// building-art cache then draws on the renderer's GL and answers the art facts), the load
// mediator and the ground-grid manager, and the mediator and the scene manager reach the stream
// manager through getResourceManager. ArtPipeline joins them as the game does.
class World final : public RenderWorld, public IStreamManagerOwner {
public:
    static constexpr int kWorldCentre = 128;
    static constexpr float kPadZoom = 1.0f;
    static constexpr float kPhoneZoom = 1.4f;
    static constexpr float kNear = -100;
    static constexpr float kFar = 100;
    // isBuildingPlaceable's answer for a footprint outside the garden.
    static constexpr int kOutsideGarden = 100;
    // A preview of this type stays at its own depth; others are drawn in front.
    static constexpr std::int32_t kTypeWithoutPreviewBias = 10;
    static constexpr float kPreviewDepthBias = 2.0f;
    static constexpr const char* kNewAssetLoaded = "newAssetLoaded";

    // The program's world over the program's renderer; made on first use, never released.
    static World& sharedInstance();
    // The shared world made for a GL view: what the garden's views draw over. madeInstance() is
    // null until makeInstance() ran (without a GL context, in the scene viewer).
    static World& makeInstance();
    static World* madeInstance();

    explicit World(Renderer& renderer);
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // When a GL renderer object is set up (again for a later one, whose context is new): camera,
    // main view, construction-site art.
    void initialize() override;
    // One frame: pump the stream manager and the timed queue, then (in the garden, when nothing
    // covers it) animate the buildings and update and draw the views.
    void render() override;
    // The same steps, but the views are drawn only when the frame would differ from the last one
    // (a view changed: a camera move, a building that came, went or turned to another frame of
    // its animation); answers whether it drew.
    bool renderIfChanged() override;
    // Whether a frame now has anything to do: art on its way or announced, a timed callback, an
    // animating building, a quad, view or camera changed, a notice to post. Without any, a frame
    // would draw nothing new: a frame that comes only for the window (a bar's shimmer at rest)
    // passes over the garden.
    bool hasFrameWork() const;
    // Budgets for the device's physical memory (see WorldBudgets), once the stream manager exists.
    void configureCaches();

    BuildingController* createBuilding(std::shared_ptr<BaseBuildingStaticDataModel> staticData,
        std::shared_ptr<BaseBuildingSimulationDataModel> simulationData,
        std::shared_ptr<IBuildingGamePlayController> gameplayController, std::int32_t type);
    // A placement preview: shown, never listed, registered or counted. The caller owns it and
    // gives it back through removeFakeBuilding.
    std::unique_ptr<BuildingController> createFakeBuilding(std::shared_ptr<BaseBuildingStaticDataModel> staticData,
        std::shared_ptr<BaseBuildingSimulationDataModel> simulationData,
        std::shared_ptr<IBuildingGamePlayController> gameplayController, std::int32_t type);
    // Takes a listed building out of the garden and hands it to the caller; null (and nothing
    // changed) for a building that is not listed.
    std::unique_ptr<BuildingController> removeBuilding(BuildingController* controller);
    void removeFakeBuilding(std::unique_ptr<BuildingController> controller);
    void removeAllBuilding();
    // Grid cells; the values are cut to whole numbers.
    void moveBuilding(BuildingController* controller, float x, float z);
    void moveFakeBuilding(BuildingController* controller, float x, float z);
    void flipBuilding(BuildingController* controller);
    void flipBuilding(BuildingController* controller, std::int32_t rotation);

    // 0: placeable; kOutsideGarden; otherwise how many listed buildings the footprint overlaps.
    int isBuildingPlaceable(const BuildingController* controller) const;
    std::vector<BuildingController*> listCollidedBuildings(const BuildingController* controller) const;

    // The construction-site art of the same footprint, or null.
    std::shared_ptr<BaseBuildingStaticDataModel> getConstructionData(
        const BaseBuildingStaticDataModel* staticData) const;
    void addConstructionData(std::shared_ptr<BaseBuildingStaticDataModel> staticData);
    const std::vector<std::shared_ptr<BaseBuildingStaticDataModel>>& constructionData() const
    {
        return m_construction_data;
    }

    // Grid cell to world cell, and back.
    Vector2 translateToWorld(int x, int z) const;
    Vector2 translateToGridwithX(float x, float z) const;
    // The screen pixel of a grid point (x and z cut to whole cells), each output cut to a whole
    // number. False (outputs untouched) before the main view exists.
    bool simToScreenX(float x, float y, float z, float& screenX, float& screenY, float& screenZ) const;
    bool worldToScreenX(float x, float y, float z, float& screenX, float& screenY, float& screenZ) const;
    // The grid cell of the ground tile under a screen pixel; false when no tile is there.
    bool screenToWorldX(float screenX, float screenY, float& x, float& z) const;
    // The grid cell of the ground tile under the middle of the main view, where the player looks;
    // false when no tile is there or before the main view exists.
    bool cellAtViewCentre(float& x, float& z) const;
    // The screen points of the garden's corner cells (0, 0), (W - 1, 0), (0, H - 1), (W - 1, H - 1),
    // in that order (top, right, left, bottom), at height 0: what the camera pan keeps on screen.
    std::array<Vector2, 4> getGridCornerScreenPoints() const;

    void updateCamera();
    void updateGrid(int width, int height);

    // The camera a garden starts under: the zoom and the offset that show the garden of width x
    // height cells and the ring of cells around it (where its fence stands), with the art that
    // stands on the top cell, centred in a view of viewWidth x viewHeight pixels. The zoom is the
    // device's (deviceZoom) unless the garden needs less to fit.
    struct CameraStart {
        float zoom = kPadZoom;
        Vector4 offset;
    };
    static CameraStart framing(int width, int height, float viewWidth, float viewHeight, float deviceZoom);
    // Puts the camera where framing() says for the current grid and the main view.
    void frameGarden();
    // A building whose view animates: a frame steps these, not every building in the garden. One
    // that is not (or no longer) listed, or whose view stopped animating, is dropped at the frame.
    void noteAnimating(BuildingController* controller);
    std::size_t animatingCount() const { return m_animating.size(); }
    void addToAnimationQueue(cppCallback* callback, int intervalMs);
    void removeFromAnimationQueue(cppCallback* callback);

    iso::View* getMainView() const { return m_mainView.get(); }
    // The program's stream manager, once the start-up has handed it over; null before.
    ResourceStreamManager* getResourceManager() const override { return m_ownedStreamManager.get(); }
    ResourceLoadMediator* getResourceLoadMediator() const { return m_resourceLoadMediator.get(); }
    // Takes the stream manager for good: its art cache draws on the renderer's GL, the buildings,
    // the ground and the pump use it, and the art facts come from its cache. Null gives it up
    // (with every building, the ground and the mediator that depend on it).
    void setResourceStreamManager(std::unique_ptr<ResourceStreamManager> manager);
    void setResourceLoadMediator(std::unique_ptr<ResourceLoadMediator> mediator);
    // A stand-in for the stream manager (tests, tools): streaming, pump, budgets and art cache
    // through the interface, not owned; the art facts then come from its cache as well. Null
    // detaches it. Replaces an owned manager.
    void setResourceStreams(IWorldResourceManager* resources);
    // What the buildings, the ground and the pump stream through: the owned manager or the
    // stand-in; null when neither is set.
    IWorldResourceManager* resourceStreams() const { return m_resourceStreamManager; }
    AudioManager* audioManager() const { return m_audioManager; }
    void setAudioManager(AudioManager* manager) { m_audioManager = manager; }
    GridControllerManager* gridControllerManager() const { return m_gridControllerManager; }
    // Not owned (tests); the owned form below is what the start-up uses.
    void setGridControllerManager(GridControllerManager* manager) { m_gridControllerManager = manager; }
    void setGridControllerManager(std::unique_ptr<GridControllerManager> manager);
    BldManager* bldManager() const;

    float zoom() const { return m_zoom; }
    void setZoom(float zoom) { m_zoom = zoom; }
    const Vector4& world() const { return m_world; }
    void setWorld(const Vector4& offset) { m_world = offset; }
    bool isCameraPanningOrZooming() const { return m_isCameraPanningOrZooming; }
    void setIsCameraPanningOrZooming(bool panning) { m_isCameraPanningOrZooming = panning; }
    std::int32_t occupiedArea() const { return m_occupiedArea; }
    const std::vector<std::unique_ptr<BuildingController>>& buildingControllers() const
    {
        return m_buildingControllers;
    }
    bool isListed(const BuildingController* controller) const { return m_listed.count(controller) != 0; }
    const PriorityQueue& animationQueue() const { return m_animationQueue; }
    Renderer& renderer() { return m_renderer; }

    // The neighbours the world and its buildings consult; none set reads as: not in the tutorial,
    // no building drag, normal mode without a popover, the drawer closed, the garden showing and
    // no popup open. None is owned; the scene coordinator may go first (it reads as none then).
    void setGameViewController(IGameViewController* controller) { m_gameViewController = controller; }
    void setModeManager(IModeManager* manager) { m_modeManager = manager; }
    void setHOGManager(std::weak_ptr<const IHOGManager> manager) { m_hogManager = std::move(manager); }
    void setViewManager(IViewManager* manager) { m_viewManager = manager; }
    // Facts to use instead of those of the art cache (tests that fill a table); null: the cache's.
    void setArtFacts(const IBuildingArtFacts* facts) { m_artFacts = facts; }
    void setNotificationCenter(NotificationCenter* center) { m_notificationCenter = center; }
    // The device's memory for configureCaches (the machine's when not set; 0 for unknown).
    void setPhysicalMemorySource(std::function<std::uint64_t()> source) { m_physicalMemory = std::move(source); }

    IGameViewController* gameViewController() const { return m_gameViewController; }
    const IBuildingArtFacts* artFacts() const;
    bool isTutorialMode() const;
    bool isMovingBuilding() const;
    // The scene coordinator's building drawer covers the garden.
    bool isBuildingDrawerVisible() const;
    std::int32_t currentMode() const;
    std::int32_t visiblePopup() const;
    NotificationCenter& notificationCenter() const;
    // The world's clock: the main run loop's, in microseconds.
    std::int64_t nowMicros() const;
    // A building view set a new texture while the placement popover waits for it: "newAssetLoaded"
    // is posted once the frame's views are updated, so its observers never run inside the walk.
    void noteNewAssetLoaded() { m_newAssetLoaded = true; }
    void postPendingNotices();

private:
    // Pumps the stream manager and the timed queue and, when the garden shows, animates the
    // buildings and updates the views; answers whether the garden shows.
    bool advanceFrame();
    void addAllConstructionDataModel();
    void registerOnGrid(BuildingController* controller);
    void unregisterFromGrid(BuildingController* controller, int worldX, int worldZ);
    int gridWidth() const;
    int gridHeight() const;
    bool coversGarden() const;
    void releasePipeline();
    void useResources(IWorldResourceManager* resources);

    Renderer& m_renderer;
    std::unique_ptr<ResourceStreamManager> m_ownedStreamManager;
    std::unique_ptr<WorldResourceManager> m_ownedStreams; // the owned manager as the world uses it
    IWorldResourceManager* m_resourceStreamManager = nullptr;
    std::unique_ptr<ResourceLoadMediator> m_resourceLoadMediator;
    std::unique_ptr<GridControllerManager> m_ownedGrid;
    std::unique_ptr<IBuildingArtFacts> m_cacheArtFacts;
    std::vector<std::unique_ptr<BuildingController>> m_buildingControllers;
    std::unordered_set<const BuildingController*> m_listed;
    // The buildings noted animating, in the order noted; an entry is dereferenced only while
    // listed, so one deleted meanwhile is merely dropped.
    std::vector<BuildingController*> m_animating;
    std::unordered_set<const BuildingController*> m_noted;
    void forgetAnimating(const BuildingController* controller);
    std::vector<std::shared_ptr<BaseBuildingStaticDataModel>> m_construction_data;
    AudioManager* m_audioManager = nullptr;
    std::unique_ptr<iso::View> m_mainView;
    float m_zoom = kPadZoom;
    Vector4 m_world { 0, 0, 0, 1 };
    GridControllerManager* m_gridControllerManager = nullptr;
    PriorityQueue m_animationQueue;
    bool m_isCameraPanningOrZooming = false;
    std::int32_t m_occupiedArea = 0;

    IGameViewController* m_gameViewController = nullptr;
    IModeManager* m_modeManager = nullptr;
    std::weak_ptr<const IHOGManager> m_hogManager;
    IViewManager* m_viewManager = nullptr;
    const IBuildingArtFacts* m_artFacts = nullptr;
    NotificationCenter* m_notificationCenter = nullptr;
    std::function<std::uint64_t()> m_physicalMemory;
    bool m_newAssetLoaded = false;
};

} // namespace tessaly
