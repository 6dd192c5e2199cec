#pragma once

#include "amf/Amf3Decoder.h"
#include "amf/AmfInput.h"
#include "amf/AmfOptions.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tessaly {

// Reads AMF0 values into Value. ECMA arrays become arrays with an associative part (their
// count is only a hint and is not trusted), anonymous objects dictionaries, typed objects typed
// objects. The switch marker hands over to an AMF3 decoder whose reference tables last as long
// as this decoder, so several switches inside one header or body share them. As in AMF3, a
// reference to an object still being decoded (a cycle) is refused.
class Amf0Decoder {
public:
    explicit Amf0Decoder(AmfInput& input);
    ~Amf0Decoder();

    bool readValue(Value& out);

    // One value from the bytes; nothing may follow it.
    static Result<Value> decode(std::span<const std::uint8_t> bytes, const AmfDecodeOptions& options = {});

private:
    bool readShortString(std::string_view& out);
    bool readProperties(Dictionary& out);
    bool readObjectBody(Value& out, bool typed, bool ecma);
    bool readStrictArray(Value& out);
    std::size_t reserveObject();

    AmfInput& m_in;
    std::vector<Value> m_objects;
    std::vector<bool> m_complete;
    std::unique_ptr<Amf3Decoder> m_amf3;
};

} // namespace tessaly
