/*
 * Keeps the state as rows of JSON text in SQLite, with a copy of the committed rows in memory to
 * compare against. Control runs from claiming the lock file to reading, then converting if the
 * file was JSON, then writing; releasing undoes it. Parts are cut into rows on the way in and
 * joined again on the way out, and both directions must agree on the row layout. The connection,
 * its two prepared statements and the row copy belong together under one mutex, and the copy
 * changes only after a commit has succeeded.
 */
#include "StateFile.h"

#include "AmfJson.h"
#include "foundation/FileUtils.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tessaly::devserver {

namespace {

namespace fs = std::filesystem;
using Json = AmfJson::Json;

// The first 16 bytes of every SQLite database.
constexpr char kDatabaseHeader[16] = "SQLite format 3";
// "TSLY": a database of this server, told apart from any other program's.
constexpr int kApplicationId = 0x54534c59;
// The primary key is the same triple that Rows and its outer map use, so a row in memory and a row
// on disk match one to one.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS state (part TEXT NOT NULL, member TEXT NOT NULL,"
                                " entry INTEGER NOT NULL, json TEXT NOT NULL, PRIMARY KEY (part, member, entry))"
                                " WITHOUT ROWID";
constexpr const char* kUpsert = "INSERT INTO state (part, member, entry, json) VALUES (?1, ?2, ?3, ?4)"
                                " ON CONFLICT (part, member, entry) DO UPDATE SET json = excluded.json";
constexpr const char* kDelete = "DELETE FROM state WHERE part = ?1 AND member = ?2 AND entry = ?3";
// The row of a part that lists its members' names in order.
const std::pair<std::string, std::int64_t> kNamesRow { "", -1 };

// None is no file at all; Other is any regular file without the SQLite header, which the callers
// then try as JSON.
enum class Form { None, Database, Other };

// What lies at `path`, looked at without following a link or blocking on a FIFO.
Result<Form> formOf(const fs::path& path)
{
    // lstat describes a link itself, so a symbolic link fails the regular file test below instead
    // of being followed.
    struct stat status { };
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? Result<Form>(Form::None)
                               : Result<Form>::failure(path.string() + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return Result<Form>::failure(path.string() + " is not a regular file");
    // The shift turns the limit back into megabytes for the message: 64 << 20 bytes prints as 64.
    if (static_cast<std::uint64_t>(status.st_size) > StateFile::kFileLimit)
        return Result<Form>::failure(path.string() + " is larger than " + std::to_string(StateFile::kFileLimit >> 20)
            + " MB; no state of this server is");
    // The path may have changed since lstat: O_NOFOLLOW refuses a link put there meanwhile, and
    // O_NONBLOCK keeps a FIFO from hanging the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Result<Form>::failure(path.string() + ": " + std::strerror(errno));
    char head[sizeof kDatabaseHeader] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    // The literal has 15 characters and its closing zero makes the 16th, which is part of the
    // header. A file shorter than 16 bytes, an empty one included, is Other.
    const bool database = got == sizeof head && std::memcmp(head, kDatabaseHeader, sizeof head) == 0;
    return database ? Form::Database : Form::Other;
}

// Syncs the folder that holds the file, since a created or renamed name is an entry of the folder
// and syncing the file alone does not cover it.
bool syncFolderOf(const fs::path& file)
{
    // A bare name such as "state.db" has an empty parent path; its folder is the current one.
    fs::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // errno is looked at only when fsync failed. EINVAL means the file system cannot sync a
    // folder, which is no reason to fail the write.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

// A database's companions: a write-ahead log or index left beside a file that is not that
// database (a JSON state put in its place, a file removed) must not be applied to the next one.
void removeCompanions(const fs::path& file)
{
    std::error_code ignored;
    for (const char* suffix : { "-wal", "-shm", "-journal" })
        fs::remove(file.string() + suffix, ignored);
}

// The message belongs to the connection, so it has to be taken before sqlite3_close. A null
// connection is what sqlite3_open_v2 leaves when it could not allocate one.
std::string errorOf(sqlite3* db, const fs::path& path)
{
    return path.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// For statements without parameters; rows they answer, such as the mode that journal_mode reports,
// are dropped.
Status run(sqlite3* db, const char* sql, const fs::path& path)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Status::failure(errorOf(db, path));
    return {};
}

// The single integer a pragma answers.
std::optional<std::int64_t> pragmaValue(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    // Stays empty when the statement gives no row, so callers can tell a failed question from an
    // answer of 0.
    std::optional<std::int64_t> value;
    if (sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// Opens the database at `path` as this server's (made so when `create`), in WAL mode with every
// commit synced.
Result<sqlite3*> openDatabase(const fs::path& path, bool create)
{
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's own lock on the connection; read, write, convert and release hold
    // m_mutex around its use instead. Without CREATE a missing file is an error rather than a new
    // database.
    const int flags
        = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string error = errorOf(db, path);
        // A failed open can still hand back a connection, which has to be closed; closing null
        // does nothing.
        sqlite3_close(db);
        return Result<sqlite3*>::failure(error);
    }
    sqlite3_extended_result_codes(db, 1);
    const auto fail = [&](std::string error) {
        sqlite3_close(db);
        return Result<sqlite3*>::failure(std::move(error));
    };
    // Opening reads little or nothing of the file, so a damaged database first shows up here. The
    // check comes before the statements that write, so another program's database is refused
    // unchanged.
    const std::optional<std::int64_t> application = pragmaValue(db, "PRAGMA application_id");
    if (!application)
        return fail(errorOf(db, path));
    // A new file answers 0 for the id and 0 tables and is stamped as this server's. An id of 0
    // with one table, or any other id, is refused, and so is an unstamped file when `create` is
    // false.
    if (*application != kApplicationId) {
        const std::optional<std::int64_t> tables = pragmaValue(db, "SELECT count(*) FROM sqlite_schema");
        if (!create || *application != 0 || !tables || *tables != 0)
            return fail(path.string() + " is an SQLite database of another program");
        if (Status set = run(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str(), path); !set)
            return fail(set.error());
    }
    if (Status wal = run(db, "PRAGMA journal_mode = WAL", path); !wal)
        return fail(wal.error());
    // A commit answers once its log is on disk: an answered change survives a power loss.
    if (Status synced = run(db, "PRAGMA synchronous = FULL", path); !synced)
        return fail(synced.error());
    // The table has to exist before the caller prepares its statements, because preparing against
    // a missing table fails.
    if (Status made = run(db, kSchema, path); !made)
        return fail(made.error());
    // The caller owns the connection from here and must close it.
    return db;
}

// Compact text with UTF-8 left as it is; invalid bytes become the replacement character, where the
// default handler would throw. Rows are compared as text, so a change of this format would make
// unchanged rows count as changed.
std::string textOf(const Json& json)
{
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

StateFile::StateFile(std::filesystem::path path)
    : m_path(std::move(path))
{
}

// Takes no mutex: by now no other thread may be using the object.
StateFile::~StateFile()
{
    close();
}

std::filesystem::path StateFile::lockPath() const
{
    return m_path.string() + ".lock";
}

// Comes before read and write. Without a path there is nothing to lock, and a second call while
// the lock is held changes nothing.
Status StateFile::claim()
{
    if (m_path.empty() || m_lock.isHeld())
        return {};
    // Tells the two failures apart: with a holder another server has the file, without one the
    // lock itself could not be taken. A holder that is not above 0 is reported as an unknown pid.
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

// The database is closed before the lock is given up, because closing still moves the log into the
// file and another server could otherwise open it in the middle of that. Forgetting the rows keeps
// a later use from comparing against a file that has since changed.
void StateFile::release()
{
    std::lock_guard lock(m_mutex);
    close();
    m_rows.clear();
    m_holdsJson = false;
    m_lock = FileLock();
}

// Can be called repeatedly and when nothing is open, since SQLite accepts null for both calls. The
// statements go first: sqlite3_close refuses a connection that still has some and would leave it
// open.
void StateFile::close()
{
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    m_upsert = m_delete = nullptr;
    // The last connection's close moves the log into the database and removes it.
    sqlite3_close(m_db);
    m_db = nullptr;
}

// Expects no connection to be open, as m_db is overwritten; read and convert call close first, and
// write comes here only while m_db is null.
Status StateFile::open(bool create)
{
    auto db = openDatabase(m_path, create);
    if (!db)
        return Status::failure(db.error());
    m_db = *db;
    // Both statements are prepared once and reused for each row of later writes.
    if (sqlite3_prepare_v2(m_db, kUpsert, -1, &m_upsert, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(m_db, kDelete, -1, &m_delete, nullptr) != SQLITE_OK) {
        // Copied before close, which ends the connection that holds the message.
        const std::string error = errorOf(m_db, m_path);
        close();
        return Status::failure(error);
    }
    return {};
}

// Cuts a part into rows; partJson is the reverse. {"gold": 5, "friends": ["a", "b"]} gives five
// rows: (gold, -1) = 5, (friends, -1) = [], (friends, 0) = "a", (friends, 1) = "b" and the names
// row ["gold", "friends"] in the order the JSON has them. An empty object still gives its names
// row, which tells an empty part from an absent one.
Result<StateFile::Rows> StateFile::rowsOf(const Value& part)
{
    auto json = AmfJson::fromValue(part);
    if (!json)
        return Result<Rows>::failure(json.error());
    if (!json->is_object())
        return Result<Rows>::failure("a part of the state is not an object");
    Rows rows;
    Json names = Json::array();
    for (auto& [name, value] : json->items()) {
        names.push_back(name);
        if (value.is_array()) {
            // This row marks the member as a list when it is read back, and it is all that an
            // empty list leaves.
            rows[{ name, -1 }] = "[]";
            std::int64_t entry = 0;
            for (const Json& item : value)
                rows[{ name, entry++ }] = textOf(item);
        } else {
            rows[{ name, -1 }] = textOf(value);
        }
    }
    rows[kNamesRow] = textOf(names);
    return rows;
}

namespace {

// Every row of the state table into `parts`, part by part; SQLITE_DONE when all were read, else
// the failing step's code (the database's error message says why).
int readRows(sqlite3* db, std::map<std::string, std::map<std::pair<std::string, std::int64_t>, std::string>>& parts)
{
    sqlite3_stmt* select = nullptr;
    // The order of rows does not matter here, since the maps sort them by key. When preparing
    // fails, its code is returned like that of a failed step.
    int step = sqlite3_prepare_v2(db, "SELECT part, member, entry, json FROM state", -1, &select, nullptr);
    if (step == SQLITE_OK) {
        while ((step = sqlite3_step(select)) == SQLITE_ROW) {
            const auto text = [&](int column) {
                // The text is fetched before its length, as asking for text may convert the column
                // and change the byte count. A NULL column gives an empty string.
                const unsigned char* bytes = sqlite3_column_text(select, column);
                return std::string(bytes ? reinterpret_cast<const char*>(bytes) : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(select, column)));
            };
            parts[text(0)][{ text(1), sqlite3_column_int64(select, 2) }] = text(3);
        }
    }
    // Done after a failure as well; `step` keeps the code that the caller compares with
    // SQLITE_DONE.
    sqlite3_finalize(select);
    return step;
}

// A part's JSON from its rows.
Result<Json> partJson(const std::map<std::pair<std::string, std::int64_t>, std::string>& rows)
{
    const auto names = rows.find(kNamesRow);
    // Parsing without exceptions gives a discarded value for bad text, and a missing row gives
    // null. Neither is an array, so the one test below catches both.
    const Json order = names == rows.end() ? Json() : Json::parse(names->second, nullptr, false);
    if (!order.is_array())
        return Result<Json>::failure("a part without the list of its members");
    Json part = Json::object();
    // Goes by the list of names and not by the rows, which the map sorts alphabetically, so the
    // members come back in their saved order. Rows of a member that is not in the list are passed
    // over.
    for (const Json& name : order) {
        if (!name.is_string())
            return Result<Json>::failure("a member's name is not text");
        const std::string key = name.get<std::string>();
        const auto found = rows.find({ key, -1 });
        Json value = found == rows.end() ? Json() : Json::parse(found->second, nullptr, false);
        if (found == rows.end() || value.is_discarded())
            return Result<Json>::failure("the member \"" + key + "\" is missing or not JSON");
        if (value.is_array()) {
            // Keys sort by member and then entry, so -1 comes right before 0, 1, 2 and walking on
            // from the member's own row meets the entries in list order until the name changes.
            for (auto entry = std::next(found); entry != rows.end() && entry->first.first == key; ++entry) {
                Json item = Json::parse(entry->second, nullptr, false);
                if (item.is_discarded())
                    return Result<Json>::failure("an entry of \"" + key + "\" is not JSON");
                value.push_back(std::move(item));
            }
        }
        part[key] = std::move(value);
    }
    return part;
}

} // namespace

// No rows means that the part is absent, which is not an error; rows that do not fit together are.
Result<std::optional<Value>> StateFile::partOf(const Rows& rows)
{
    using Answer = Result<std::optional<Value>>;
    if (rows.empty())
        return std::optional<Value>();
    auto json = partJson(rows);
    if (!json)
        return Answer::failure(json.error());
    auto value = AmfJson::toValue(*json);
    if (!value)
        return Answer::failure(value.error());
    return std::optional<Value>(std::move(value).value());
}

// Loads the file and fills m_rows, which later writes compare with. The optional is empty for no
// path, no file or a database without rows.
Result<std::optional<Value>> StateFile::read()
{
    using Answer = Result<std::optional<Value>>;
    if (m_path.empty())
        return std::optional<Value>();
    std::lock_guard lock(m_mutex);
    const auto form = formOf(m_path);
    if (!form)
        return Answer::failure(form.error());
    if (*form == Form::None) {
        removeCompanions(m_path);
        return std::optional<Value>();
    }
    if (*form == Form::Other) {
        // The JSON form the server kept before: taken once, then converted (convert).
        auto text = readTextFile(m_path, kFileLimit);
        if (!text)
            return Answer::failure(text.error());
        // An empty or cut file also arrives here and is refused as a failure, not taken for a
        // fresh start.
        const auto json = Json::parse(*text, nullptr, false);
        if (json.is_discarded())
            return Answer::failure(m_path.string() + " is neither this server's database nor JSON");
        auto value = AmfJson::toValue(json);
        if (!value)
            return Answer::failure(m_path.string() + ": " + value.error());
        // No connection is open and m_rows is not filled on this path; convert does both.
        m_holdsJson = true;
        return std::optional<Value>(std::move(value).value());
    }
    // A repeated read would otherwise overwrite, and so leak, the connection of the one before.
    close();
    if (Status opened = open(false); !opened)
        return Answer::failure(opened.error());
    m_rows.clear();
    if (readRows(m_db, m_rows) != SQLITE_DONE)
        return Answer::failure(errorOf(m_db, m_path));
    if (m_rows.empty())
        return std::optional<Value>();
    Dictionary state;
    for (const char* name : kParts) {
        // Indexing creates an empty entry for a part the table lacks; partOf turns it into none
        // and the state goes without that key. This is why holdsPart has to test for emptiness.
        auto part = partOf(m_rows[name]);
        if (!part)
            return Answer::failure(m_path.string() + ": " + name + ": " + part.error());
        if (*part)
            state.set(name, std::move(**part));
    }
    return std::optional<Value>(Value(std::move(state)));
}

// Replaces the JSON file by a database of the same state. Up to the rename the JSON stays as it
// was, so a failure or a kill before it loses nothing.
Status StateFile::convert(const Value& state)
{
    std::lock_guard lock(m_mutex);
    // All rows are made before the disk is touched, so a part that cannot be turned into rows
    // stops the conversion early.
    std::map<std::string, Rows> rows;
    for (const char* name : kParts) {
        if (const Value* part = state.find(name)) {
            auto made = rowsOf(*part);
            if (!made)
                return Status::failure(m_path.string() + ": " + made.error());
            rows[name] = std::move(made).value();
        }
    }
    // Built beside the file under a temporary name (a kill leaves it to the next start's sweep),
    // then renamed over the JSON.
    const fs::path building = m_path.string() + std::string(kAtomicWriteInfix) + "database";
    std::error_code ignored;
    // What a killed conversion left must go first: opening with create would accept it as this
    // server's database and its old rows would stay among the new ones.
    fs::remove(building, ignored);
    removeCompanions(building);
    auto db = openDatabase(building, true);
    if (!db)
        return Status::failure(db.error());
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(*db, kUpsert, -1, &insert, nullptr) != SQLITE_OK) {
        const std::string error = errorOf(*db, building);
        sqlite3_close(*db);
        return Status::failure(error);
    }
    // writeRows uses the member m_upsert, so the new database's connection and statement are lent
    // to the members for the call. They are swapped back before the result is looked at, so a
    // failure leaves the members as they were.
    std::swap(m_db, *db);
    std::swap(m_upsert, insert);
    // The list of removed rows is empty, so m_delete, which was not prepared for this connection,
    // is not used.
    Status written = writeRows(m_db, rows, {});
    std::swap(m_db, *db);
    std::swap(m_upsert, insert);
    // Has to come before the close, which would be refused while the statement exists.
    sqlite3_finalize(insert);
    // Closing the only connection moves the log into the database file and syncs it.
    const bool closed = sqlite3_close(*db) == SQLITE_OK;
    // A failed close counts as a failed build, because part of the data could still be in the log,
    // which the rename would not take along.
    if (!written || !closed) {
        fs::remove(building, ignored);
        removeCompanions(building);
        return written ? Status::failure(building.string() + ": cannot be closed") : written;
    }
    // A log left under the final name would be taken for the new database's own once it is
    // renamed, so it goes before the rename.
    removeCompanions(m_path);
    // The rename swaps the files in one step: a kill leaves either the whole JSON or the whole
    // database under the name.
    fs::rename(building, m_path, ignored);
    if (ignored || !syncFolderOf(m_path))
        return Status::failure(m_path.string() + ": cannot replace the JSON by the database");
    m_holdsJson = false;
    // The rows just written are now what the disk holds, so the next write compares with them
    // without reading the file again.
    m_rows = std::move(rows);
    close();
    return open(false);
}

// Needs m_mutex held and m_upsert prepared on `db`, and m_delete too when `gone` has entries. It
// leaves m_rows alone; the callers update that after success.
Status StateFile::writeRows(sqlite3* db, const std::map<std::string, Rows>& changed,
    const std::vector<std::pair<std::string, std::pair<std::string, std::int64_t>>>& gone)
{
    // IMMEDIATE takes the write lock at once, so a busy database fails here and not halfway
    // through the rows.
    if (Status begun = run(db, "BEGIN IMMEDIATE", m_path); !begun)
        return begun;
    const auto fail = [&]() {
        // Taken before the rollback, which would replace the message with its own outcome.
        const Status failed = Status::failure(errorOf(db, m_path));
        // Some errors, a full disk among them, can make SQLite roll back by itself. Autocommit is
        // then on again and a second ROLLBACK would only fail.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return failed;
    };
    for (const auto& [part, rows] : changed) {
        for (const auto& [key, json] : rows) {
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(m_upsert);
            // SQLITE_STATIC binds without copying. The strings live in `changed`, which outlasts
            // the step, and the next row binds all four values anew.
            sqlite3_bind_text(m_upsert, 1, part.data(), static_cast<int>(part.size()), SQLITE_STATIC);
            sqlite3_bind_text(m_upsert, 2, key.first.data(), static_cast<int>(key.first.size()), SQLITE_STATIC);
            sqlite3_bind_int64(m_upsert, 3, key.second);
            sqlite3_bind_text(m_upsert, 4, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
            if (sqlite3_step(m_upsert) != SQLITE_DONE)
                return fail();
        }
    }
    for (const auto& [part, key] : gone) {
        sqlite3_reset(m_delete);
        sqlite3_bind_text(m_delete, 1, part.data(), static_cast<int>(part.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_delete, 2, key.first.data(), static_cast<int>(key.first.size()), SQLITE_STATIC);
        sqlite3_bind_int64(m_delete, 3, key.second);
        if (sqlite3_step(m_delete) != SQLITE_DONE)
            return fail();
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail();
    // Leaves the statements idle between writes. m_delete can be null here, as during convert,
    // when no database is open yet.
    sqlite3_reset(m_upsert);
    if (m_delete)
        sqlite3_reset(m_delete);
    return {};
}

// Compares the new rows with m_rows in memory, so finding the differences reads nothing from disk.
// Entries are compared by position: dropping the last of three friends removes one row, but
// dropping the first changes entries 0 and 1 and removes entry 2, three rows in all.
Status StateFile::write(const std::vector<std::pair<std::string, Value>>& parts)
{
    if (m_path.empty())
        return {};
    std::lock_guard lock(m_mutex);
    std::map<std::string, Rows> fresh;
    std::map<std::string, Rows> changed;
    std::vector<std::pair<std::string, std::pair<std::string, std::int64_t>>> gone;
    for (const auto& [name, part] : parts) {
        auto rows = rowsOf(part);
        if (!rows)
            return Status::failure(rows.error());
        // A part not seen before gets an empty set here, so all its rows count as changed.
        const Rows& held = m_rows[name];
        for (const auto& [key, json] : *rows) {
            const auto found = held.find(key);
            if (found == held.end() || found->second != json)
                changed[name].emplace(key, json);
        }
        for (const auto& [key, json] : held)
            if (!rows->count(key))
                gone.emplace_back(name, key);
        // Kept aside until the commit: if the write fails, m_rows still describes the disk and the
        // next call finds the same differences again.
        fresh[name] = std::move(rows).value();
    }
    m_lastWriteRows = gone.size();
    for (const auto& [name, rows] : changed)
        m_lastWriteRows += rows.size();
    // Leaves before the file is opened or created, so an unchanged state costs no disk access.
    if (m_lastWriteRows == 0)
        return {};
    // No connection means that no database has been opened so far, so the file is made by this
    // first write. Something already lying there was put there by someone else and is not
    // overwritten.
    const bool creating = !m_db;
    if (creating) {
        if (const auto form = formOf(m_path); !form || *form != Form::None)
            return Status::failure(m_path.string() + " was replaced while the server ran");
        if (Status opened = open(true); !opened) {
            std::error_code ignored;
            // The check above found nothing at this path, so what is removed is the file that the
            // failed open began.
            fs::remove(m_path, ignored);
            return opened;
        }
    }
    if (Status written = writeRows(m_db, changed, gone); !written)
        return written;
    // A new file's name is on disk only once its folder is.
    if (creating && !syncFolderOf(m_path))
        return Status::failure(m_path.string() + ": its folder cannot be synced");
    // Only the parts given are replaced; the others keep the rows they had.
    for (auto& [name, rows] : fresh)
        m_rows[name] = std::move(rows);
    return {};
}

// Rebuilt from m_rows without reading the disk, so it gives the last committed state even after a
// write has failed.
Result<std::optional<Value>> StateFile::committedPart(const std::string& part) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_rows.find(part);
    return found == m_rows.end() ? Result<std::optional<Value>>(std::optional<Value>()) : partOf(found->second);
}

std::size_t StateFile::lastWriteRows() const
{
    std::lock_guard lock(m_mutex);
    return m_lastWriteRows;
}

bool StateFile::holdsPart(const std::string& part) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_rows.find(part);
    // An entry with no rows may be there, since read and write create one by looking a part up.
    return found != m_rows.end() && !found->second.empty();
}

// Works on any path without a StateFile object and takes no server lock.
Result<std::string> StateFile::dumpJson(const std::filesystem::path& file)
{
    using Answer = Result<std::string>;
    const auto form = formOf(file);
    if (!form)
        return Answer::failure(form.error());
    if (*form == Form::None)
        return Answer::failure(file.string() + ": no such file");
    if (*form == Form::Other) {
        auto text = readTextFile(file, kFileLimit);
        if (!text)
            return Answer::failure(text.error());
        const Json json = Json::parse(*text, nullptr, false);
        if (json.is_discarded())
            return Answer::failure(file.string() + " is neither a state database nor JSON");
        // The text is parsed and printed again, so both forms come out in the same layout.
        return json.dump(1, ' ', false, Json::error_handler_t::replace);
    }
    sqlite3* db = nullptr;
    // Read only, and without openDatabase, which would set the journal mode and create the table.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        const std::string error = errorOf(db, file);
        sqlite3_close(db);
        return Answer::failure(error);
    }
    if (pragmaValue(db, "PRAGMA application_id") != kApplicationId) {
        sqlite3_close(db);
        return Answer::failure(file.string() + " is an SQLite database of another program");
    }
    std::map<std::string, Rows> parts;
    const int step = readRows(db, parts);
    // Taken before the close whether needed or not, as the message goes with the connection.
    const std::string error = errorOf(db, file);
    sqlite3_close(db);
    if (step != SQLITE_DONE)
        return Answer::failure(error);
    Json state = Json::object();
    // Follows kParts and not the map's alphabetical order, in which "store" would come before
    // nothing else but "player" and "social" anyway; a part added to kParts keeps its place there.
    for (const char* name : kParts) {
        if (!parts.count(name))
            continue;
        auto part = partJson(parts[name]);
        if (!part)
            return Answer::failure(file.string() + ": " + name + ": " + part.error());
        state[name] = std::move(part).value();
    }
    return state.dump(1, ' ', false, Json::error_handler_t::replace);
}

} // namespace tessaly::devserver
