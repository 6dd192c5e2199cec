#pragma once

namespace tessaly {

// The owners of the other local notifications, asked to schedule theirs when the program goes
// inactive with the game ready: energy refilled (the garden's top bar) and a scene that the
// buildings under construction will unlock (the scene coordinator).
class ILocalNotificationSources {
public:
    virtual ~ILocalNotificationSources() = default;

    virtual void initiateEnergyLocalNotification() = 0;
    virtual void initiateSceneUnlockLocalNotification() = 0;
};

} // namespace tessaly
