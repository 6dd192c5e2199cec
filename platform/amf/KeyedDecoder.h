#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// Reads a record's fields by the server's field names, with the reply rules every record relies
// on: a missing key reads nil / 0 / NO; integer and boolean reads count only values the server
// sent as numbers (a boolean counts as the number 0 or 1), so a number sent as text, a null or
// anything else reads 0 / NO; object reads return whatever was sent.
//
// The decoded object holds its record, so a record keeps the fields it reads and never the
// decoder or the object itself (that would be a reference cycle, never freed).
class KeyedDecoder {
public:
    // Over a dictionary or a typed object's members; any other value reads as empty.
    explicit KeyedDecoder(Value keyed);

    // The value as sent; null when the key is absent (containsValueForKey tells the two apart).
    Value decodeObject(std::string_view key) const;
    // Doubles truncate toward zero; values beyond 32 bits saturate; NaN reads 0.
    std::int32_t decodeInt(std::string_view key) const;
    // Nonzero numbers and true read YES; NaN reads NO.
    bool decodeBool(std::string_view key) const;
    double decodeDouble(std::string_view key) const;
    // True for any key that was sent, a null value included.
    bool containsValueForKey(std::string_view key) const;

    // Convenience for text fields: a text as sent, a number by its value ("42", "2.5", 5e8 as
    // "500000000", a boolean "1" or "0"), XML as its text; nothing for a missing key, null, or a container.
    std::optional<std::string> decodeString(std::string_view key) const;

    // Empty for a dictionary.
    const std::string& className() const { return m_keyed.className(); }

private:
    const Value* number(std::string_view key) const;

    Value m_keyed;
};

} // namespace tessaly
