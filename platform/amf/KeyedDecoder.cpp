/*
 * Reads typed fields out of the one keyed value it holds. Integer, boolean and double reads go
 * through number(), which filters by kind, and each then converts to its own type; object and text
 * reads look the key up directly. Nothing tracks which keys were taken, so fields may be read in
 * any order and more than once.
 */
#include "amf/KeyedDecoder.h"

#include "foundation/CheckedNumber.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tessaly {

KeyedDecoder::KeyedDecoder(Value keyed)
    : m_keyed(std::move(keyed))
{
}

Value KeyedDecoder::decodeObject(std::string_view key) const
{
    const Value* v = m_keyed.find(key);
    return v ? *v : Value();
}

// Null for a missing key and for a value of another kind alike, so one check in the caller covers
// both.
const Value* KeyedDecoder::number(std::string_view key) const
{
    const Value* v = m_keyed.find(key);
    return v && (v->isNumber() || v->isBool()) ? v : nullptr;
}

std::int32_t KeyedDecoder::decodeInt(std::string_view key) const
{
    const Value* v = number(key);
    if (!v)
        return 0;
    if (v->isDouble()) {
        double d = v->asDouble();
        if (std::isnan(d))
            return 0;
        // The range is tested before the cast, because converting an out-of-range double to an
        // integer is undefined: 3e9 gives 2147483647, while -2.9 passes both tests and becomes -2.
        if (d >= 2147483647.0)
            return std::numeric_limits<std::int32_t>::max();
        if (d <= -2147483648.0)
            return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(d);
    }
    std::int64_t i = v->asInt();
    if (i > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (i < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(i);
}

bool KeyedDecoder::decodeBool(std::string_view key) const
{
    const Value* v = number(key);
    if (!v)
        return false;
    if (v->isDouble())
        return !std::isnan(v->asDouble()) && v->asDouble() != 0;
    return v->asBool();
}

double KeyedDecoder::decodeDouble(std::string_view key) const
{
    const Value* v = number(key);
    // NaN is passed on here, unlike in the integer and boolean reads.
    return v ? v->asDouble() : 0.0;
}

bool KeyedDecoder::containsValueForKey(std::string_view key) const
{
    return m_keyed.find(key) != nullptr;
}

std::optional<std::string> KeyedDecoder::decodeString(std::string_view key) const
{
    const Value* v = m_keyed.find(key);
    if (!v)
        return std::nullopt;
    switch (v->kind()) {
    case ValueKind::String:
    case ValueKind::Xml: return v->asString();
    case ValueKind::Integer: return std::to_string(v->asInt());
    case ValueKind::Bool: return std::string(v->asBool() ? "1" : "0");
    // A whole number in full ("500000000", not "5e+08"), any other the shortest text that reads back.
    case ValueKind::Double: return numberText(v->asDouble());
    default: return std::nullopt;
    }
}

} // namespace tessaly
