#pragma once

#include "foundation/Result.h"
#include "foundation/Value.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tessaly::devserver {

// The server's state kept in one JSON file (--state FILE): read at start, rewritten atomically
// whenever it changed, so a server killed at any moment restarts with every change it answered.
class StateFile {
public:
    explicit StateFile(std::filesystem::path path = {});

    bool isEnabled() const { return !m_path.empty(); }
    const std::filesystem::path& path() const { return m_path; }

    // None when there is no file yet; a failure when it cannot be read or parsed.
    Result<std::optional<Value>> read() const;
    // Takes the state and writes it when it differs from the last written; one writer at a time,
    // so an older state never replaces a newer one.
    Status write(const std::function<Value()>& snapshot);

private:
    std::filesystem::path m_path;
    std::mutex m_mutex;
    std::string m_lastWritten;
};

} // namespace tessaly::devserver
