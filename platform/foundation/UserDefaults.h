#pragma once

#include "FileUtils.h"
#include "Result.h"
#include "Value.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// Small persistent settings, kept as a binary property list in the application home.
// Reads follow the device's rules: a typed read of a value of another kind gives the lenient
// conversion (a number stored as text reads as that number) or nothing. Changes live in memory
// until synchronize(), which replaces the file atomically. A file that cannot be read (corrupt,
// no regular file, larger than kFileLimit or holding more than kMaximumKeys entries) is reported
// on the console, kept aside as "<name>.broken" for a person to look at, and the defaults start
// empty; the next synchronize writes a new file.
class UserDefaults {
public:
    // Every start reads the whole file: far more than the game ever stores would only slow it.
    static constexpr std::uint64_t kFileLimit = kSettingsFileLimit;
    static constexpr std::size_t kMaximumKeys = 10000;
    static constexpr std::string_view kBrokenSuffix = ".broken";

    // An empty path keeps the defaults in memory only: synchronize() reports a failure.
    explicit UserDefaults(std::filesystem::path file);

    // The defaults of the current application home; a new instance after every home install.
    static std::shared_ptr<UserDefaults> standardUserDefaults();

    // Reads. Absent keys answer nullopt (or 0 / false for the number and bool readers).
    std::optional<Value> objectForKey(std::string_view key) const; // a private copy
    bool contains(std::string_view key) const;
    // A string, or a number's decimal text; other kinds give nullopt.
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    std::optional<double> dateForKey(std::string_view key) const; // seconds since 1970
    std::optional<std::vector<std::uint8_t>> dataForKey(std::string_view key) const;
    std::optional<Value> arrayForKey(std::string_view key) const;
    std::optional<Value> dictionaryForKey(std::string_view key) const;
    // Every entry, as a dictionary (a private copy).
    Value dictionaryRepresentation() const;

    // Writes. setObject refuses (and reports) a value with no property-list form; null removes.
    Status setObject(const Value& value, std::string key);
    void setString(std::string value, std::string key);
    void setInteger(std::int64_t value, std::string key);
    void setDouble(double value, std::string key);
    void setBool(bool value, std::string key);
    void setDate(double secondsSince1970, std::string key);
    void setData(std::vector<std::uint8_t> value, std::string key);
    void removeObjectForKey(std::string_view key);

    // Writes the file when something changed since the last write.
    Status synchronize();
    // Writes the file readable by its owner alone from now on (defaults that hold a secret).
    void setOwnerOnly(bool ownerOnly);

    const std::filesystem::path& file() const { return m_file; }

private:
    void load();
    const Value* find(std::string_view key) const;

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    Dictionary m_values;
    bool m_dirty = false;
    bool m_ownerOnly = false;
};

} // namespace tessaly
