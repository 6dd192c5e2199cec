#pragma once

#include "foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

// The paid receipts the server has not yet confirmed, oldest first, kept in the application home
// so that neither a failed credit nor a dead process loses a purchase. An entry is known by its
// receipt: two receipts paid under one transaction identifier are two entries. Every change
// rewrites the file atomically, readable by its owner alone; an entry goes only when the server has
// credited it.
//
// The file holds one line per entry, each with its own checksum, so a damaged file (cut short, an
// entry of 20 MB, a line of noise) loses only the lines that cannot be read: the rest are read, the
// file as it was is kept aside whole (".broken") and the loss is reported. A file of the earlier
// form (a property list) is read once and written again in this one. Main thread only.
class PendingReceipts {
public:
    static constexpr const char* kFileName = "pending_receipts.plist";
    // A file larger is no list of ours and is set aside unread.
    static constexpr std::uint64_t kFileLimit = std::uint64_t { 64 } << 20;
    // A receipt is a few kilobytes: a longer line is noise.
    static constexpr std::size_t kEntryLimit = std::size_t { 1 } << 20;
    // The first line of the file.
    static constexpr const char* kHeader = "tessaly-pending-receipts 1";
    // How long a receipt the server refused waits before it goes again, by its count of refusals;
    // the last step repeats. Its own count only: other receipts go meanwhile.
    static constexpr double kRefusalBackoff[] = { 60, 300, 1800, 7200, 21600, 86400 };

    struct Entry {
        std::string transactionIdentifier;
        std::string productIdentifier;
        std::string receipt; // as the credit command carries it
        // How often the server refused it, and when (wall time, seconds since 1970) it may go again.
        int refusals = 0;
        double retryAt = 0;
    };

    // What a load could not read.
    struct Damage {
        std::size_t unreadableLines = 0;
        std::filesystem::path keptAs; // the file as it was, set aside; empty when nothing was
        std::string reason;
    };

    // Reads the file of the current application home. A broken file is kept aside, never
    // overwritten.
    PendingReceipts();
    explicit PendingReceipts(std::filesystem::path file);

    const std::vector<Entry>& entries() const { return m_entries; }
    bool contains(const std::string& receipt) const;
    const Entry* find(const std::string& receipt) const;
    // The entry to send at `now`: of those whose time has come, the ones added by this process
    // first (the purchases the player just made), then the fewest refused, then the oldest; null
    // when none.
    const Entry* next(double now) const;
    // When the first waiting entry may go; none when nothing waits.
    std::optional<double> nextRetryAt() const;

    // Adds an entry (or keeps the one of the same receipt) and writes the file; a success means
    // the receipt is in the file.
    Status add(Entry entry);
    Status remove(const std::string& receipt);
    // The server refused the receipt at `now`: it waits its count's step of kRefusalBackoff.
    Status refused(const std::string& receipt, double now);
    static double backoffAfter(int refusals);

    // What the load could not read; none when the file was whole.
    const std::optional<Damage>& damage() const { return m_damage; }
    const std::filesystem::path& file() const { return m_file; }

private:
    void load();
    bool loadEarlierForm(const std::vector<std::uint8_t>& bytes);
    void loadLines(const std::vector<std::uint8_t>& bytes);
    void setAside(const std::string& reason, std::size_t unreadableLines);
    Status save() const;

    std::filesystem::path m_file;
    std::vector<Entry> m_entries;
    std::set<std::string> m_addedNow; // receipts this object added
    std::optional<Damage> m_damage;
};

} // namespace tessaly
