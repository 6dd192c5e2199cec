#pragma once

#include <memory>

namespace tessaly {

class IGamePlayUpdater;

// What the engine reads of the main view controller: the tutorial flag, whether the current pan
// drags a building, and its game-play queue, which the building controllers join and leave.
class IGameViewController {
public:
    virtual ~IGameViewController() = default;

    virtual bool isTutorialMode() const = 0;
    virtual bool moveBuilding() const = 0;
    // Both ignore a null object.
    virtual void addToGamplayQueue(std::shared_ptr<IGamePlayUpdater> object) = 0;
    virtual void removeFromGameplayQueue(const std::shared_ptr<IGamePlayUpdater>& object) = 0;
};

} // namespace tessaly
