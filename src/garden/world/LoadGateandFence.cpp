/*
 * Works out where the pieces of the fence stand around the grid and puts them into the world as
 * fake buildings. The piece definitions are made first and cached in the game model, then the old
 * fence is taken down, and last the new one is laid from the grid's present size. The finished
 * pieces belong to the builder's fence list, while their records are also listed in the game
 * model.
 */
#include "garden/world/LoadGateandFence.h"

#include "foundation/ConsoleLog.h"
#include "garden/world/BuildUserGarden.h"
#include "garden/world/IsoManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/vo/BaseBuildingStaticDataModel.h"
#include "server/vo/MuseumDecorationVO.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

constexpr const char* kFenceDefinitionClass = "BaseBuildingStaticDataModel";

int& nextFenceKey()
{
    // Counts on for the whole run: the first seven definitions get -1000 to -994, and a second
    // game model would continue at -993.
    static int key = LoadGateandFence::kFirstKey;
    return key;
}

} // namespace

std::vector<std::shared_ptr<BaseBuildingStaticDataModel>> LoadGateandFence::definitions(GameModel& game)
{
    // The array in the game model is the cache, so a second call returns the same definitions.
    // Their order is that of kArt, which Piece::index relies on.
    if (!game.fenceStaticData.isArray()) {
        Value made = Value::array();
        for (const char* art : kArt) {
            auto definition = std::make_shared<BaseBuildingStaticDataModel>();
            definition->m_asset_url = art;
            definition->m_key = std::to_string(nextFenceKey()++);
            made.append(BuildUserGarden::wrap(definition, kFenceDefinitionClass));
        }
        game.fenceStaticData = std::move(made);
    }
    std::vector<std::shared_ptr<BaseBuildingStaticDataModel>> out;
    for (const Value& item : game.fenceStaticData.items())
        out.push_back(item.recordAs<BaseBuildingStaticDataModel>());
    return out;
}

std::vector<LoadGateandFence::Piece> LoadGateandFence::layout(int width, int height)
{
    std::vector<Piece> pieces;
    const int w = width;
    const int h = height;
    // With width and height 4 the gate is at x 1, the cell x 0 stays open and hedges stand at x 2
    // and 3, which makes 20 pieces in all. Widths 1 and 2 put the gate at x 0, where no cell is
    // left for the gap.
    const int gate = (w - 1) / 2;
    for (int i = 0; i < w; ++i)
        pieces.push_back({ 0, i, -1, 0 });
    pieces.push_back({ 2, -1, -1, 0 });
    pieces.push_back({ 4, w, h, 0 });
    pieces.push_back({ 3, w, -1, 0 });
    pieces.push_back({ 3, -1, h, 1 });
    for (int i = 0; i < w; ++i) {
        if (i == gate - 1)
            continue; // the gap beside the gate
        if (i == gate) {
            pieces.push_back({ 5, gate, h + 1, 0 });
            pieces.push_back({ 6, gate, h + 1, 0 });
            continue;
        }
        pieces.push_back({ 1, i, h, 1 });
    }
    for (int i = 0; i < h; ++i)
        pieces.push_back({ 0, -1, i, 1 });
    for (int i = 0; i < h; ++i)
        pieces.push_back({ 1, w, i, 0 });
    return pieces;
}

void LoadGateandFence::execute()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto game = server().model<GameModel>();
    if (game)
        definitions(*game);
    // The builder is the garden session's: an action reaches only its server session.
    auto builder = IsoManager::sharedInstance();
    auto& fence = builder->fenceBuildingControllers();
    ConsoleLog::debug(fmt::format("Number of fence to remove {}", fence.size()));
    // The old fence must go while m_fenceWorld still names the world it was laid in, so the new
    // world is stored afterwards.
    builder->removeFence();
    World* world = builder->gardenWorld();
    builder->m_fenceWorld = world;
    if (game)
        game->fenceSimData = Value::array();
    GridControllerManager* grid = world ? world->gridControllerManager() : nullptr;
    const int width = grid ? grid->width() : 0;
    const int height = grid ? grid->height() : 0;
    ConsoleLog::debug(fmt::format("The value of width is: {}", width));
    if (world && game && width > 0) {
        const auto kinds = definitions(*game);
        for (const Piece& piece : layout(width, height)) {
            auto record = std::make_shared<MuseumDecorationVO>();
            record->m_x = piece.x;
            record->m_z = piece.z;
            record->b_rotation = piece.rotation;
            fence.push_back(world->createFakeBuilding(kinds[std::size_t(piece.index)], record, nullptr, kFenceType));
            game->fenceSimData.append(BuildUserGarden::wrap(record, MuseumDecorationVO::kClassName));
        }
    }
    success(Value()); // may free this action
}

} // namespace tessaly
