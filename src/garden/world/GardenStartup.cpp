/*
 * Rebuilds the garden in the shared world from the player model, and keeps the one replaceable
 * instance that does so. One pass over the placed pieces measures the ground, then the old
 * buildings go and a second pass creates each piece that has a definition with art. The world's
 * main view and both models must exist first, or nothing changes.
 */
#include "garden/world/GardenStartup.h"

#include "isoEngine/World.h"

#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include <algorithm>
#include <cstdlib>

namespace tessaly {

namespace {

std::shared_ptr<IGardenStartup>& sharedSlot()
{
    // Created on first use, so it does not depend on the order in which other statics are set up.
    static std::shared_ptr<IGardenStartup> instance;
    return instance;
}

constexpr std::int32_t kWonderKind = 2;

} // namespace

std::shared_ptr<IGardenStartup> IGardenStartup::sharedInstance()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<GardenStartup>();
    return slot;
}

std::shared_ptr<IGardenStartup> IGardenStartup::install(std::shared_ptr<IGardenStartup> instance)
{
    // The caller gets the former instance and can put it back later. Installing null makes the
    // next sharedInstance call create a fresh GardenStartup.
    auto previous = std::move(sharedSlot());
    sharedSlot() = std::move(instance);
    return previous;
}

void GardenStartup::showUserBuilding()
{
    TRACE_SCOPE(kTraceInfo, "");
    World& world = World::sharedInstance();
    auto models = ModelManager::getModelManagerInstance();
    auto user = models ? models->getModelAs<UserModel>(UserModel::kClassName) : nullptr;
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    // Without a drawing world (no GL view) there is nothing to build into.
    if (!world.getMainView() || !user || !game || !user->museumDecorations()) {
        TRACE(kTraceWarn, "no world or no player: the garden stays empty");
        return;
    }
    // The ground covers the placed buildings with a tile to spare, so they sit in its middle.
    int width = kMinGridSide;
    int height = kMinGridSide;
    for (const auto& placed : *user->museumDecorations()) {
        if (!placed)
            continue;
        auto definition = game->getDecorationWithDid(
            static_cast<std::int32_t>(std::strtol(placed->didText().c_str(), nullptr, 10)));
        // A piece with an unknown definition still counts as one tile here, though the second pass
        // does not build it.
        const int w = definition ? definition->getWidth(placed->b_rotation) : 1;
        const int h = definition ? definition->getHeight(placed->b_rotation) : 1;
        // A piece at x 7 that is 3 wide covers columns 7 to 9; with the spare column 10 the ground
        // needs 7 + 3 + 1 = 11.
        width = std::max(width, placed->m_x + w + 1);
        height = std::max(height, placed->m_z + h + 1);
    }
    world.updateGrid(std::min(width, kMaxGridSide), std::min(height, kMaxGridSide));
    // Clearing first keeps a repeated call from building the same pieces twice.
    world.removeAllBuilding();
    m_shown = 0;
    for (const auto& placed : *user->museumDecorations()) {
        if (!placed)
            continue;
        auto definition = game->getDecorationWithDid(
            static_cast<std::int32_t>(std::strtol(placed->didText().c_str(), nullptr, 10)));
        if (!definition || definition->getstd_m_asset_url().empty())
            continue;
        // The kind comes as text; a missing one reads as 0, and anything but 2 is created as 1.
        const std::int32_t kind = definition->kind ? std::atoi(definition->kind->c_str()) : 0;
        BuildingController* controller
            = world.createBuilding(definition, placed, nullptr, kind == kWonderKind ? kWonderKind : 1);
        // A piece the world could not create, or one without a view, is skipped and not counted.
        if (!controller || !controller->getView())
            continue;
        controller->getView()->addState(0, definition);
        controller->getView()->setState(0, false);
        ++m_shown;
    }
    world.updateCamera();
    TRACE(kTraceInfo, "{} buildings shown", m_shown);
}

} // namespace tessaly
