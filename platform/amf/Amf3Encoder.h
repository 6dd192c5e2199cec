#pragma once

#include "amf/AmfOptions.h"
#include "amf/AmfOutput.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly {

// Writes Values as AMF3 with the three reference tables of one value context. Containers are
// referenced by identity: the same container twice is written once and then referenced, two
// equal containers are two objects. Integers in the 29-bit range go out as integers, others as
// doubles; doubles always as doubles. A typed object carrying an EncodableRecord is written as
// the record encodes itself.
class Amf3Encoder {
public:
    explicit Amf3Encoder(AmfOutput& output);

    bool writeValue(const Value& value);
    void reset();

    static Result<std::vector<std::uint8_t>> encode(const Value& value, const AmfEncodeOptions& options = {});

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };

    bool writeString(std::string_view text); // the UTF-8-vr form, with references
    bool writeReference(const Value& value); // true when written as a reference
    bool writeArray(const Value& value);
    bool writeKeyed(const Value& value);
    bool writeObjectBody(
        const std::string& className, const Dictionary& members, std::size_t sealedCount, bool dynamic);
    bool writeVector(const Value& value);
    bool writeMap(const Value& value);
    bool writeLength(std::size_t length); // inline header: length << 1 | 1

    AmfOutput& m_out;
    std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>> m_strings;
    std::unordered_map<const void*, std::uint32_t> m_objects;
    // Object table indices handed out so far.
    std::uint32_t m_objectCount = 0;
    // Holds every referenced container so no address is reused while the table knows it.
    std::vector<Value> m_alive;
    std::unordered_map<std::string, std::uint32_t> m_traits;
};

} // namespace tessaly
