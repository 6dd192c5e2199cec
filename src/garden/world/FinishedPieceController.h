#pragma once

#include "isoEngine/building/IBuildingGamePlayController.h"

#include <cstdint>

namespace tessaly {

// A placed piece's game-play controller until construction timers exist: shows the finished art
// and does nothing on a tick. activeState 1 is finished, 0 under construction.
class FinishedPieceController : public IBuildingGamePlayController {
public:
    void tick() override { }
    void setParent(BuildingController* parent) override { m_parent = parent; }
    void initialize() override;

    std::int32_t activeState() const { return m_activeState; }
    void setStateOfBuilding(std::int32_t state) { m_activeState = state; }
    BuildingController* parent() const { return m_parent; }

private:
    BuildingController* m_parent = nullptr;
    std::int32_t m_activeState = 1;
};

} // namespace tessaly
