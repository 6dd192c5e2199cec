#include "ApplicationHome.h"

#include "ConsoleLog.h"
#include "FileUtils.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

struct HomeState {
    std::mutex mutex;
    std::shared_ptr<ApplicationHome> current;
    std::atomic<std::uint64_t> generation { 0 };
};

HomeState& homeState()
{
    static HomeState s;
    return s;
}

fs::path userHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return fs::temp_directory_path();
}

} // namespace

ApplicationHome::ApplicationHome(fs::path root)
    : m_root(std::move(root))
{
}

Status ApplicationHome::prepare() const
{
    for (const fs::path& folder : { m_root, cachesFolder(), documentsFolder() }) {
        if (auto made = createFolder(folder); !made)
            return made;
    }
    return {};
}

fs::path ApplicationHome::defaultRoot()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return fs::path(data) / "tessaly";
    return userHomeFolder() / ".local" / "share" / "tessaly";
}

std::shared_ptr<ApplicationHome> ApplicationHome::current()
{
    auto& s = homeState();
    std::lock_guard lock(s.mutex);
    if (!s.current) {
        s.current = std::make_shared<ApplicationHome>(defaultRoot());
        if (auto made = s.current->prepare(); !made)
            ConsoleLog::error("Cannot prepare the application home: " + made.error());
        ++s.generation;
    }
    return s.current;
}

std::shared_ptr<ApplicationHome> ApplicationHome::install(std::shared_ptr<ApplicationHome> home)
{
    if (home) {
        if (auto made = home->prepare(); !made)
            ConsoleLog::error("Cannot prepare the application home: " + made.error());
    }
    auto& s = homeState();
    std::lock_guard lock(s.mutex);
    std::shared_ptr<ApplicationHome> previous = std::move(s.current);
    s.current = std::move(home);
    ++s.generation;
    return previous;
}

std::uint64_t ApplicationHome::generation()
{
    return homeState().generation.load();
}

} // namespace tessaly
