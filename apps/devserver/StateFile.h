#pragma once

#include "foundation/FileLock.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tessaly::devserver {

// The server's state kept in one JSON file (--state FILE): read at start, rewritten atomically
// whenever it changed, so a server killed at any moment restarts with every change it answered.
// One server per file: each rewrites the whole file from its own memory, so a second one would
// undo the first one's changes.
class StateFile {
public:
    // A player's state is some kilobytes; a file past this (a sparse file, a device behind a
    // link) is refused at start rather than read.
    static constexpr std::uint64_t kFileLimit = std::uint64_t { 64 } << 20;

    explicit StateFile(std::filesystem::path path = {});

    bool isEnabled() const { return !m_path.empty(); }
    const std::filesystem::path& path() const { return m_path; }
    // "FILE.lock" beside the file: its lock says which server uses the file.
    std::filesystem::path lockPath() const;

    // Takes the file for this server (the lock beside it, held until this object goes) and removes
    // what writes interrupted by a kill left beside it. A failure names the server that has it.
    Status claim();
    // Lets the file go (the server stopped).
    void release() { m_lock = FileLock(); }

    // None when there is no file yet; a failure when it cannot be read (no regular file, a
    // symbolic link, larger than kFileLimit) or parsed.
    Result<std::optional<Value>> read() const;
    // Takes the state and writes it when it differs from the last written; one writer at a time,
    // so an older state never replaces a newer one.
    Status write(const std::function<Value()>& snapshot);

private:
    std::filesystem::path m_path;
    FileLock m_lock;
    std::mutex m_mutex;
    std::string m_lastWritten;
};

} // namespace tessaly::devserver
