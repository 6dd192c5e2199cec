#pragma once

#include "app/AppServiceSettings.h"
#include "app/startup/GameStartupJobs.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/SharedNames.h"
#include "window/ApplicationDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class IAppMainController;
class IAppPopups;
class ILocalNotificationSources;
class LocalNotificationStore;
class UserDefaults;

// The application's delegate: prepares the process at launch (documents wipe, launch records,
// notification tracing, language and currency, the main view controller, crash reporter, offer
// wall, launch ping, push registration) and answers the life cycle for the rest of the run:
// local notifications when going inactive, the forced restart and the player's refresh when
// coming back, and the notifications that arrive.
class TessalyAppDelegate : public ApplicationDelegate,
                           public ActionManagerDelegate,
                           public std::enable_shared_from_this<TessalyAppDelegate> {
public:
    static constexpr int kRegisterDeviceTokenActionId = 1001;
    static constexpr const char* kSceneTestAppKey = "SceneTestApp";
    static constexpr const char* kInviteReceivedEvent = "EVENT_INVITE_RECEIVED";
    static constexpr const char* kPushAlertKey = "UIRemoteNotificationTypeAlert";
    static constexpr const char* kPushBadgeKey = "UIRemoteNotificationTypeBadge";
    static constexpr const char* kPushSoundKey = "UIRemoteNotificationTypeSound";

    // What the composition root joins in.
    struct Parts {
        // Creates the main view controller (initGameViewController); called once at launch.
        std::function<std::shared_ptr<IAppMainController>()> makeMainController;
        // Runs the scene viewer instead when the Info.plist asks for it.
        std::function<void()> makeSceneViewer;
        std::shared_ptr<IAppPopups> popups;
        std::shared_ptr<ILocalNotificationSources> notificationSources;
        AppServiceSettings settings;
        // The documents wipe and the launch ping run on threads of their own; tests that look at
        // the documents folder call the wipe themselves.
        bool backgroundWork = true;
    };

    explicit TessalyAppDelegate(Parts parts);
    ~TessalyAppDelegate() override;

    // ---- ApplicationDelegate
    bool applicationDidFinishLaunching(Application& app, const Value& launchOptions) override;
    void applicationWillResignActive(Application& app) override;
    void applicationDidBecomeActive(Application& app) override;
    void applicationDidEnterBackground(Application& app) override;
    void applicationWillEnterForeground(Application& app) override;
    void applicationWillTerminate(Application& app) override;
    void applicationDidReceiveMemoryWarning(Application& app) override;
    void didReceiveLocalNotification(Application& app, const LocalNotification& notification) override;
    void didRegisterForRemoteNotifications(Application& app, const std::vector<std::uint8_t>& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(Application& app, const std::string& error) override;
    void didReceiveRemoteNotification(Application& app, const Value& userInfo) override;
    bool handleOpenURL(Application& app, const std::string& url) override;

    // ---- ActionManagerDelegate
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    // ---- Own operations
    // Schedules again, with the application, the local notifications kept from the last run that
    // are still to come, as the system holds them across runs. Before the launch.
    void restoreLocalNotifications();
    void registerForPushNotification();
    void registerDeviceToken(const std::string& token);
    void launchSocialPopup(const Value& userInfo);
    void initGameViewController();
    void initiateLocalNotifications();
    void initiateFirstLaunchLocalNotifications();
    // Schedules through the kept list of the home (the other owners schedule here too).
    void addLocalNotify(const std::string& alertText, double fireDate, const std::string& key);
    LocalNotificationStore& localNotifications() { return *m_localNotifications; }

    const std::string& deviceToken() const { return m_deviceToken; }
    const std::shared_ptr<IAppMainController>& mainController() const { return m_mainController; }
    // The token's text as the device describes its bytes: "<" eight hex digits per group ">".
    static std::string deviceTokenDescription(const std::vector<std::uint8_t>& token);
    // The keys of the user defaults, for the launch trace (their values may be private).
    static std::string describeDefaultsKeys(const UserDefaults& defaults);

private:
    void trackLaunchFromNotification(const std::string& prefix, const Value& userInfo);
    void setGameResignedActive(bool on);
    bool isGameResignedActive() const;

    Parts m_parts;
    std::shared_ptr<IAppMainController> m_mainController;
    std::unique_ptr<LocalNotificationStore> m_localNotifications;
    std::string m_deviceToken;
    // The token last handed to the server, sent or on its way: the device hands the same token
    // over at each registration (at launch and again as the garden is ready), and the server
    // needs it once. A failed send clears it, so the next hand-over tries again.
    std::string m_sentToken;
    bool m_gameResignedActive = false; // kept here too when no game model exists yet
};

} // namespace tessaly
