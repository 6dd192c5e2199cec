#pragma once

#include "foundation/Result.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::devserver {

// Every request the server received, one JSON object each, numbered from 1 in arrival order.
// Kept in memory for the control endpoint (the oldest entries go beyond the capacity) and, when
// a file is given, appended to it as JSON lines, flushed line by line.
class RequestLog {
public:
    using Entry = nlohmann::ordered_json;

    explicit RequestLog(std::size_t capacity = 100'000);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    Status openFile(const std::filesystem::path& path);

    // Sets "seq" on the entry and answers it.
    std::uint64_t append(Entry entry);
    // JSON lines of the entries numbered above `afterSeq`.
    std::string linesAfter(std::uint64_t afterSeq) const;
    std::vector<Entry> entries() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::size_t m_capacity;
    std::deque<Entry> m_entries;
    std::uint64_t m_nextSeq = 1;
    std::FILE* m_file = nullptr;
};

} // namespace tessaly::devserver
