/*
 * Writes a Value tree as AMF3 bytes. writeValue picks the form by kind, and containers call it
 * again for what they hold. Texts, objects and traits already written go out as an index into
 * tables that must number entries exactly as a reader does, so an entry is made at the point where
 * its inline form is written. The tables keep views and addresses rather than copies, so what they
 * point to has to stay alive until reset; m_level, m_alive and m_ownTexts see to that.
 */
#include "amf/Amf3Encoder.h"

#include "amf/AmfDate.h"
#include "amf/AmfMarkers.h"
#include "amf/EncodableRecord.h"
#include "amf/KeyedEncoder.h"

#include <cmath>

namespace tessaly {

namespace {

void marker(AmfOutput& out, Amf3Marker m)
{
    out.writeU8(static_cast<std::uint8_t>(m));
}

} // namespace

Amf3Encoder::Amf3Encoder(AmfOutput& output)
    : m_out(output)
{
}

void Amf3Encoder::reset()
{
    m_strings.reset();
    // The string table may hold views into these texts, so both are emptied in the same reset.
    m_ownTexts.clear();
    m_objects.reset();
    m_objectCount = 0;
    m_alive.clear();
    m_traits.clear();
    m_traitsByHash.clear();
    // This is an index into m_traits, so it must not outlive the entries just cleared. The value
    // -1 makes the next object skip the shortcut and search the table.
    m_lastTraits = -1;
}

Result<std::vector<std::uint8_t>> Amf3Encoder::encode(const Value& value, const AmfEncodeOptions& options)
{
    std::vector<std::uint8_t> bytes;
    AmfOutput output(bytes, options);
    Amf3Encoder encoder(output);
    // Both are asked because many writes return nothing: writeValue returns true for a null even
    // when the output has failed, and no later value would notice it.
    if (!encoder.writeValue(value) || output.failed())
        return Result<std::vector<std::uint8_t>>::failure(output.error());
    output.bytes();
    return bytes;
}

bool Amf3Encoder::tooLong(std::size_t length)
{
    return m_out.fail("length " + std::to_string(length) + " too large for AMF3");
}

bool Amf3Encoder::writeString(std::string_view text, bool lasting)
{
    // The empty string is never a table entry.
    if (text.empty()) {
        // An inline header for length 0, that is 0 << 1 | 1. The same byte ends key and member
        // lists, which is why a key in such a list may not be empty.
        m_out.writeU8(0x01);
        return true;
    }
    // The probe is reused by the add below, so the text is hashed once. Nothing may enter the
    // table between the two.
    const auto probe = m_strings.probe(text, AmfTextHash {}(text));
    if (probe.index != m_strings.kAbsent) {
        // A clear low bit marks a reference, so text 3 is written as 6.
        m_out.writeU29(probe.index << 1);
        return true;
    }
    if (!writeLength(text.size()))
        return false;
    m_out.writeBytes(text);
    // The next index is the current size, and it has to fit in a reference later. Once the table
    // is full, further new texts are written inline each time they occur.
    if (m_strings.size() <= kAmf3MaxLength) {
        // The table stores the view itself. A text that may go away before the next reset is
        // copied first and the view is pointed at the copy.
        if (!lasting)
            text = m_ownTexts.emplace_back(text);
        m_strings.add(probe, text, static_cast<std::uint32_t>(m_strings.size()));
    }
    return true;
}

// Writes a reference to a container seen before; otherwise enters it in the table (before its
// contents, as readers number them) and returns false so the caller writes it inline.
bool Amf3Encoder::writeReference(const Value& value)
{
    // Containers are matched by identity, not by content: two equal but separate arrays are both
    // written in full.
    const void* id = value.identity();
    const auto probe = m_objects.probe(id);
    if (probe.index != m_objects.kAbsent) {
        m_out.writeU29(probe.index << 1);
        return true;
    }
    if (m_objectCount <= kAmf3MaxLength) {
        m_objects.add(probe, id, m_objectCount++);
        // A container inside another one lives as long as the outer one does (it must not change
        // while written); only an outermost one, which the caller may drop, is held here.
        if (m_level == 0)
            m_alive.push_back(value);
    }
    return false;
}

// The scalars that fill replies are written here in line; every other kind has its own call, so
// this stays small enough to enter cheaply once per value.
bool Amf3Encoder::writeValue(const Value& value)
{
    // Raw writes are not checked one by one. A failure in any of them stops the work here, at the
    // next value.
    if (m_out.failed())
        return false;
    switch (value.kind()) {
    case ValueKind::Undefined: marker(m_out, Amf3Marker::Undefined); return true;
    case ValueKind::Null: marker(m_out, Amf3Marker::Null); return true;
    case ValueKind::Bool: marker(m_out, value.asBool() ? Amf3Marker::True : Amf3Marker::False); return true;
    case ValueKind::Integer: {
        const std::int64_t i = value.asInt();
        // The integer form has 29 bits, from -268435456 to 268435455. The mask turns -1 into
        // 0x1fffffff, which the decoder sign-extends again. An integer outside the range, such as
        // 300000000, is sent as a double and is read back as one.
        if (i >= kAmf3IntegerMin && i <= kAmf3IntegerMax)
            m_out.writeMarkedU29(
                static_cast<std::uint8_t>(Amf3Marker::Integer), static_cast<std::uint32_t>(i) & 0x1fffffff);
        else
            m_out.writeMarkedDouble(static_cast<std::uint8_t>(Amf3Marker::Double), static_cast<double>(i));
        return true;
    }
    case ValueKind::Double:
        m_out.writeMarkedDouble(static_cast<std::uint8_t>(Amf3Marker::Double), value.asDouble());
        return true;
    // A string at the top level belongs to a value the caller may drop, so it is not lasting.
    // Inside a container it lives as long as the outermost one, which m_alive holds.
    case ValueKind::String: marker(m_out, Amf3Marker::String); return writeString(value.asString(), m_level > 0);
    case ValueKind::Array: return writeArray(value);
    case ValueKind::Dictionary:
    case ValueKind::Object: return writeKeyed(value);
    default: return writeOther(value);
    }
}

bool Amf3Encoder::writeOther(const Value& value)
{
    switch (value.kind()) {
    case ValueKind::Date:
        // A date takes an object index like any container; the same date again is a reference.
        marker(m_out, Amf3Marker::Date);
        // The marker goes out before the lookup, here and for every referenceable kind, because a
        // reference follows the marker just as inline contents do.
        if (writeReference(value))
            return true;
        m_out.writeU8(0x01);
        m_out.writeDouble(AmfDate::toMilliseconds(value.asDate()));
        return true;
    case ValueKind::Xml: {
        marker(m_out, value.asXml().document ? Amf3Marker::XmlDocument : Amf3Marker::Xml);
        if (writeReference(value))
            return true;
        const std::string& text = value.asXml().text;
        if (!writeLength(text.size()))
            return false;
        m_out.writeBytes(text);
        return true;
    }
    case ValueKind::Bytes: {
        marker(m_out, Amf3Marker::ByteArray);
        if (writeReference(value))
            return true;
        const auto& data = value.asBytes();
        if (!writeLength(data.size()))
            return false;
        m_out.writeBytes(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        return true;
    }
    case ValueKind::Vector: return writeVector(value);
    case ValueKind::Map: return writeMap(value);
    default: return m_out.fail("unknown value kind");
    }
}

namespace {

// Counts the containers being written, on every path out.
class Level {
public:
    // The increment yields the counter itself and not a copy, so the member refers to the
    // encoder's own count and the destructor lowers that.
    explicit Level(std::size_t& level)
        : m_level(++level)
    {
    }
    ~Level() { --m_level; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

private:
    std::size_t& m_level;
};

// The hash so far is multiplied before the part is mixed in, so the starting value, 1 or 2 for the
// dynamic flag, affects the result.
std::size_t mix(std::size_t hash, std::string_view part)
{
    return hash * 1099511628211u ^ AmfTextHash {}(part);
}

} // namespace

bool Amf3Encoder::writeArray(const Value& value)
{
    marker(m_out, Amf3Marker::Array);
    if (writeReference(value))
        return true;
    AmfOutputDepthGuard guard(m_out);
    // Raised after writeReference, which needs the level outside this array, and before the items,
    // whose texts then count as lasting.
    Level level(m_level);
    const auto& items = value.items();
    if (!guard || !writeLength(items.size()))
        return false;
    for (const auto& [key, item] : value.assoc()) {
        // The reader takes an empty key as the end of the associative part and would read the
        // value after it as a dense item, so it is an error.
        if (key.empty())
            return m_out.fail("an array key may not be empty in AMF3");
        if (!writeString(key) || !writeValue(item))
            return false;
    }
    m_out.writeU8(0x01);
    for (const auto& item : items)
        if (!writeValue(item))
            return false;
    return true;
}

bool Amf3Encoder::writeKeyed(const Value& value)
{
    marker(m_out, Amf3Marker::Object);
    if (writeReference(value))
        return true;
    AmfOutputDepthGuard guard(m_out);
    Level level(m_level);
    if (!guard)
        return false;
    // A dictionary goes out as an anonymous dynamic object with no sealed members, the one form
    // the decoder turns back into a dictionary.
    if (value.isDictionary())
        return writeObjectBody({}, value.entries(), 0, true);
    const ObjectData* data = value.objectData();
    // An object without a record gives a null pointer here, for which the cast yields null, and
    // falls through to the generic path.
    if (const auto* record = dynamic_cast<const EncodableRecord*>(data->record.get())) {
        Value encoded = KeyedEncoder::encode(*record);
        // The tables keep views of this temporary's names and texts and the identities of
        // containers inside it, and as m_level is above 0 nothing else would hold them. The record
        // itself was looked up by its own identity, so writing it again gives a reference.
        m_alive.push_back(encoded);
        const ObjectData* own = encoded.objectData();
        return writeObjectBody(own->className(), own->members, own->sealedCount, own->dynamic);
    }
    return writeObjectBody(data->className(), data->members, data->sealedCount, data->dynamic);
}

bool Amf3Encoder::writeObjectBody(
    std::string_view className, const Dictionary& members, std::size_t sealedCount, bool dynamic)
{
    // sealedCount may exceed the members present, so it is cut to their number before it is used
    // as an index bound.
    const std::size_t sealed = std::min(sealedCount, members.size());
    // Members past the sealed ones can be written only as dynamic pairs, so their presence forces
    // the flag. With sealedCount 2 and 3 members, the third goes out with its name.
    dynamic = dynamic || sealed < members.size();

    // Traits are shared by class name, dynamic flag and sealed names. Objects of one class mostly
    // come in a row, so the traits used last are tried first; the table is keyed by the class
    // name and member count, and the names are compared only there.
    std::int64_t found = -1;
    // Stays 0 when the last traits match. That is harmless, because the hash is used further down
    // only when no traits were found, and then it has been computed.
    std::size_t hash = 0;
    if (m_lastTraits >= 0 && sameTraits(m_traits[std::size_t(m_lastTraits)], className, dynamic, members, sealed)) {
        found = m_lastTraits;
    } else {
        hash = mix(dynamic ? 1 : 2, className) ^ sealed * 0x9e3779b97f4a7c15u;
        found = findTraits(hash, className, dynamic, members, sealed);
    }
    if (found >= 0) {
        m_lastTraits = found;
        // Bit 0 marks an inline object and a clear bit 1 a traits reference, so traits 1 gives
        // 0x05.
        m_out.writeU29(static_cast<std::uint32_t>(found) << 2 | 0x01);
    } else {
        // The count is shifted by 4 where a plain length is shifted by 1, so it has three bits
        // less to fit in. A traits index is shifted by 2, hence the limit of half kAmf3MaxLength
        // further down.
        if (sealed > (kAmf3MaxLength >> 3))
            return m_out.fail("too many sealed members for AMF3");
        // Two sealed members on a dynamic object give 0x20 | 0x08 | 0x03, that is 0x2b. The
        // externalizable bit 0x04 is never set.
        m_out.writeU29(static_cast<std::uint32_t>(sealed << 4 | (dynamic ? 0x08 : 0) | 0x03));
        if (!writeString(className))
            return false;
        for (std::size_t i = 0; i < sealed; ++i)
            if (!writeString(members.keyAt(i)))
                return false;
        if (m_traits.size() < (kAmf3MaxLength >> 1)) {
            Traits traits { className, dynamic, {}, members.sharedNames() };
            traits.sealed.reserve(sealed);
            for (std::size_t i = 0; i < sealed; ++i)
                traits.sealed.push_back(members.keyAt(i));
            m_traitsByHash.emplace(hash, static_cast<std::uint32_t>(m_traits.size()));
            m_lastTraits = static_cast<std::int64_t>(m_traits.size());
            m_traits.push_back(std::move(traits));
        }
    }
    // Sealed values follow without names, in the order of the traits, so this loop must run over
    // the same members as the one that wrote the names.
    for (std::size_t i = 0; i < sealed; ++i)
        if (!writeValue(members.valueAt(i)))
            return false;
    if (dynamic) {
        for (std::size_t i = sealed; i < members.size(); ++i) {
            if (members.keyAt(i).empty())
                return m_out.fail("a dynamic member name may not be empty in AMF3");
            if (!writeString(members.keyAt(i)) || !writeValue(members.valueAt(i)))
                return false;
        }
        m_out.writeU8(0x01);
    }
    return true;
}

std::int64_t Amf3Encoder::findTraits(
    std::size_t hash, std::string_view className, bool dynamic, const Dictionary& members, std::size_t sealed) const
{
    // Several traits can share a hash, for instance one class seen with different names but the
    // same member count, so each candidate is compared in full.
    auto [it, end] = m_traitsByHash.equal_range(hash);
    for (; it != end; ++it)
        if (sameTraits(m_traits[it->second], className, dynamic, members, sealed))
            return it->second;
    return -1;
}

bool Amf3Encoder::sameTraits(
    const Traits& traits, std::string_view className, bool dynamic, const Dictionary& members, std::size_t sealed)
{
    if (traits.dynamic != dynamic || traits.sealed.size() != sealed || !amfSameText(traits.className, className))
        return false;
    // Two objects with the same name list and the same sealed count have the same sealed names, so
    // comparing the addresses saves the loop. Different lists may still hold equal names and are
    // compared one by one.
    if (traits.names && traits.names.get() == members.names())
        return true;
    for (std::size_t i = 0; i < sealed; ++i)
        if (!amfSameText(traits.sealed[i], members.keyAt(i)))
            return false;
    return true;
}

bool Amf3Encoder::writeVector(const Value& value)
{
    const VectorData* data = value.vectorData();
    switch (data->type) {
    case VectorType::Int: marker(m_out, Amf3Marker::VectorInt); break;
    case VectorType::Uint: marker(m_out, Amf3Marker::VectorUint); break;
    case VectorType::Double: marker(m_out, Amf3Marker::VectorDouble); break;
    case VectorType::Object: marker(m_out, Amf3Marker::VectorObject); break;
    }
    if (writeReference(value))
        return true;
    AmfOutputDepthGuard guard(m_out);
    Level level(m_level);
    if (!guard || !writeLength(data->items.size()))
        return false;
    m_out.writeU8(data->fixed ? 1 : 0);
    if (data->type == VectorType::Object) {
        if (!writeString(data->objectType))
            return false;
        for (const auto& item : data->items)
            if (!writeValue(item))
                return false;
        return true;
    }
    // Numbers are written bare, without markers, at the fixed width the vector's marker implies,
    // so each item must fit that type exactly or the whole write fails.
    for (const auto& item : data->items) {
        if (!item.isNumber())
            return m_out.fail("a number vector holds " + item.describe());
        if (data->type == VectorType::Double) {
            m_out.writeDouble(item.asDouble());
            continue;
        }
        const double d = item.asDouble();
        const std::int64_t i = item.asInt();
        // A double is accepted when it has no fraction: 3.0 passes and 3.5 does not. NaN differs
        // from its own truncation and is refused as well.
        const bool whole = item.isInteger() || d == std::trunc(d);
        const bool fits
            = data->type == VectorType::Int ? (i >= INT32_MIN && i <= INT32_MAX) : (i >= 0 && i <= UINT32_MAX);
        if (!whole || !fits)
            return m_out.fail("vector item " + item.describe() + " out of range");
        // The cast keeps the low 32 bits, so -1 in an int vector becomes 0xffffffff, which the
        // decoder casts back. In a uint vector -1 has already been refused.
        m_out.writeU32(static_cast<std::uint32_t>(i));
    }
    return true;
}

bool Amf3Encoder::writeMap(const Value& value)
{
    marker(m_out, Amf3Marker::Dictionary);
    if (writeReference(value))
        return true;
    const MapData* data = value.mapData();
    AmfOutputDepthGuard guard(m_out);
    Level level(m_level);
    if (!guard || !writeLength(data->entries.size()))
        return false;
    m_out.writeU8(data->weakKeys ? 1 : 0);
    // Keys go through writeValue like the items, so they may be of any kind that it can write, and
    // they take table indexes before their item does.
    for (const auto& [key, item] : data->entries)
        if (!writeValue(key) || !writeValue(item))
            return false;
    return true;
}

} // namespace tessaly
