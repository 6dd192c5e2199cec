#pragma once

#include "amf/Amf3Encoder.h"
#include "amf/AmfOptions.h"
#include "amf/AmfOutput.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessaly {

// Writes Values as AMF0. Numbers (integers included) are doubles; strings longer than 65535
// bytes are long strings; arrays without an associative part are strict arrays, others ECMA
// arrays (the dense items under their indices first); dictionaries are anonymous objects, typed
// objects typed objects. Kinds AMF0 lacks (byte arrays, vectors, dictionaries with object keys,
// E4X XML) switch to AMF3. Containers written twice become references while the 16-bit table
// lasts; one met again after the table is full is refused rather than repeated.
class Amf0Encoder {
public:
    explicit Amf0Encoder(AmfOutput& output);
    ~Amf0Encoder();

    bool writeValue(const Value& value);

    static Result<std::vector<std::uint8_t>> encode(const Value& value, const AmfEncodeOptions& options = {});

private:
    bool writeShortString(std::string_view text);
    bool writeReference(const Value& value);
    bool writeProperties(const Dictionary& members);
    bool writeArray(const Value& value);
    bool writeKeyed(const Value& value);
    bool switchToAmf3(const Value& value);

    AmfOutput& m_out;
    std::unordered_map<const void*, std::uint16_t> m_objects;
    std::unordered_set<const void*> m_unreferenced; // containers written after the table filled
    std::vector<Value> m_alive;
    std::unique_ptr<Amf3Encoder> m_amf3;
};

} // namespace tessaly
