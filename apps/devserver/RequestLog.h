#pragma once

#include "foundation/Result.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::devserver {

// Every request the server received, one JSON object each, numbered from 1 in arrival order.
// Kept in memory for the control endpoint as JSON lines, within a number of entries and of bytes
// (the oldest go first, the newest always stays), and, when a file is given, appended to it,
// flushed line by line. Device identifiers and signatures in the query and form are masked
// before an entry is kept or written.
class RequestLog {
public:
    using Entry = nlohmann::ordered_json;

    static constexpr std::size_t kDefaultCapacity = 100'000;
    static constexpr std::size_t kDefaultMaxBytes = std::size_t { 64 } << 20;
    // Parameters whose values never reach the log, as the client's own trace keeps them.
    static constexpr std::array<std::string_view, 3> kMaskedParameters = { "device_id", "mb_sig_user", "mb_sig_nonce" };
    static constexpr std::string_view kMask = "***";
    // The members of an entry that hold parameters by name.
    static constexpr std::array<std::string_view, 2> kParameterMembers = { "query", "form" };

    explicit RequestLog(std::size_t capacity = kDefaultCapacity, std::size_t maxBytes = kDefaultMaxBytes);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    Status openFile(const std::filesystem::path& path);

    // Sets "seq" on the entry and answers it.
    std::uint64_t append(Entry entry);
    // JSON lines of the entries numbered above `afterSeq`.
    std::string linesAfter(std::uint64_t afterSeq) const;
    std::vector<Entry> entries() const;
    // Forgets every entry and gives their memory back.
    void clear();
    // The bytes the kept lines take.
    std::size_t bytes() const;

private:
    struct Line {
        std::uint64_t seq;
        std::string text; // with its "\n"
    };

    static void mask(Entry& entry);

    mutable std::mutex m_mutex;
    std::size_t m_capacity;
    std::size_t m_maxBytes;
    std::deque<Line> m_lines;
    std::size_t m_bytes = 0;
    std::uint64_t m_nextSeq = 1;
    std::FILE* m_file = nullptr;
};

} // namespace tessaly::devserver
