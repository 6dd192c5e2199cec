/*
 * Keeps a dictionary of settings in memory and moves it between there and one property-list file.
 * The constructor reads the file once; after that, reads and writes touch the dictionary alone,
 * under m_mutex, and synchronize() brings the file up to date when m_dirty says something changed.
 * Containers are deep-copied on the way in and on the way out, so no caller shares one with the
 * stored settings. The typed setters all pass through setObject, which holds the check on what may
 * be stored.
 */
#include "UserDefaults.h"

#include "ApplicationHome.h"
#include "ConsoleLog.h"
#include "FileUtils.h"
#include "PropertyList.h"
#include "StringUtils.h"

namespace tessaly {

namespace fs = std::filesystem;

UserDefaults::UserDefaults(fs::path file)
    : m_file(std::move(file))
{
    load();
}

// The instance is replaced when the home's generation differs from the one it was made for.
// Callers who still hold the earlier pointer keep working on the earlier home's settings, so ask
// again rather than storing the result across a home install.
std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults()
{
    static std::mutex mutex;
    static std::shared_ptr<UserDefaults> instance;
    static std::uint64_t instanceGeneration = 0;
    auto home = ApplicationHome::current();
    std::uint64_t generation = ApplicationHome::generation();
    std::lock_guard lock(mutex);
    if (!instance || instanceGeneration != generation) {
        instance = std::make_shared<UserDefaults>(home->defaultsFile());
        instanceGeneration = generation;
    }
    return instance;
}

void UserDefaults::load()
{
    std::lock_guard lock(m_mutex);
    m_values.clear();
    m_dirty = false;
    if (m_file.empty())
        return;

    // Temporary files of a write that never reached its rename hold nothing worth keeping.
    removeInterruptedWrites(m_file);

    // symlink_status looks at the link itself, so a link whose target is gone counts as present
    // and goes on to the read. A plain missing file ends here, with empty and unchanged defaults.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(m_file, ec)))
        return;
    auto loaded = PropertyList::fromFile(m_file, kFileLimit);
    // Empty means accepted. The tests run in this order because each later one looks inside a
    // value the earlier ones have vouched for.
    std::string refused;
    if (!loaded)
        refused = loaded.error();
    else if (!loaded->isDictionary())
        refused = m_file.string() + " holds no dictionary";
    else if (loaded->entries().size() > kMaximumKeys)
        refused = m_file.string() + " holds " + std::to_string(loaded->entries().size()) + " entries, more than "
            + std::to_string(kMaximumKeys);
    if (refused.empty()) {
        m_values = loaded->entries();
        return;
    }
    // Set aside rather than overwritten at the next write: what it held may still matter to a
    // person, and a name of its own keeps the next start from reading it again.
    const fs::path broken = m_file.string() + std::string(kBrokenSuffix);
    fs::rename(m_file, broken, ec);
    ConsoleLog::error("User defaults unreadable, starting empty: " + refused
        + (ec ? "; the file is left as it is" : "; the file is kept as " + broken.filename().string()));
    // The empty dictionary counts as a change, so the next synchronize() writes a file even if no
    // key is set before then.
    m_dirty = true;
}

// Call with m_mutex held: it takes no lock itself, since std::mutex cannot be locked twice by one
// thread. The pointer leads into m_values and must not be used once the lock is gone.
const Value* UserDefaults::find(std::string_view key) const
{
    return m_values.find(key);
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const Value* v = find(key);
    if (!v)
        return std::nullopt;
    // Copying a Value shares its containers, so a plain copy would let the caller change the
    // stored settings without the lock.
    return v->deepCopy();
}

bool UserDefaults::contains(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    return find(key) != nullptr;
}

// Numbers and booleans are turned into text by stringValueOf. An absent key and a value of another
// kind, such as an array, both give nullopt.
std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const Value* v = find(key);
    if (!v || !(v->isString() || v->isNumber() || v->isBool()))
        return std::nullopt;
    return stringValueOf(*v);
}

