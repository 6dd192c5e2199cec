/*
 * Turns AMF0 bytes into a Value by recursive descent: readValue reads a marker and picks the form,
 * and objects and arrays call back into it for their contents. Every read goes through one shared
 * AmfInput, which keeps the position, takes the charges and records the failure. Containers take a
 * numbered slot before their contents are read and fill it afterwards, so later references resolve
 * by order of appearance. A false return ends the whole decoding, and the out value then means
 * nothing.
 */
#include "amf/Amf0Decoder.h"

#include "amf/AmfDate.h"
#include "amf/AmfDecode.h"
#include "amf/AmfMarkers.h"

#include <cstdio>

namespace tessaly {

namespace {

// Charged for each property on top of its name's length, so a flood of properties with empty names
// is still paid for.
constexpr std::size_t kAmf0EntryCost = 64;

std::string hexMarker(std::uint8_t marker)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02x", marker);
    return buf;
}

} // namespace

Amf0Decoder::Amf0Decoder(AmfInput& input)
    : m_in(input)
{
}

Amf0Decoder::~Amf0Decoder() = default;

Result<Value> Amf0Decoder::decode(std::span<const std::uint8_t> bytes, const AmfDecodeOptions& options)
{
    // Each call makes a new decoder, so reference indices count from the first container of this
    // value.
    return decodeWholeAmfValue(
        bytes, options, [](AmfInput& input, Value& out) { return Amf0Decoder(input).readValue(out); });
}

bool Amf0Decoder::readShortString(std::string_view& out)
{
    std::uint16_t length;
    return m_in.readU16(length) && m_in.readBytes(length, out);
}

// Takes the next reference index before the contents are read, because nested containers take
// theirs during that reading: an object holding one array gets 0 and the array 1. The entry is a
// placeholder until the caller stores the finished value and marks it complete.
std::size_t Amf0Decoder::reserveObject()
{
    m_objects.emplace_back();
    m_complete.push_back(false);
    return m_objects.size() - 1;
}

bool Amf0Decoder::readValue(Value& out)
{
    std::uint8_t marker;
    if (!m_in.readU8(marker) || !m_in.charge(AmfInput::kValueCost))
        return false;
    switch (static_cast<Amf0Marker>(marker)) {
    case Amf0Marker::Number: {
        double d;
        if (!m_in.readDouble(d))
            return false;
        out = Value(d);
        return true;
    }
    case Amf0Marker::Boolean: {
        std::uint8_t b;
        if (!m_in.readU8(b))
            return false;
        out = Value(b != 0);
        return true;
    }
    case Amf0Marker::String: {
        std::string_view text;
        if (!readShortString(text) || !m_in.charge(text.size()))
            return false;
        out.assignText(text);
        return true;
    }
    case Amf0Marker::LongString:
    case Amf0Marker::XmlDocument: {
        std::uint32_t length;
        std::string_view text;
        if (!m_in.readU32(length) || !m_in.readBytes(length, text) || !m_in.charge(text.size()))
            return false;
        out = marker == static_cast<std::uint8_t>(Amf0Marker::LongString) ? Value(text)
                                                                          : Value::xml(std::string(text), true);
        return true;
    }
    case Amf0Marker::Null: out = Value(); return true;
    case Amf0Marker::Undefined: out = Value::undefined(); return true;
    case Amf0Marker::Object: return readObjectBody(out, false, false);
    case Amf0Marker::TypedObject: return readObjectBody(out, true, false);
    case Amf0Marker::EcmaArray: return readObjectBody(out, false, true);
    case Amf0Marker::StrictArray: return readStrictArray(out);
    case Amf0Marker::Reference: {
        std::uint16_t index;
        if (!m_in.readU16(index))
            return false;
        // Valid indices stop at size - 1: with three containers met so far, index 2 resolves and
        // index 3 fails.
        if (index >= m_objects.size())
            return m_in.fail("object reference " + std::to_string(index) + " out of range ("
                + std::to_string(m_objects.size()) + " objects)");
        // An unfinished slot still holds the default Value, so copying it would quietly give null
        // in place of the enclosing container.
        if (!m_complete[index])
            return m_in.fail("object reference " + std::to_string(index) + " points into itself (a cycle)");
        out = m_objects[index];
        return true;
    }
    case Amf0Marker::Date: {
        double ms;
        std::uint16_t timeZone; // read and ignored: the value is UTC
        if (!m_in.readDouble(ms) || !m_in.readU16(timeZone))
            return false;
        out = Value::date(AmfDate::toSeconds(ms));
        return true;
    }
    case Amf0Marker::SwitchToAmf3:
        // The AMF3 decoder reads from the same input, so the position simply carries on after its
        // value.
        if (!m_amf3)
            m_amf3 = std::make_unique<Amf3Decoder>(m_in);
        return m_amf3->readValue(out);
    case Amf0Marker::ObjectEnd:
        // Moves back onto the marker just read, so the input stands at the offending byte when the
        // failure is raised.
        m_in.seek(m_in.position() - 1);
        return m_in.fail("object end marker where a value was expected");
    default: break;
    }
    m_in.seek(m_in.position() - 1);
    return m_in.fail("unsupported AMF0 marker " + hexMarker(marker));
}

