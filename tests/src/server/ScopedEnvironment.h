#pragma once

// Header-only helpers shared by the server and app tests: a bundle with a chosen Info.plist and
// settings, and a device with a fixed identifier.

#include "foundation/Bundle.h"
#include "foundation/DeviceInfo.h"
#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace tessaly::test {

inline std::filesystem::path uniqueTempFolder(const std::string& stem)
{
    static std::atomic<int> counter { 0 };
    auto folder = std::filesystem::temp_directory_path()
        / (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder);
    return folder;
}

// Installs a bundle whose Info.plist (and, when given, Settings.plist) hold the given
// dictionaries, for the life of the object.
class ScopedBundle {
public:
    explicit ScopedBundle(const Value& info, const Value& settings = Value())
        : m_folder(uniqueTempFolder("tessaly-bundle"))
    {
        EXPECT_TRUE(PropertyList::writeFile(m_folder / "Info.plist", info, PropertyList::Format::Xml).ok());
        if (settings.isDictionary()) {
            EXPECT_TRUE(PropertyList::writeFile(m_folder / "Settings.plist", settings, PropertyList::Format::Xml).ok());
        }
        m_previous = Bundle::install(std::make_shared<Bundle>(m_folder));
    }
    ~ScopedBundle()
    {
        Bundle::install(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    ScopedBundle(const ScopedBundle&) = delete;
    ScopedBundle& operator=(const ScopedBundle&) = delete;

private:
    std::filesystem::path m_folder;
    std::shared_ptr<Bundle> m_previous;
};

// Installs a device whose installation identifier is `identifier` (32 hex digits).
class ScopedDevice {
public:
    explicit ScopedDevice(const std::string& identifier = "0123456789abcdef0123456789abcdef")
        : m_folder(uniqueTempFolder("tessaly-device"))
    {
        EXPECT_TRUE(writeFileAtomically(m_folder / "installation-id", identifier + "\n").ok());
        DeviceInfo::Options options;
        options.machine = "iPad2,1";
        options.systemVersion = "5.1";
        options.identifierFile = m_folder / "installation-id";
        m_previous = DeviceInfo::install(std::make_shared<DeviceInfo>(options));
    }
    ~ScopedDevice()
    {
        DeviceInfo::install(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;

private:
    std::filesystem::path m_folder;
    std::shared_ptr<DeviceInfo> m_previous;
};

} // namespace tessaly::test
