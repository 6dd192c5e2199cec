#pragma once

#include "foundation/Result.h"
#include "window/LocalNotification.h"

#include <filesystem>
#include <vector>

namespace tessaly {

class Application;

// The local notifications the program has scheduled, kept in the application home as the system
// keeps them across launches: each change of the schedule is written to a property list, and a
// new process schedules again those still in the future. Tests list the file's content.
class LocalNotificationStore {
public:
    static constexpr const char* kFileName = "LocalNotifications.plist";

    explicit LocalNotificationStore(Application& application);
    // The home's file; set a folder to keep it elsewhere.
    void setFolder(std::filesystem::path folder) { m_folder = std::move(folder); }
    std::filesystem::path file() const;

    void scheduleLocalNotification(const LocalNotification& notification);
    void cancelAllLocalNotifications();
    // Schedules again, with the application, the kept notifications that are still to come.
    void restore();

    // What the file holds.
    Result<std::vector<LocalNotification>> list() const;

    static Value toValue(const LocalNotification& notification);
    static LocalNotification fromValue(const Value& value);

private:
    void save();
    Application& m_application;
    std::filesystem::path m_folder;
};

} // namespace tessaly
