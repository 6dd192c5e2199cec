/*
 * Answers gesture questions about the garden by asking the world that m_world returns at that
 * moment. Picking goes through pickAt, whose hits are compared with building views to find which
 * building, or whether a given one, lies under a point. Grid queries turn a screen point into a
 * cell, and a cell into the coordinates the entity lookup uses. m_world is called without a test,
 * so it must hold a function, though that function may return null.
 */
#include "app/links/WorldGardenSurface.h"

#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "isoEngine/isoRenderer/Renderer.h"
#include "isoEngine/isoRenderer/View.h"

#include <algorithm>
#include <vector>

namespace tessaly {

namespace {

// Hits keep the order in which the view reports them. Without a main view the list is empty, which
// callers read as nothing under the point.
std::vector<Renderable*> pickAt(const World& world, float x, float y)
{
    std::vector<Renderable*> hits;
    if (const iso::View* view = world.getMainView())
        view->pick(x, y, hits);
    return hits;
}

} // namespace

WorldGardenSurface::WorldGardenSurface(std::function<World*()> world)
    : m_world(std::move(world))
{
}

float WorldGardenSurface::zoom() const
{
    const World* world = m_world();
    return world ? world->zoom() : World::kPadZoom;
}

void WorldGardenSurface::setZoom(float zoom)
{
    if (World* world = m_world())
        world->setZoom(zoom);
}

Vector4 WorldGardenSurface::cameraOffset() const
{
    const World* world = m_world();
    return world ? world->world() : Vector4 { 0, 0, 0, 1 };
}

void WorldGardenSurface::setCameraOffset(const Vector4& offset)
{
    if (World* world = m_world())
        world->setWorld(offset);
}

void WorldGardenSurface::updateCamera()
{
    World* world = m_world();
    if (!world)
        return;
    // The camera is brought up to date before the renderer.
    world->updateCamera();
    world->renderer().update();
}

bool WorldGardenSurface::isCameraPanningOrZooming() const
{
    const World* world = m_world();
    return world && world->isCameraPanningOrZooming();
}

void WorldGardenSurface::setIsCameraPanningOrZooming(bool on)
{
    if (World* world = m_world())
        world->setIsCameraPanningOrZooming(on);
}

std::array<Vector2, 4> WorldGardenSurface::gridCornerScreenPoints() const
{
    const World* world = m_world();
    return world ? world->getGridCornerScreenPoints() : std::array<Vector2, 4> {};
}

int WorldGardenSurface::isBuidlingScreenX(float x, float y) const
{
    const World* world = m_world();
    if (!world)
        return -1;
    const auto& buildings = world->buildingControllers();
    // The first hit that is some building's view decides, and other hits are skipped: a decoration
    // followed by the view of buildings[3] gives 3. The result is an index into
    // buildingControllers(), so it holds only while that list is unchanged.
    for (Renderable* hit : pickAt(*world, x, y)) {
        auto found = std::find_if(buildings.begin(), buildings.end(),
            [hit](const auto& building) { return static_cast<Renderable*>(building->getView()) == hit; });
        if (found != buildings.end())
            return int(found - buildings.begin());
    }
    return -1;
}

bool WorldGardenSurface::isFakeBuidling(const BuildingController* building, float x, float y) const
{
    const World* world = m_world();
    if (!world || !building)
        return false;
    const auto hits = pickAt(*world, x, y);
    const Renderable* view = building->getView();
    // The whole hit list is searched, so the building counts even when another hit comes before
    // it.
    return std::find(hits.begin(), hits.end(), view) != hits.end();
}

bool WorldGardenSurface::getGridAtX(float x, float y, int& gridX, int& gridZ) const
{
    const World* world = m_world();
    float cellX = 0, cellZ = 0;
    if (!world || !world->screenToWorldX(x, y, cellX, cellZ))
        return false;
    // The fraction is cut off, so 4.7 becomes cell 4. The outputs are written only on success; on
    // false they keep the caller's values.
    gridX = int(cellX);
    gridZ = int(cellZ);
    return true;
}

bool WorldGardenSurface::hasEntityAt(int gridX, int gridZ, std::int32_t kind) const
{
    const World* world = m_world();
    if (!world || !world->gridControllerManager())
        return false;
    // The entity lookup takes translated coordinates, not the grid cell that was passed in.
    const Vector2 cell = world->translateToWorld(gridX, gridZ);
    return world->gridControllerManager()->getEntityAt(int(cell.x), int(cell.y), kind) != nullptr;
}

} // namespace tessaly
