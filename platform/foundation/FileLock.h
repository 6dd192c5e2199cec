#pragma once

#include "foundation/Result.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace tessaly {

// An exclusive lock on a file (flock), held while the object lives: one process at a time keeps
// a folder or a file as its own. The kernel lets go of it when its holder ends however it ends,
// so a killed holder never blocks the next start; the pid written into the file only names the
// holder in a refusal.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on `path` (created 0644 when absent) without waiting. A failure when another
    // open of it holds it (this process's too): `heldBy` then gets the holder's pid (0 when the
    // file does not name one); or when it cannot be opened: `heldBy` stays none.
    static Result<FileLock> acquire(const std::filesystem::path& path, std::optional<pid_t>* heldBy = nullptr);

    bool isHeld() const { return m_fd >= 0; }
    const std::filesystem::path& path() const { return m_path; }

private:
    int m_fd = -1;
    std::filesystem::path m_path;
};

} // namespace tessaly