// An absent key and a stored zero look the same here; ask contains() to tell them apart.
std::int64_t UserDefaults::integerForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const Value* v = find(key);
    return v ? longLongValueOf(*v) : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const Value* v = find(key);
    return v ? doubleValueOf(*v) : 0.0;
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const Value* v = find(key);
    return v ? boolValueOf(*v) : false;
}

// Strict, unlike the number readers: a number is not taken for a date.
std::optional<double> UserDefaults::dateForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const Value* v = find(key);
    if (!v || !v->isDate())
        return std::nullopt;
    return v->asDate();
}

std::optional<std::vector<std::uint8_t>> UserDefaults::dataForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const Value* v = find(key);
    if (!v || !v->isBytes())
        return std::nullopt;
    return v->asBytes();
}

std::optional<Value> UserDefaults::arrayForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const Value* v = find(key);
    if (!v || !v->isArray())
        return std::nullopt;
    return v->deepCopy();
}

std::optional<Value> UserDefaults::dictionaryForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const Value* v = find(key);
    if (!v || !v->isDictionary())
        return std::nullopt;
    return v->deepCopy();
}

Value UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    // The temporary Value still shares nested containers with m_values, so the deep copy has to be
    // made before the lock is released.
    return Value(m_values).deepCopy();
}

Status UserDefaults::setObject(const Value& value, std::string key)
{
    // Handled before the lock is taken below, because removeObjectForKey takes the same mutex.
    if (value.isNullish()) {
        removeObjectForKey(key);
        return {};
    }
    if (auto ok = PropertyList::check(value); !ok) {
        ConsoleLog::error("User defaults refuse \"" + key + "\": " + ok.error());
        return ok;
    }
    // A copy, so that later changes to the caller's containers do not reach the defaults.
    Value copy = value.deepCopy();
    std::lock_guard lock(m_mutex);
    m_values.set(std::move(key), std::move(copy));
    m_dirty = true;
    return {};
}

// This and the typed setters below drop setObject's Status, so a refusal shows on the console
// alone.
void UserDefaults::setString(std::string value, std::string key)
{
    setObject(Value(std::move(value)), std::move(key));
}

void UserDefaults::setInteger(std::int64_t value, std::string key)
{
    setObject(Value::integer(value), std::move(key));
}

void UserDefaults::setDouble(double value, std::string key)
{
    setObject(Value(value), std::move(key));
}

void UserDefaults::setBool(bool value, std::string key)
{
    setObject(Value(value), std::move(key));
}

void UserDefaults::setDate(double secondsSince1970, std::string key)
{
    setObject(Value::date(secondsSince1970), std::move(key));
}

void UserDefaults::setData(std::vector<std::uint8_t> value, std::string key)
{
    setObject(Value::bytes(std::move(value)), std::move(key));
}

void UserDefaults::removeObjectForKey(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    // Removing an absent key changes nothing and causes no write.
    if (m_values.remove(key))
        m_dirty = true;
}

Status UserDefaults::synchronize()
{
    // Held through the whole write: a change made by another thread waits, so clearing m_dirty
    // afterwards cannot hide a change that missed the file.
    std::lock_guard lock(m_mutex);
    if (!m_dirty)
        return {};
    if (m_file.empty())
        return Status::failure("the defaults have no file");
    Status written;
    // A bare file name has an empty parent path and needs no folder. `written` starts as success,
    // so the write below then goes ahead.
    if (!m_file.parent_path().empty())
        written = createFolder(m_file.parent_path());
    if (written)
        written = PropertyList::writeFile(m_file, Value(m_values), PropertyList::Format::Binary,
            m_ownerOnly ? FileAccess::OwnerOnly : FileAccess::Shared);
    // m_dirty stays set after a failure, so the next call tries again.
    if (!written) {
        ConsoleLog::error("User defaults not saved: " + written.error());
        return written;
    }
    m_dirty = false;
    return {};
}

// Does not mark the defaults as changed: the new access applies from the next write, which waits
// for a changed value.
void UserDefaults::setOwnerOnly(bool ownerOnly)
{
    std::lock_guard lock(m_mutex);
    m_ownerOnly = ownerOnly;
}

} // namespace tessaly
