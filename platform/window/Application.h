#pragma once

#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "window/ApplicationDelegate.h"
#include "window/LocalNotification.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

enum class ApplicationState { NotRunning, Active, Inactive, Background };

// The running program as the system sees it: its life cycle (each step told to the delegate and
// posted on the default notification centre), its local and remote notifications, its icon badge
// and the addresses it hands to other programs. The window layer drives the life cycle from the
// window's events; tests drive it directly.
class Application {
public:
    static constexpr const char* DidFinishLaunchingNotification = "ApplicationDidFinishLaunching";
    static constexpr const char* WillResignActiveNotification = "ApplicationWillResignActive";
    static constexpr const char* DidBecomeActiveNotification = "ApplicationDidBecomeActive";
    static constexpr const char* DidEnterBackgroundNotification = "ApplicationDidEnterBackground";
    static constexpr const char* WillEnterForegroundNotification = "ApplicationWillEnterForeground";
    static constexpr const char* WillTerminateNotification = "ApplicationWillTerminate";
    static constexpr const char* DidReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarning";
    // Launch option key holding the local notification the program was started from.
    static constexpr const char* LaunchOptionsLocalNotificationKey = "localNotification";
    static constexpr const char* LaunchOptionsURLKey = "url";

    enum RemoteNotificationType : unsigned { RemoteNone = 0, RemoteBadge = 1, RemoteSound = 2, RemoteAlert = 4 };

    static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return m_delegate; }
    ApplicationState state() const { return m_state; }

    // ---- Life cycle. Each step runs only from the states it belongs to.
    // Finished launching, then active; once per run. Returns the delegate's answer.
    bool launch(const Value& options = {});
    void resignActive();
    void becomeActive();
    // Resigns first when still active.
    void enterBackground();
    // Back to inactive, then active.
    void enterForeground();
    void receiveMemoryWarning();
    void terminate();

    // ---- Local notifications, fired on the main run loop's clock.
    void scheduleLocalNotification(const LocalNotification& notification);
    void presentLocalNotificationNow(const LocalNotification& notification);
    void cancelAllLocalNotifications();
    const std::vector<LocalNotification>& scheduledLocalNotifications() const { return m_scheduledList; }
    // Those that fired while the program was not active, as the system would have shown them.
    const std::vector<LocalNotification>& presentedLocalNotifications() const { return m_presented; }

    // ---- Remote notifications. Registration answers on the next turn of the run loop with the
    // stand-in token (32 bytes derived from the device identifier) or the configured failure.
    void registerForRemoteNotificationTypes(unsigned types);
    unsigned enabledRemoteNotificationTypes() const { return m_remoteTypes; }
    void setRemoteRegistrationFailure(std::optional<std::string> error) { m_remoteFailure = std::move(error); }
    void setDeviceIdentifier(std::string id) { m_deviceId = std::move(id); }
    std::vector<std::uint8_t> standInDeviceToken() const;
    // A push arriving (from a test or the local server).
    void receiveRemoteNotification(const Value& userInfo);

    // ---- Addresses
    // Records the address when its scheme is allowed (and answers whether it was). With an opener
    // (a desktop window), an http or https address goes to it and any other scheme is refused.
    bool openURL(std::string_view url);
    using URLOpener = std::function<bool(const std::string& url)>;
    void setURLOpener(URLOpener opener) { m_urlOpener = std::move(opener); }
    bool hasURLOpener() const { return static_cast<bool>(m_urlOpener); }
    bool canOpenURL(std::string_view url) const;
    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }
    void setAllowedURLSchemes(std::vector<std::string> schemes) { m_allowedSchemes = std::move(schemes); }
    // An address handed to this program (a login coming back).
    bool handleOpenURL(const std::string& url);

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int n) { m_badge = n; }
    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool on) { m_idleTimerDisabled = on; }

    // Back to a program that never launched (tests).
    void reset();

private:
    Application();
    void post(const char* name);
    void fire(std::uint64_t id);

    struct Scheduled {
        std::uint64_t id;
        TimerRef timer;
    };

    std::shared_ptr<ApplicationDelegate> m_delegate;
    ApplicationState m_state = ApplicationState::NotRunning;
    bool m_launched = false;
    std::vector<LocalNotification> m_scheduledList;
    std::vector<Scheduled> m_scheduled; // parallel to m_scheduledList
    std::uint64_t m_nextId = 1;
    std::vector<LocalNotification> m_presented;
    unsigned m_remoteTypes = RemoteNone;
    std::optional<std::string> m_remoteFailure;
    std::string m_deviceId = "tessaly-device";
    std::vector<std::string> m_openedURLs;
    std::vector<std::string> m_allowedSchemes;
    URLOpener m_urlOpener;
    int m_badge = 0;
    bool m_idleTimerDisabled = false;
};

} // namespace tessaly
