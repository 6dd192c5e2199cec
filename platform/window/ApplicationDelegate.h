/*
 * A set of callbacks with do-nothing bodies: a program derives from this class and overrides just
 * the ones it needs. Each callback is given the Application it concerns by reference. Left alone,
 * the launch callback answers true and the URL callback answers false.
 */
#pragma once

#include "foundation/Value.h"
#include "window/LocalNotification.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

class Application;

// What the program hears of its life cycle. Every operation is optional.
class ApplicationDelegate {
public:
    // Virtual, so deleting a program's delegate through a pointer to this base also runs the
    // derived destructor.
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunching(Application&, const Value& launchOptions) { return true; }
    virtual void applicationWillResignActive(Application&) { }
    virtual void applicationDidBecomeActive(Application&) { }
    virtual void applicationDidEnterBackground(Application&) { }
    virtual void applicationWillEnterForeground(Application&) { }
    virtual void applicationWillTerminate(Application&) { }
    virtual void applicationDidReceiveMemoryWarning(Application&) { }
    virtual void didReceiveLocalNotification(Application&, const LocalNotification&) { }
    virtual void didRegisterForRemoteNotifications(Application&, const std::vector<std::uint8_t>& deviceToken) { }
    virtual void didFailToRegisterForRemoteNotifications(Application&, const std::string& error) { }
    virtual void didReceiveRemoteNotification(Application&, const Value& userInfo) { }
    virtual bool handleOpenURL(Application&, const std::string& url) { return false; }
};

} // namespace tessaly
