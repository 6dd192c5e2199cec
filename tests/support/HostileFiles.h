#pragma once

// What a hostile user of the machine plants where the program reads a file of its home, its
// bundle cache or its state: the cases every bounded reader must refuse at once, without waiting
// on the file and without allocating for its size.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tessaly::test {

enum class HostileFileKind {
    Fifo, // waits for a writer that never comes
    LinkToDevZero, // endless
    Sparse20GB, // 20 GB that take no room on the disk
    OneByteOverTheLimit,
    LinkToAGoodFile, // what it points at is fine, the link is not
};

struct HostileFileCase {
    const char* label;
    HostileFileKind kind;
};

inline std::vector<HostileFileCase> hostileFileCases()
{
    return {
        { "a FIFO", HostileFileKind::Fifo },
        { "a link to /dev/zero", HostileFileKind::LinkToDevZero },
        { "a 20 GB sparse file", HostileFileKind::Sparse20GB },
        { "one byte over the limit", HostileFileKind::OneByteOverTheLimit },
        { "a link to a good file", HostileFileKind::LinkToAGoodFile },
    };
}

// Puts the case at `path` (replacing what is there). `goodContents` is what a good file of the
// reader holds (the link's target); `limit` the reader's own limit.
inline bool plantHostileFile(
    const std::filesystem::path& path, HostileFileKind kind, std::uint64_t limit, const std::string& goodContents = "")
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove(path, ec);
    fs::create_directories(path.parent_path(), ec);
    const auto sparse = [&](std::uint64_t size) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool sized = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
        if (fd >= 0)
            ::close(fd);
        return sized;
    };
    switch (kind) {
    case HostileFileKind::Fifo: return ::mkfifo(path.c_str(), 0600) == 0;
    case HostileFileKind::LinkToDevZero: return ::symlink("/dev/zero", path.c_str()) == 0;
    case HostileFileKind::Sparse20GB: return sparse(std::uint64_t { 20 } << 30);
    case HostileFileKind::OneByteOverTheLimit: return sparse(limit + 1);
    case HostileFileKind::LinkToAGoodFile: {
        const fs::path target = path.string() + ".target";
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool written = fd >= 0
            && ::write(fd, goodContents.data(), goodContents.size()) == static_cast<ssize_t>(goodContents.size());
        if (fd >= 0)
            ::close(fd);
        return written && ::symlink(target.c_str(), path.c_str()) == 0;
    }
    }
    return false;
}

} // namespace tessaly::test
