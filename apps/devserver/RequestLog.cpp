#include "RequestLog.h"

#include <cerrno>
#include <cstring>

namespace tessaly::devserver {

RequestLog::RequestLog(std::size_t capacity)
    : m_capacity(capacity == 0 ? 1 : capacity)
{
}

RequestLog::~RequestLog()
{
    if (m_file)
        std::fclose(m_file);
}

Status RequestLog::openFile(const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file)
        return Status::failure("cannot open the request log " + path.string() + ": " + std::strerror(errno));
    std::lock_guard lock(m_mutex);
    if (m_file)
        std::fclose(m_file);
    m_file = file;
    return {};
}

std::uint64_t RequestLog::append(Entry entry)
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t seq = m_nextSeq++;
    // "seq" first, so a line reads in order.
    Entry numbered;
    numbered["seq"] = seq;
    for (auto& [key, value] : entry.items())
        numbered[key] = std::move(value);
    if (m_file) {
        // Replacement of invalid UTF-8 keeps a hostile request from breaking the log.
        const std::string line = numbered.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        std::fwrite(line.data(), 1, line.size(), m_file);
        std::fflush(m_file);
    }
    m_entries.push_back(std::move(numbered));
    while (m_entries.size() > m_capacity)
        m_entries.pop_front();
    return seq;
}

std::string RequestLog::linesAfter(std::uint64_t afterSeq) const
{
    std::lock_guard lock(m_mutex);
    std::string lines;
    for (const Entry& entry : m_entries) {
        if (entry["seq"].get<std::uint64_t>() > afterSeq)
            lines += entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    }
    return lines;
}

std::vector<RequestLog::Entry> RequestLog::entries() const
{
    std::lock_guard lock(m_mutex);
    return { m_entries.begin(), m_entries.end() };
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace tessaly::devserver
