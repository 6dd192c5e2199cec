#pragma once

namespace tessaly {

// An object of the main view controller's game-play queue: ticked once per game-play period.
class IGamePlayUpdater {
public:
    virtual ~IGamePlayUpdater() = default;

    virtual void tick() = 0;
    // Takes the object out of the queue it is in.
    virtual void removeFromQueue() { }
};

} // namespace tessaly
