/*
 * Mirrors the application's scheduled local notifications in an XML property list and reads them
 * back in a later process. A change goes to the application first, and save() then rewrites the
 * whole file from the application's schedule, which is the authority while the process runs.
 * restore() therefore has to come before the first schedule or cancel, whose save() would
 * otherwise replace the kept entries with whatever is scheduled by then.
 */
#include "services/LocalNotificationStore.h"

#include "foundation/ApplicationHome.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "window/Application.h"

namespace tessaly {

LocalNotificationStore::LocalNotificationStore(Application& application)
    : m_application(application)
{
}

std::filesystem::path LocalNotificationStore::file() const
{
    std::filesystem::path folder = m_folder.empty() ? ApplicationHome::current()->root() : m_folder;
    return folder / kFileName;
}

Value LocalNotificationStore::toValue(const LocalNotification& n)
{
    Value value = Value::dictionary({ { "fireDate", Value::date(n.fireDate) }, { "timeZone", n.timeZone },
        { "alertBody", n.alertBody }, { "alertAction", n.alertAction }, { "soundName", n.soundName },
        { "applicationIconBadgeNumber", n.applicationIconBadgeNumber } });
    // A userInfo that a property list cannot hold is left out on its own, so that it does not
    // spoil the write of the whole list.
    if (n.userInfo.isDictionary() && PropertyList::check(n.userInfo).ok())
        value.set("userInfo", n.userInfo);
    return value;
}

LocalNotification LocalNotificationStore::fromValue(const Value& value)
{
    LocalNotification n;
    n.fireDate = value["fireDate"].asDate();
    n.timeZone = value["timeZone"].asString();
    n.alertBody = value["alertBody"].asString();
    n.alertAction = value["alertAction"].asString();
    n.soundName = value["soundName"].asString();
    n.applicationIconBadgeNumber = static_cast<int>(value["applicationIconBadgeNumber"].asInt());
    if (const Value* info = value.find("userInfo"))
        n.userInfo = *info;
    return n;
}

void LocalNotificationStore::save()
{
    Value items = Value::array();
    for (const LocalNotification& n : m_application.scheduledLocalNotifications())
        items.append(toValue(n));
    if (Status written = PropertyList::writeFile(file(), items, PropertyList::Format::Xml); !written)
        ConsoleLog::warning("Could not keep the local notifications: " + written.error());
}

void LocalNotificationStore::scheduleLocalNotification(const LocalNotification& notification)
{
    m_application.scheduleLocalNotification(notification);
    save();
}

void LocalNotificationStore::cancelAllLocalNotifications()
{
    m_application.cancelAllLocalNotifications();
    save();
}

void LocalNotificationStore::restore()
{
    auto kept = list();
    if (!kept.ok())
        return;
    double now = RunLoop::main().now();
    // Goes to the application directly: scheduleLocalNotification would rewrite the file with a
    // partial list after each one. With now at 100 a fireDate of 100 is dropped, and the closing
    // save() takes it out of the file.
    for (const LocalNotification& n : *kept)
        if (n.fireDate > now)
            m_application.scheduleLocalNotification(n);
    save();
}

Result<std::vector<LocalNotification>> LocalNotificationStore::list() const
{
    // No file means an empty list. An unreadable one is a failure, on which restore() returns
    // without touching the file.
    if (!fileExists(file()))
        return std::vector<LocalNotification> {};
    auto value = PropertyList::fromFile(file());
    if (!value.ok())
        return Result<std::vector<LocalNotification>>::failure(value.error());
    std::vector<LocalNotification> result;
    for (const Value& item : value->items())
        if (item.isDictionary())
            result.push_back(fromValue(item));
    return result;
}

} // namespace tessaly
