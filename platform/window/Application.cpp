/*
 * Keeps the program's life cycle as a small state machine, and holds the queue of local
 * notifications and the rules for opening addresses. A state change tells the delegate first and
 * then posts to observers. Launching has to come first, because the other state steps do nothing
 * while the program is not running. Notification timers on the main run loop come back through
 * fire, where the current state decides between the delegate and the presented list.
 */
#include "window/Application.h"

#include "foundation/ConsoleLog.h"
#include "foundation/Md5.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "ui/Image.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <algorithm>

namespace tessaly {

namespace {

// Compared with a lower-cased scheme, so entries must be lower case and without the colon. The
// same holds for a list set from outside.
const std::vector<std::string> kDefaultSchemes = { "http", "https", "mailto", "sms", "tel", "itms", "itms-apps" };

} // namespace

Application::Application()
    : m_allowedSchemes(kDefaultSchemes)
{
}

Application& Application::shared()
{
    static Application app;
    return app;
}

void Application::post(const char* name)
{
    NotificationCenter::defaultCenter().post(name, this);
}

bool Application::launch(const Value& options)
{
    if (m_launched)
        return false;
    // Stays set after terminate, so only reset allows another launch.
    m_launched = true;
    m_state = ApplicationState::Inactive;
    // No delegate counts as success. A false answer is only passed back: the program still becomes
    // active.
    bool ok = m_delegate ? m_delegate->applicationDidFinishLaunching(*this, options) : true;
    post(DidFinishLaunchingNotification);
    becomeActive();
    return ok;
}

void Application::resignActive()
{
    if (m_state != ApplicationState::Active)
        return;
    // Set before anyone is told, so a nested call to this method returns at the check above.
    m_state = ApplicationState::Inactive;
    // Fingers in flight do not survive an interruption.
    if (Window* window = Window::keyWindow())
        window->cancelAllTouches();
    if (m_delegate)
        m_delegate->applicationWillResignActive(*this);
    post(WillResignActiveNotification);
}

void Application::becomeActive()
{
    if (m_state != ApplicationState::Inactive)
        return;
    m_state = ApplicationState::Active;
    if (m_delegate)
        m_delegate->applicationDidBecomeActive(*this);
    post(DidBecomeActiveNotification);
}

void Application::enterBackground()
{
    resignActive();
    // Still not inactive means the program is not running or is already in the background.
    if (m_state != ApplicationState::Inactive)
        return;
    m_state = ApplicationState::Background;
    if (m_delegate)
        m_delegate->applicationDidEnterBackground(*this);
    post(DidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    if (m_state != ApplicationState::Background)
        return;
    m_state = ApplicationState::Inactive;
    if (m_delegate)
        m_delegate->applicationWillEnterForeground(*this);
    post(WillEnterForegroundNotification);
    becomeActive();
}

void Application::receiveMemoryWarning()
{
    if (m_delegate)
        m_delegate->applicationDidReceiveMemoryWarning(*this);
    post(DidReceiveMemoryWarningNotification);
    Image::purgeCache();
    ViewController::broadcastMemoryWarning();
}

void Application::terminate()
{
    if (m_state == ApplicationState::NotRunning)
        return;
    if (m_delegate)
        m_delegate->applicationWillTerminate(*this);
    post(WillTerminateNotification);
    // Changed only after the delegate and observers have run, so they still see the old state.
    // Saving comes last to include defaults they write on the way out.
    m_state = ApplicationState::NotRunning;
    // As the system does for a program that ends: what the defaults hold reaches their file.
    UserDefaults::standardUserDefaults()->synchronize();
}

void Application::scheduleLocalNotification(const LocalNotification& notification)
{
    // Ids are not reused, even after reset, so a late timer cannot match a newer notification.
    std::uint64_t id = m_nextId++;
    RunLoop& loop = RunLoop::main();
    // A date already past gives no delay: fireDate 10 at time 25 yields 0, not -15.
    double delay = std::max(0.0, notification.fireDate - loop.now());
    // Captures the id and not a position, since positions shift as other entries fire.
    auto timer = loop.performAfterDelay(delay, [this, id] { fire(id); });
    m_scheduledList.push_back(notification);
    m_scheduled.push_back({ id, timer });
}

void Application::presentLocalNotificationNow(const LocalNotification& notification)
{
    LocalNotification now = notification;
    now.fireDate = RunLoop::main().now();
    scheduleLocalNotification(now);
    // The entry just scheduled is the last one; firing it here also stops its timer.
    fire(m_scheduled.back().id);
}

void Application::fire(std::uint64_t id)
{
    auto it = std::find_if(m_scheduled.begin(), m_scheduled.end(), [id](const Scheduled& s) { return s.id == id; });
    // Already fired or cancelled.
    if (it == m_scheduled.end())
        return;
    auto index = static_cast<std::size_t>(it - m_scheduled.begin());
    it->timer->invalidate();
    // Copied out and removed from both lists before the delegate runs, so the delegate may
    // schedule or cancel without disturbing this call.
    LocalNotification n = m_scheduledList[index];
    m_scheduled.erase(it);
    m_scheduledList.erase(m_scheduledList.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_state == ApplicationState::Active) {
        if (m_delegate)
            m_delegate->didReceiveLocalNotification(*this, n);
        return;
    }
    // Zero leaves the badge alone: after a 3, a notification with 0 keeps 3.
    if (n.applicationIconBadgeNumber > 0)
        m_badge = n.applicationIconBadgeNumber;
    m_presented.push_back(std::move(n));
}

void Application::cancelAllLocalNotifications()
{
    for (auto& s : m_scheduled)
        s.timer->invalidate();
    m_scheduled.clear();
    m_scheduledList.clear();
}

std::vector<std::uint8_t> Application::standInDeviceToken() const
{
    // Two MD5 digests of 32 hex digits make 64 digits, read in pairs into 32 bytes: "a7" becomes
    // 167. The same identifier gives the same token.
    std::string hex = md5Hex(m_deviceId) + md5Hex(m_deviceId + "#token");
    std::vector<std::uint8_t> token;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        token.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return token;
}

void Application::registerForRemoteNotificationTypes(unsigned types)
{
    m_remoteTypes = types;
    // The delegate, the failure and the device identifier are read when this runs, so changes made
    // after registering still count.
    RunLoop::main().performAfterDelay(0, [this] {
        if (!m_delegate)
            return;
        if (m_remoteFailure)
            m_delegate->didFailToRegisterForRemoteNotifications(*this, *m_remoteFailure);
        else
            m_delegate->didRegisterForRemoteNotifications(*this, standInDeviceToken());
    });
}

void Application::receiveRemoteNotification(const Value& userInfo)
{
    if (m_delegate)
        m_delegate->didReceiveRemoteNotification(*this, userInfo);
}

bool Application::canOpenURL(std::string_view url) const
{
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string scheme = toLowerAscii(url.substr(0, colon));
    return std::find(m_allowedSchemes.begin(), m_allowedSchemes.end(), scheme) != m_allowedSchemes.end();
}

bool Application::openURL(std::string_view url)
{
    if (!canOpenURL(url))
        return false;
    // Without an opener, an address of any allowed scheme is just recorded. With one, it is
    // recorded only if the opener accepts it.
    if (m_urlOpener) {
        // The desktop opens web pages only: a store or phone address has nothing to go to here.
        const std::string scheme = toLowerAscii(url.substr(0, url.find(':')));
        if (scheme != "http" && scheme != "https") {
            ConsoleLog::info(
                "not opening " + escapeControlCharacters(url) + ": only http and https addresses open here");
            return false;
        }
        if (!m_urlOpener(std::string(url)))
            return false;
    }
    m_openedURLs.emplace_back(url);
    return true;
}

bool Application::handleOpenURL(const std::string& url)
{
    return m_delegate && m_delegate->handleOpenURL(*this, url);
}

void Application::reset()
{
    // Stops the timers before the rest is cleared. Nothing here tells the delegate or posts a
    // notification.
    cancelAllLocalNotifications();
    m_delegate.reset();
    m_state = ApplicationState::NotRunning;
    m_launched = false;
    m_presented.clear();
    m_remoteTypes = RemoteNone;
    m_remoteFailure.reset();
    m_deviceId = "tessaly-device";
    m_openedURLs.clear();
    m_allowedSchemes = kDefaultSchemes;
    m_urlOpener = nullptr;
    m_badge = 0;
    m_idleTimerDisabled = false;
}

} // namespace tessaly
