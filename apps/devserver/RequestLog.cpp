/*
 * Turns each request into one numbered line of JSON text, kept in a deque that append trims from
 * the front. That text is what the readers work from: linesAfter joins it and entries parses it
 * back into objects. The mutex guards the deque, the byte count, the numbering and the file, and
 * m_bytes must stay the sum of the kept lines' sizes.
 */
#include "RequestLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <malloc.h>

namespace tessaly::devserver {

RequestLog::RequestLog(std::size_t capacity, std::size_t maxBytes)
    : m_capacity(capacity == 0 ? 1 : capacity)
    , m_maxBytes(maxBytes)
{
}

RequestLog::~RequestLog()
{
    if (m_file)
        std::fclose(m_file);
}

Status RequestLog::openFile(const std::filesystem::path& path)
{
    // Opened before the lock is taken and before the old file is closed, so a failure leaves the
    // log writing where it did.
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (!file)
        return Status::failure("cannot open the request log " + path.string() + ": " + std::strerror(errno));
    std::lock_guard lock(m_mutex);
    if (m_file)
        std::fclose(m_file);
    m_file = file;
    return {};
}

void RequestLog::mask(Entry& entry)
{
    for (std::string_view member : kParameterMembers) {
        auto parameters = entry.find(member);
        // An entry without this member, or with something other than an object there, passes
        // unchanged.
        if (parameters == entry.end() || !parameters->is_object())
            continue;
        for (std::string_view name : kMaskedParameters) {
            auto value = parameters->find(name);
            if (value == parameters->end())
                continue;
            // A repeated name keeps its count of values, none of them readable.
            if (value->is_array())
                std::fill(value->begin(), value->end(), Entry(kMask));
            else
                *value = kMask;
        }
    }
}

std::uint64_t RequestLog::append(Entry entry)
{
    mask(entry);
    std::lock_guard lock(m_mutex);
    // Numbered under the same lock that stores and writes the line, so memory and file keep the
    // same order.
    const std::uint64_t seq = m_nextSeq++;
    // "seq" first, so a line reads in order.
    Entry numbered;
    numbered["seq"] = seq;
    for (auto& [key, value] : entry.items())
        numbered[key] = std::move(value);
    // Replacement of invalid UTF-8 keeps a hostile request from breaking the log.
    std::string line = numbered.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (m_file) {
        std::fwrite(line.data(), 1, line.size(), m_file);
        std::fflush(m_file);
    }
    m_bytes += line.size();
    m_lines.push_back({ seq, std::move(line) });
    // The size test above 1 keeps the newest line even when it alone is larger than m_maxBytes.
    while (m_lines.size() > 1 && (m_lines.size() > m_capacity || m_bytes > m_maxBytes)) {
        m_bytes -= m_lines.front().text.size();
        m_lines.pop_front();
    }
    return seq;
}

std::string RequestLog::linesAfter(std::uint64_t afterSeq) const
{
    std::lock_guard lock(m_mutex);
    std::string lines;
    for (const Line& line : m_lines) {
        if (line.seq > afterSeq)
            lines += line.text;
    }
    return lines;
}

std::vector<RequestLog::Entry> RequestLog::entries() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Entry> entries;
    entries.reserve(m_lines.size());
    for (const Line& line : m_lines)
        entries.push_back(Entry::parse(line.text, nullptr, false));
    return entries;
}

void RequestLog::clear()
{
    std::deque<Line> gone;
    {
        // The lock covers only the swap, so freeing many lines holds up no append. m_nextSeq goes
        // on, so a reader's last number still works with linesAfter.
        std::lock_guard lock(m_mutex);
        gone.swap(m_lines);
        m_bytes = 0;
    }
    gone.clear();
    // Large lines came from the heap's arenas; hand the freed pages back to the system.
    malloc_trim(0);
}

std::size_t RequestLog::bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

} // namespace tessaly::devserver
