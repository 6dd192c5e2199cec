#pragma once

#include "server/actionInterface/Action.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessaly {

class BaseBuildingStaticDataModel;
class GameModel;

// The fence builder: lays a hedge with corner pieces and a gate around the garden grid after
// every build. The seven piece definitions are made once per run and kept in the game model.
class LoadGateandFence : public Action {
public:
    static constexpr const char* kClassName = "LoadGateandFence";
    static constexpr std::int32_t kFenceType = 10;
    static constexpr int kFirstKey = -1000;
    // Art of the pieces, by index: hedges, corners, the gate's halves.
    static constexpr const char* kArt[] = {
        "img/buildings/new_hedge_up/new_hedge_up.bld",
        "img/buildings/new_hedge_down/new_hedge_down.bld",
        "img/buildings/corner_n/corner_n.bld",
        "img/buildings/corner_r/corner_r.bld",
        "img/buildings/corner_s/corner_s.bld",
        "img/buildings/gate_left/gate_left.bld",
        "img/buildings/gate_right/gate_right.bld",
    };

    // One piece to lay: definition index, cell, flip.
    struct Piece {
        int index;
        std::int32_t x;
        std::int32_t z;
        std::int32_t rotation;
        bool operator==(const Piece&) const = default;
    };

    void execute() override;

    // The pieces of a width x height garden in laying order. A square garden gets the classic
    // layout; a deeper or shallower one is fenced by its own depth along z.
    static std::vector<Piece> layout(int width, int height);
    static std::vector<std::shared_ptr<BaseBuildingStaticDataModel>> definitions(GameModel& game);
};

} // namespace tessaly
