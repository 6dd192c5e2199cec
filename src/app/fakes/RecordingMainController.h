#pragma once

#include "app/IAppMainController.h"
#include "app/startup/ILocalNotificationSources.h"

namespace tessaly {

// Counts what the application delegate asks of the main view controller and of the other owners
// of local notifications.
class RecordingMainController : public IAppMainController, public ILocalNotificationSources {
public:
    bool systemReady = false;
    bool stopGameLoading = false;
    int gameLoopStarts = 0;
    int gameLoopStops = 0;
    int userInfoUpdates = 0;
    int energyNotifications = 0;
    int sceneUnlockNotifications = 0;

    bool isSystemReady() const override { return systemReady; }
    void setStopGameLoading(bool stop) override { stopGameLoading = stop; }
    void startGameLoop() override { ++gameLoopStarts; }
    void stopGameLoop() override { ++gameLoopStops; }
    void updateUserInfo() override { ++userInfoUpdates; }
    void initiateEnergyLocalNotification() override { ++energyNotifications; }
    void initiateSceneUnlockLocalNotification() override { ++sceneUnlockNotifications; }
};

} // namespace tessaly
