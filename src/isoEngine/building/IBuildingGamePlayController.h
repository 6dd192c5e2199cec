#pragma once

#include "isoEngine/building/IGamePlayUpdater.h"

namespace tessaly {

class BuildingController;

// A building's game-play controller (construction timers, taps, wonder stages): the controller
// the world's building hands its view to.
class IBuildingGamePlayController : public IGamePlayUpdater {
public:
    // The owning building controller, which outlives every call this controller receives from it.
    virtual void setParent(BuildingController* parent) = 0;
    // Adds the view's art states and selects the one that applies.
    virtual void initialize() = 0;
};

} // namespace tessaly
