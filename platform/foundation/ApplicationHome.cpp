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

// A folder of the home as a real folder. An entry of its name that is no real folder (a symbolic
// link above all, even one to a folder, which would carry everything written there out of the
// home) is removed, never followed, and the folder made in its place.
Status ownFolder(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (fs::exists(status) && !fs::is_directory(status)) {
        ConsoleLog::warning(folder.string() + (fs::is_symlink(status) ? " is a symbolic link" : " is not a folder")
            + "; it is replaced by a folder of the home's own");
        if (!fs::remove(folder, ec))
            return Status::failure("cannot remove " + folder.string() + ": " + ec.message());
    }
    return createFolder(folder);
}

} // namespace

ApplicationHome::ApplicationHome(fs::path root)
    : m_root(std::move(root))
{
}

Status ApplicationHome::prepare() const
{
    if (auto made = createFolder(m_root); !made)
        return made;
    // The caches take what the game writes most (the trace log, purchase information, the image
    // cache, the bundle): never through a link.
    if (auto made = ownFolder(cachesFolder()); !made)
        return made;
    return createFolder(documentsFolder());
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
