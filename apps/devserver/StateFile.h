#pragma once

#include "foundation/FileLock.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tessaly::devserver {

// The server's state (--state FILE) in an SQLite database in WAL mode, split into rows so that a
// change writes only what it changed: each part ("player", "social", "store") has a row per
// member, and a member that is a list a row per entry. A write takes the parts a change may have
// touched, compares their rows with those on disk and writes the differing ones in one
// transaction, committed (synced) before it answers; a server killed at any moment restarts with
// every change it answered. `dumpJson` gives the whole state back as the JSON the server kept
// before (`tessaly-devserver --dump-state FILE`). A FILE in that earlier JSON form is read once
// and converted in place. One server per file: the lock beside it says whose it is.
class StateFile {
public:
    // A player's state is some megabytes at most; a file past this (a sparse file, a device behind
    // a link) is refused at start rather than read.
    static constexpr std::uint64_t kFileLimit = std::uint64_t { 64 } << 20;
    // The parts of the state, in the order the JSON form lists them.
    static constexpr const char* kParts[] = { "player", "social", "store" };

    explicit StateFile(std::filesystem::path path = {});
    ~StateFile();
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    bool isEnabled() const { return !m_path.empty(); }
    const std::filesystem::path& path() const { return m_path; }
    // "FILE.lock" beside the file: its lock says which server uses the file.
    std::filesystem::path lockPath() const;

    // Takes the file for this server (the lock beside it, held until release) and removes what
    // writes interrupted by a kill left beside it. A failure names the server that has it.
    Status claim();
    // Closes the database and lets the file go (the server stopped).
    void release();

    // The whole state {"player", "social", "store"}; none when there is no file yet. A failure when
    // it cannot be read (no regular file, a symbolic link, larger than kFileLimit, neither this
    // server's database nor JSON).
    Result<std::optional<Value>> read();
    // Whether the file read was the earlier JSON form; `convert` replaces it by the database.
    bool holdsJson() const { return m_holdsJson; }
    Status convert(const Value& state);

    // Writes the parts given (name, saved value) where their rows differ from the disk's, in one
    // transaction; nothing when none differs. On a failure the transaction is rolled back and the
    // disk holds what it held.
    Status write(const std::vector<std::pair<std::string, Value>>& parts);
    // A part as the disk holds it now; none when the disk holds none of it.
    Result<std::optional<Value>> committedPart(const std::string& part) const;
    bool holdsPart(const std::string& part) const;
    // How many rows the last write put or removed (0 when nothing differed).
    std::size_t lastWriteRows() const;

    // The state a file holds, as the JSON text the server wrote before it kept a database (one
    // space of indent), whether the file is the database or that JSON; for tools and tests.
    static Result<std::string> dumpJson(const std::filesystem::path& file);

private:
    // A part's rows: (member, entry) -> JSON text. Entry -1 is the member itself ("[]" for a
    // list, whose entries follow from 0); the member "" lists the members' names in order.
    using Rows = std::map<std::pair<std::string, std::int64_t>, std::string>;

    static Result<Rows> rowsOf(const Value& part);
    static Result<std::optional<Value>> partOf(const Rows& rows);
    Status open(bool create);
    void close();
    Status writeRows(sqlite3* db, const std::map<std::string, Rows>& changed,
        const std::vector<std::pair<std::string, std::pair<std::string, std::int64_t>>>& gone);

    std::filesystem::path m_path;
    FileLock m_lock;
    mutable std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    bool m_holdsJson = false;
    std::size_t m_lastWriteRows = 0;
    std::map<std::string, Rows> m_rows; // what the disk holds, part by part
};

} // namespace tessaly::devserver
