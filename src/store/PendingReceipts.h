#pragma once

#include "foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaly {

// The paid receipts the server has not yet confirmed, oldest first, kept in the application home
// so that neither a failed credit nor a dead process loses a purchase. An entry is known by its
// receipt: two receipts paid under one transaction identifier are two entries. Every change
// rewrites the file atomically, readable by its owner alone; an entry goes only when the server has
// credited it. Main thread only.
class PendingReceipts {
public:
    static constexpr const char* kFileName = "pending_receipts.plist";
    // Thousands of receipts; a file larger is no list of ours and is set aside unread.
    static constexpr std::uint64_t kFileLimit = std::uint64_t { 16 } << 20;

    struct Entry {
        std::string transactionIdentifier;
        std::string productIdentifier;
        std::string receipt; // as the credit command carries it
        // The server refused it with an error record: it waits for the next start.
        bool waitsForNextStart = false;
    };

    // Reads the file of the current application home (entries that wait are free again: a new
    // process is the next start). A broken file is kept aside, never overwritten.
    PendingReceipts();
    explicit PendingReceipts(std::filesystem::path file);

    const std::vector<Entry>& entries() const { return m_entries; }
    bool contains(const std::string& receipt) const;
    // The oldest entry that may go out now; null when none.
    const Entry* next() const;

    // Adds an entry (or keeps the one of the same receipt) and writes the file; a success means
    // the receipt is in the file.
    Status add(Entry entry);
    Status remove(const std::string& receipt);
    // The receipt waits for the next start, behind the others: a receipt refused at every start
    // does not stand before the rest for ever.
    Status holdUntilNextStart(const std::string& receipt);

    const std::filesystem::path& file() const { return m_file; }

private:
    void load();
    Status save() const;

    std::filesystem::path m_file;
    std::vector<Entry> m_entries;
};

} // namespace tessaly
