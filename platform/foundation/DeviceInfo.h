#pragma once

#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The screen the program lays itself out for, chosen at start.
enum class ScreenKind {
    Pad, // 1024 x 768 points at scale 1
    Phone, // 480 x 320 points at scale 1
    RetinaPhone, // 480 x 320 points at scale 2
};

// Facts about the device and process that the game reports or branches on.
class DeviceInfo {
public:
    // What can be fixed at start; anything left unset comes from the system.
    struct Options {
        ScreenKind screen = ScreenKind::Pad;
        std::optional<std::string> model; // default "iPad" or "iPhone" by screen
        std::optional<std::string> systemName; // default uname sysname
        std::optional<std::string> systemVersion; // default the numeric part of uname release
        std::optional<std::string> machine; // default uname machine
        std::optional<std::string> deviceName; // default the host name
        std::optional<std::string> localeIdentifier; // default from LC_ALL / LC_MESSAGES / LANG
        // Where the installation identifier is kept; default a file in the current application home.
        std::optional<std::filesystem::path> identifierFile;
    };

    DeviceInfo();
    explicit DeviceInfo(Options options);

    ScreenKind screenKind() const { return m_screen; }
    bool isPad() const { return m_screen == ScreenKind::Pad; }
    double screenScale() const { return m_screen == ScreenKind::RetinaPhone ? 2.0 : 1.0; }
    int screenWidthPoints() const { return isPad() ? 1024 : 480; }
    int screenHeightPoints() const { return isPad() ? 768 : 320; }

    const std::string& model() const { return m_model; }
    const std::string& systemName() const { return m_systemName; }
    const std::string& systemVersion() const { return m_systemVersion; }
    const std::string& machine() const { return m_machine; }
    const std::string& deviceName() const { return m_deviceName; }
    const std::string& localeIdentifier() const { return m_localeIdentifier; }

    // 32 lower-case hex digits of random bits, made on first use and kept in a file, so the
    // same across restarts of one installation.
    std::string uniqueIdentifier() const;

    // Resident set size of this process in bytes (from /proc/self/statm); 0 when unreadable.
    static std::uint64_t residentMemory();
    // This process's private anonymous memory in bytes (smaps_rollup "Anonymous"): its heap,
    // stacks and mappings of its own, none of the files it maps; 0 when unreadable.
    static std::uint64_t anonymousMemory();
    // Installed memory in bytes; 0 when unknown.
    static std::uint64_t physicalMemory();

    // "pad"/"ipad", "phone"/"iphone", "retina"/"iphone-retina" (any case).
    static std::optional<ScreenKind> parseScreenKind(std::string_view text);
    // "zh_CN.UTF-8" gives "zh_CN"; "C", "POSIX" or nothing give "en_US".
    static std::string localeFromEnvironment(const std::function<const char*(const char*)>& getenv);

    static std::shared_ptr<DeviceInfo> current(); // a default Pad device until one is installed
    static std::shared_ptr<DeviceInfo> install(std::shared_ptr<DeviceInfo> device);

    // The identifier file's name inside the application home.
    static constexpr std::string_view kIdentifierFileName = "installation-id";
    static constexpr std::uint64_t kIdentifierFileLimit = 4096;

private:
    ScreenKind m_screen;
    std::string m_model;
    std::string m_systemName;
    std::string m_systemVersion;
    std::string m_machine;
    std::string m_deviceName;
    std::string m_localeIdentifier;
    std::optional<std::filesystem::path> m_identifierFile;
    mutable std::mutex m_mutex;
    mutable std::filesystem::path m_identifierSource; // the file the cached identifier came from
    mutable std::string m_identifier;
};

} // namespace tessaly
