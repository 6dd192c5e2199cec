/*
 * Writes a Value tree as AMF0 bytes, with writeValue recursing through writeArray and writeKeyed.
 * Both ask writeReference first, which either settles the container or registers it and leaves the
 * body to them. Container identities, the values kept alive behind them and the AMF3 encoder last
 * as long as the encoder, so references work across everything it writes. Failures are kept in the
 * shared AmfOutput, and after one the bytes are incomplete.
 */
#include "amf/Amf0Encoder.h"

#include "amf/AmfDate.h"
#include "amf/AmfMarkers.h"
#include "amf/EncodableRecord.h"
#include "amf/KeyedEncoder.h"

namespace tessaly {

namespace {

void marker(AmfOutput& out, Amf0Marker m)
{
    out.writeU8(static_cast<std::uint8_t>(m));
}

// Indices are written in 16 bits, so the table holds 0 to 65535 and no more.
constexpr std::size_t kMaxReferences = 0x10000;

} // namespace

Amf0Encoder::Amf0Encoder(AmfOutput& output)
    : m_out(output)
{
}

Amf0Encoder::~Amf0Encoder() = default;

Result<std::vector<std::uint8_t>> Amf0Encoder::encode(const Value& value, const AmfEncodeOptions& options)
{
    std::vector<std::uint8_t> bytes;
    AmfOutput output(bytes, options);
    Amf0Encoder encoder(output);
    // The output is asked too, because calls such as writeU8 and writeDouble have no result looked
    // at here.
    if (!encoder.writeValue(value) || output.failed())
        return Result<std::vector<std::uint8_t>>::failure(output.error());
    output.bytes();
    return bytes;
}

bool Amf0Encoder::writeShortString(std::string_view text)
{
    // The length field has 16 bits: 65535 still fits, but 65536 would be written as 0 and the
    // name's bytes then read as whatever should follow it.
    if (text.size() > 0xffff)
        return m_out.fail("a name of " + std::to_string(text.size()) + " bytes is too long for AMF0");
    m_out.writeU16(static_cast<std::uint16_t>(text.size()));
    m_out.writeBytes(text);
    return true;
}

// True means the caller has nothing left to write: a reference went out, or the output failed,
// which is why callers return !m_out.failed(). False means the container is now registered and its
// body must follow.
bool Amf0Encoder::writeReference(const Value& value)
{
    auto it = m_objects.find(value.identity());
    if (it != m_objects.end()) {
        marker(m_out, Amf0Marker::Reference);
        m_out.writeU16(it->second);
        return true;
    }
    if (m_objects.size() < kMaxReferences) {
        // Numbered before the contents are written, in the order Amf0Decoder reserves its slots:
        // the outermost container is 0. A container that holds itself therefore comes out as a
        // reference to an unfinished one, which that decoder refuses.
        m_objects.emplace(value.identity(), static_cast<std::uint16_t>(m_objects.size()));
        // The tables are keyed by address. Keeping the value stops a later container from being
        // given a freed address and being mistaken for this one.
        m_alive.push_back(value);
        return false;
    }
    // Past the table a shared container could only be repeated inline, and a graph that shares
    // containers level by level would double with every level.
    if (!m_unreferenced.insert(value.identity()).second) {
        m_out.fail("a container met again after the AMF0 reference table's " + std::to_string(kMaxReferences)
            + " entries cannot be written without repeating it");
        return true;
    }
    m_alive.push_back(value);
    return false;
}

bool Amf0Encoder::switchToAmf3(const Value& value)
{
    // Values written this way never enter m_objects, so they do not shift the AMF0 indices. One
    // AMF3 encoder serves all switches, matching the single AMF3 decoder on the reading side.
    marker(m_out, Amf0Marker::SwitchToAmf3);
    if (!m_amf3)
        m_amf3 = std::make_unique<Amf3Encoder>(m_out);
    return m_amf3->writeValue(value);
}

bool Amf0Encoder::writeValue(const Value& value)
{
    if (m_out.failed())
        return false;
    switch (value.kind()) {
    case ValueKind::Null: marker(m_out, Amf0Marker::Null); return true;
    case ValueKind::Undefined: marker(m_out, Amf0Marker::Undefined); return true;
    case ValueKind::Bool:
        marker(m_out, Amf0Marker::Boolean);
        m_out.writeU8(value.asBool() ? 1 : 0);
        return true;
    case ValueKind::Integer:
    case ValueKind::Double:
        marker(m_out, Amf0Marker::Number);
        m_out.writeDouble(value.asDouble());
        return true;
    case ValueKind::String: {
        const std::string& text = value.asString();
        if (text.size() <= 0xffff) {
            marker(m_out, Amf0Marker::String);
            m_out.writeU16(static_cast<std::uint16_t>(text.size()));
        } else {
            if (text.size() > 0xffffffffu)
                return m_out.fail("string too long for AMF0");
            marker(m_out, Amf0Marker::LongString);
            m_out.writeU32(static_cast<std::uint32_t>(text.size()));
        }
        m_out.writeBytes(text);
        return true;
    }
    case ValueKind::Date:
        marker(m_out, Amf0Marker::Date);
        m_out.writeDouble(AmfDate::toMilliseconds(value.asDate()));
        // The time zone field, which Amf0Decoder reads and ignores.
        m_out.writeU16(0);
        return true;
    case ValueKind::Xml: {
        if (!value.asXml().document)
            return switchToAmf3(value);
        const std::string& text = value.asXml().text;
        if (text.size() > 0xffffffffu)
            return m_out.fail("XML too long for AMF0");
        marker(m_out, Amf0Marker::XmlDocument);
        m_out.writeU32(static_cast<std::uint32_t>(text.size()));
        m_out.writeBytes(text);
        return true;
    }
    case ValueKind::Array: return writeArray(value);
    case ValueKind::Dictionary:
    case ValueKind::Object: return writeKeyed(value);
    case ValueKind::Bytes:
    case ValueKind::Vector:
    case ValueKind::Map: return switchToAmf3(value);
    }
    return m_out.fail("unknown value kind");
}

bool Amf0Encoder::writeProperties(const Dictionary& members)
{
    for (const auto& [name, item] : members) {
        // An empty name is unambiguous: no value starts with the object end marker.
        if (!writeShortString(name) || !writeValue(item))
            return false;
    }
    // An empty name and then the end marker, the pair at which readProperties in the decoder
    // stops.
    m_out.writeU16(0);
    marker(m_out, Amf0Marker::ObjectEnd);
    return true;
}

bool Amf0Encoder::writeArray(const Value& value)
{
    if (writeReference(value))
        return !m_out.failed();
    // Taken after the reference check, since a container already written needs no further nesting.
    AmfOutputDepthGuard guard(m_out);
    if (!guard)
        return false;
    const auto& items = value.items();
    const auto& assoc = value.assoc();
    if (items.size() + assoc.size() > 0xffffffffu)
        return m_out.fail("array too long for AMF0");
    if (assoc.empty()) {
        marker(m_out, Amf0Marker::StrictArray);
        m_out.writeU32(static_cast<std::uint32_t>(items.size()));
        for (const auto& item : items)
            if (!writeValue(item))
                return false;
        return true;
    }
    marker(m_out, Amf0Marker::EcmaArray);
    m_out.writeU32(static_cast<std::uint32_t>(items.size() + assoc.size()));
    // Two items and one entry "x" give a count of 3 and the names "0", "1" and "x". Amf0Decoder
    // puts all three in the associative part, so the dense items do not come back as dense.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!writeShortString(std::to_string(i)) || !writeValue(items[i]))
            return false;
    }
    return writeProperties(assoc);
}

bool Amf0Encoder::writeKeyed(const Value& value)
{
    if (writeReference(value))
        return !m_out.failed();
    AmfOutputDepthGuard guard(m_out);
    if (!guard)
        return false;
    const ObjectData* data = value.objectData();
    Value encoded;
    if (data) {
        // A record is encoded afresh and that result's members are written, not those held beside
        // the record. The reference above was registered for the original value, so meeting the
        // same object again gives a reference and not a second encoding.
        if (const auto* record = dynamic_cast<const EncodableRecord*>(data->record.get())) {
            encoded = KeyedEncoder::encode(*record);
            m_alive.push_back(encoded);
            // From here data points into encoded, which is declared outside these blocks so that
            // it outlives the writing below.
            data = encoded.objectData();
        }
    }
    // An object with an empty class name is written like a dictionary, and Amf0Decoder reads it
    // back as one.
    if (!data || data->className().empty()) {
        marker(m_out, Amf0Marker::Object);
        return writeProperties(data ? data->members : value.entries());
    }
    marker(m_out, Amf0Marker::TypedObject);
    return writeShortString(data->className()) && writeProperties(data->members);
}

} // namespace tessaly
