#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

class EncodableRecord;

// Collects the fields of a record that sends itself into a typed object of the record's class,
// keeping the keys in the order written (a key written twice keeps its first place). On the
// wire the object's members are all sealed traits.
class KeyedEncoder {
public:
    explicit KeyedEncoder(std::string className);

    void encodeObject(Value value, std::string key);
    void encodeInt(std::int32_t value, std::string key);
    void encodeBool(bool value, std::string key);
    void encodeDouble(double value, std::string key);
    void encodeString(std::string_view value, std::string key);

    const std::string& className() const { return m_className; }
    // The typed object written so far.
    Value value() const;

    // The typed object a record encodes itself into.
    static Value encode(const EncodableRecord& record);

private:
    std::string m_className;
    Dictionary m_members;
};

} // namespace tessaly