// Properties up to the empty name followed by the object end marker. An empty name followed by
// any other marker is an ordinary property whose name is empty.
bool Amf0Decoder::readProperties(Dictionary& out)
{
    for (;;) {
        std::string_view name;
        if (!readShortString(name))
            return false;
        if (name.empty()) {
            std::uint8_t next;
            // Peeked, not read, because the byte may belong to a value: 00 00 09 ends the
            // properties, while in 00 00 05 the 05 must stay for readValue, which makes it a null
            // under an empty name.
            if (!m_in.peekU8(next))
                return false;
            if (next == static_cast<std::uint8_t>(Amf0Marker::ObjectEnd)) {
                m_in.seek(m_in.position() + 1);
                return true;
            }
        }
        Value value;
        if (!m_in.charge(name.size() + kAmf0EntryCost) || !readValue(value))
            return false;
        m_in.setKeeping(out, name, std::move(value));
    }
}

bool Amf0Decoder::readObjectBody(Value& out, bool typed, bool ecma)
{
    std::string_view className;
    if (typed && (!readShortString(className) || !m_in.charge(className.size())))
        return false;
    std::uint32_t countHint;
    // The count is consumed because the properties start right after it. Nothing else uses it: the
    // end marker alone ends the reading.
    if (ecma && !m_in.readU32(countHint))
        return false;
    // Held until the function returns, so it covers the recursion through readProperties and
    // bounds how deep nested input can drive the stack.
    AmfDepthGuard guard(m_in);
    if (!guard)
        return false;
    const std::size_t slot = reserveObject();
    Dictionary members;
    if (!readProperties(members))
        return false;
    if (ecma) {
        // All members go to the associative part, even those with numeric names: an entry named
        // "0" does not become a dense item.
        out = Value::array();
        out.mutableAssoc() = std::move(members);
    } else if (typed) {
        out = Value::object(std::string(className), std::move(members));
        m_in.attachRecord(out);
    } else {
        out = Value(std::move(members));
    }
    // Stored by slot and not at the back of the table, since nested containers have added their
    // own entries meanwhile.
    m_objects[slot] = out;
    m_complete[slot] = true;
    return true;
}

bool Amf0Decoder::readStrictArray(Value& out)
{
    std::uint32_t count;
    if (!m_in.readU32(count))
        return false;
    // Every item takes at least its marker byte, so a count above the bytes left cannot be met.
    // Checked before the reserve below, or a few bytes claiming 4294967295 items would ask for
    // memory for all of them.
    if (count > m_in.remaining())
        return m_in.fail("array of " + std::to_string(count) + " items runs past the end");
    AmfDepthGuard guard(m_in);
    if (!guard)
        return false;
    const std::size_t slot = reserveObject();
    std::vector<Value> items;
    items.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Value item;
        if (!readValue(item))
            return false;
        items.push_back(std::move(item));
    }
    out = Value::array(std::move(items));
    m_objects[slot] = out;
    m_complete[slot] = true;
    return true;
}

} // namespace tessaly
