#include "foundation/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tessaly {

namespace {

// The pid a holder wrote; 0 when the file holds none.
pid_t writtenPid(int fd)
{
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 && end != text ? static_cast<pid_t>(pid) : 0;
}

} // namespace

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(other.m_fd)
    , m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

Result<FileLock> FileLock::acquire(const std::filesystem::path& path, std::optional<pid_t>* heldBy)
{
    // Never follows a link (the lock is on the file named, not somewhere it points) and never
    // waits on a FIFO planted in its place.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return Result<FileLock>::failure("cannot open " + path.string() + ": " + std::strerror(errno));
    // A hard link is the file it links to under another name: writing the pid would truncate
    // that file. Only a plain file of its own name is taken, checked on what was opened.
    struct stat opened { };
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1) {
        ::close(fd);
        return Result<FileLock>::failure("cannot lock " + path.string()
            + ": it is not a file of its own (a link to another file, or not a plain file)");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const pid_t holder = error == EWOULDBLOCK ? writtenPid(fd) : 0;
        ::close(fd);
        if (error != EWOULDBLOCK)
            return Result<FileLock>::failure("cannot lock " + path.string() + ": " + std::strerror(error));
        if (heldBy)
            *heldBy = holder;
        return Result<FileLock>::failure(path.string() + " is held by "
            + (holder > 0 ? "process " + std::to_string(holder) : std::string("another process")));
    }
    // The pid names the holder to whoever is refused; a killed holder's stays until the next one
    // writes its own, and it means nothing since the kernel let go of the lock.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Without it the lock holds all the same; a refusal then says "another process".
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    FileLock lock;
    lock.m_fd = fd;
    lock.m_path = path;
    return lock;
}

} // namespace tessaly
