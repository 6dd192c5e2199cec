#include "PrivateDefaults.h"

#include "ApplicationHome.h"
#include "ConsoleLog.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

// Sets the mode of a folder or a regular file through a descriptor opened without following a
// symbolic link, so that a link never carries the change out of the home.
bool setModeOf(const fs::path& path, mode_t mode, bool folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    struct stat info { };
    const bool changed = ::fstat(fd, &info) == 0 && (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode))
        && ::fchmod(fd, mode) == 0;
    ::close(fd);
    return changed;
}

// The secret's folder as a real folder of the owner's alone. An entry of its name that is no real
// folder (a symbolic link above all, which would carry the secret and the mode change out of the
// home) is removed, never followed, and the folder made in its place.
Status ownerOnlyFolder(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (fs::exists(status) && !fs::is_directory(status)) {
        ConsoleLog::warning(folder.string() + " is not a folder; it is replaced by one");
        if (!fs::remove(folder, ec))
            return Status::failure("cannot remove " + folder.string() + ": " + ec.message());
    }
    fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::failure("cannot create " + folder.string());
    if (!setModeOf(folder, 0700, true))
        return Status::failure(folder.string() + " is not a folder of its own");
    return {};
}

} // namespace

PrivateDefaults::PrivateDefaults(std::function<fs::path()> file)
    : m_file(std::move(file))
{
}

UserDefaults& PrivateDefaults::store()
{
    ApplicationHome::current();
    if (!m_store || m_generation != ApplicationHome::generation()) {
        const fs::path file = m_file();
        if (Status folder = ownerOnlyFolder(file.parent_path()); folder) {
            m_store = std::make_shared<UserDefaults>(file);
        } else {
            // Kept in memory only: a secret is not written where it could leave the home.
            ConsoleLog::error("the private defaults are not saved: " + folder.error());
            m_store = std::make_shared<UserDefaults>(fs::path());
        }
        m_store->setOwnerOnly(true);
        m_generation = ApplicationHome::generation();
    }
    return *m_store;
}

Status PrivateDefaults::save()
{
    UserDefaults& defaults = store();
    Status saved = defaults.synchronize();
    // A file written before it was written for its owner alone.
    if (!defaults.file().empty())
        setModeOf(defaults.file(), 0600, false);
    return saved;
}

} // namespace tessaly
