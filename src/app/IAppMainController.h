#pragma once

namespace tessaly {

// What the application delegate asks of the main view controller.
class IAppMainController {
public:
    virtual ~IAppMainController() = default;

    virtual bool isSystemReady() const = 0;
    // Keeps the start-up phases from starting (the forced-restart popup is up).
    virtual void setStopGameLoading(bool stop) = 0;
    // The render loop.
    virtual void startGameLoop() = 0;
    virtual void stopGameLoop() = 0;
    // Refreshes the player's record after a return from the background.
    virtual void updateUserInfo() = 0;
};

} // namespace tessaly
