#include "StateFile.h"

#include "AmfJson.h"
#include "foundation/FileUtils.h"

#include <cstdio>

namespace tessaly::devserver {

StateFile::StateFile(std::filesystem::path path)
    : m_path(std::move(path))
{
}

std::filesystem::path StateFile::lockPath() const
{
    return m_path.string() + ".lock";
}

Status StateFile::claim()
{
    if (m_path.empty() || m_lock.isHeld())
        return {};
    std::optional<pid_t> holder;
    auto lock = FileLock::acquire(lockPath(), &holder);
    if (!lock && holder)
        return Status::failure(m_path.string() + " is in use by another server ("
            + (*holder > 0 ? "pid " + std::to_string(*holder) : std::string("its pid unknown"))
            + "); one server per state file");
    if (!lock)
        return Status::failure(lock.error());
    m_lock = std::move(lock).value();
    // The file is this server's alone from here: a temporary file beside it is a killed write's.
    if (const std::size_t removed = removeInterruptedWrites(m_path); removed > 0)
        std::fprintf(stderr, "tessaly-devserver: removed %zu unfinished write%s of %s\n", removed,
            removed == 1 ? "" : "s", m_path.filename().c_str());
    return {};
}

Result<std::optional<Value>> StateFile::read() const
{
    using Answer = Result<std::optional<Value>>;
    std::error_code ec;
    if (m_path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(m_path, ec)))
        return std::optional<Value>();
    auto text = readTextFile(m_path, kFileLimit);
    if (!text)
        return Answer::failure(text.error());
    const auto json = AmfJson::Json::parse(*text, nullptr, false);
    if (json.is_discarded())
        return Answer::failure(m_path.string() + " is not JSON");
    auto value = AmfJson::toValue(json);
    if (!value)
        return Answer::failure(m_path.string() + ": " + value.error());
    return std::optional<Value>(std::move(value).value());
}

Status StateFile::write(const std::function<Value()>& snapshot)
{
    if (m_path.empty())
        return {};
    std::lock_guard lock(m_mutex);
    auto json = AmfJson::fromValue(snapshot());
    if (!json)
        return Status::failure(json.error());
    std::string text = json->dump(1);
    if (text == m_lastWritten)
        return {};
    if (Status written = writeFileAtomically(m_path, text); !written)
        return written;
    m_lastWritten = std::move(text);
    return {};
}

} // namespace tessaly::devserver
