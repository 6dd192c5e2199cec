/*
 * Turns AMF3 bytes into a Value tree. readValue takes a marker byte, makes scalars and strings at
 * once and passes containers on to their own readers, which call readValue again for what they
 * hold. All of them share tables of strings, objects and traits that fill in reading order,
 * because later bytes name earlier entries by index. A container therefore takes its table slot
 * before its contents are read and is marked complete afterwards. Each read returns false on
 * failure and passes it straight up, while decoded sizes are charged to the input's budget on the
 * way.
 */
#include "amf/Amf3Decoder.h"

#include "amf/AmfDate.h"
#include "amf/AmfDecode.h"

#include <algorithm>
#include <memory>

namespace tessaly {

namespace {

// Per-entry overhead of a dictionary member beyond its key text (entry, index node).
constexpr std::size_t kEntryCost = 64;

} // namespace

Amf3Decoder::Amf3Decoder(AmfInput& input)
    : m_in(input)
{
}

void Amf3Decoder::reset()
{
    // The tables go together. m_stringValues is indexed like m_strings and m_plainObjects like
    // m_objects, so clearing one alone would leave values of the old context under the new
    // context's indexes.
    m_strings.clear();
    m_stringValues.clear();
    m_objects.clear();
    m_plainObjects.clear();
    m_traits.clear();
}

Result<Value> Amf3Decoder::decode(std::span<const std::uint8_t> bytes, const AmfDecodeOptions& options)
{
    // The decoder is a temporary made for this one value, so its tables start empty and nothing
    // carries over from one call to the next.
    return decodeWholeAmfValue(
        bytes, options, [](AmfInput& input, Value& out) { return Amf3Decoder(input).readValue(out); });
}

// In line in its callers: a text's value, read for most values of a text table, then takes no
// call, and its error path is out of line, so the path read takes a small frame.
[[gnu::always_inline]] inline bool Amf3Decoder::readString(std::string_view& out, std::size_t& index, bool& reference)
{
    std::uint32_t header;
    if (!m_in.readU29(header))
        return false;
    // The low bit tells a reference from an inline text, and the rest is the index or the byte
    // length. A header of 6 refers to text 3, while 7 announces 3 bytes that follow.
    reference = !(header & 1);
    if (reference) {
        index = header >> 1;
        if (index >= m_strings.size())
            return failStringReference(index);
        out = m_strings[index];
        return true;
    }
    std::string_view text;
    if (!m_in.readBytes(header >> 1, text))
        return false;
    out = text;
    // The empty string is never a table entry.
    index = m_strings.size();
    if (text.empty())
        return true;
    // Made from its two words: a copy of the view would load it whole from the two stores that
    // wrote its halves, which the core does not forward and waits on.
    m_strings.emplace_back(text.data(), text.size());
    // Charges for the table entry and also for the Value that m_stringValues may later hold beside
    // it, so readSharedText can grow that table without a charge of its own.
    return m_in.charge(sizeof(std::string_view) + sizeof(Value));
}

bool Amf3Decoder::failStringReference(std::size_t index)
{
    return m_in.fail("string reference " + std::to_string(index) + " out of range (" + std::to_string(m_strings.size())
        + " strings)");
}

// For keys, names and class names, whose callers need the text alone and not its place in the
// table.
bool Amf3Decoder::readString(std::string_view& out)
{
    std::size_t index;
    bool reference;
    return readString(out, index, reference);
}

bool Amf3Decoder::readStringValue(Value& out)
{
    std::string_view text;
    std::size_t index;
    bool reference;
    // The length is charged for references too, so a few bytes that name a long text again cost
    // the budget as much as the text itself did.
    if (!readString(text, index, reference) || !m_in.charge(text.size()))
        return false;
    // A long text is shared once it is met again: most texts are read once and are cheapest made
    // in place. A short one is held in place by every value that has it.
    if (!reference || text.size() <= Value::kInlineText) {
        out.assignText(text, m_in.arena());
        return true;
    }
    return readSharedText(text, index, out);
}

bool Amf3Decoder::readSharedText(std::string_view text, std::size_t index, Value& out)
{
    // Grown when first needed, up to the full size of m_strings, so a context without repeated
    // long texts never fills it. The index is below that size because readString checked it, so it
    // is valid after the resize.
    if (index >= m_stringValues.size())
        m_stringValues.resize(m_strings.size());
    Value& shared = m_stringValues[index];
    // A slot starts out null and turns into a string on the first reference. The first inline
    // reading does not fill it, since that value was made in place; later references copy this
    // one.
    if (!shared.isString())
        shared = Value::sharedText(text, m_in.arena());
    out = shared;
    return true;
}

// Takes the next object index and leaves the entry incomplete. Containers call this before reading
// their contents, so an outer object has a lower index than the ones inside it, and a reference to
// it from within is refused.
std::size_t Amf3Decoder::reserveObject()
{
    m_objects.emplace_back();
    return m_objects.size() - 1;
}

// Call this once the value is final, since the entry borrows the data it has at this moment. It
// takes an index and not a reference to the entry, because nested objects may have grown m_objects
// and moved its entries since the slot was reserved.
void Amf3Decoder::completeObject(std::size_t index, const Value& value)
{
    const Value::Borrowed borrowed = value.borrow();
    m_objects[index] = ObjectEntry { borrowed.data, borrowed.kind, true };
    if (!borrowed.data)
        m_plainObjects.emplace_back(index, value);
}

// Reads the U29 header of a referenceable value. A reference resolves from the object table;
// otherwise header >> 1 is the inline length or count.
bool Amf3Decoder::readInline(std::uint32_t& header, Value& out, bool& isReference)
{
    if (!m_in.readU29(header))
        return false;
    isReference = !(header & 1);
    // An inline value leaves `out` untouched and takes no slot here. The caller reserves one,
    // because containers must do so before reading on and the others when they are done.
    if (!isReference)
        return true;
    const std::uint32_t index = header >> 1;
    if (index >= m_objects.size())
        return m_in.fail("object reference " + std::to_string(index) + " out of range ("
            + std::to_string(m_objects.size()) + " objects)");
    const ObjectEntry& entry = m_objects[index];
    if (!entry.complete)
        return m_in.fail("object reference " + std::to_string(index) + " points into itself (a cycle)");
    if (entry.data) {
        out = Value::fromBorrowed(Value::Borrowed { entry.data, entry.kind });
        return true;
    }
    // A complete entry without data has its value in this list under the same index. The search is
    // linear, which suits a list that grows only for objects without shared data.
    for (const auto& [at, plain] : m_plainObjects)
        if (at == index)
            out = plain;
    return true;
}

// Scalars and strings are read here; containers out of line, so the common values take a
// small frame. In line in an array's loop, whose items then take a dispatch of their own.
[[gnu::always_inline]] inline bool Amf3Decoder::readFresh(Value& out)
{
    std::uint8_t marker;
    // Every value pays a fixed cost next to its marker, before anything is built, so even one-byte
    // values such as null use up the budget.
    if (!m_in.readU8(marker) || !m_in.charge(AmfInput::kValueCost))
        return false;
    switch (static_cast<Amf3Marker>(marker)) {
    case Amf3Marker::Integer: {
        std::uint32_t u;
        if (!m_in.readU29(u))
            return false;
        // Sign-extend the 29 bits.
        out = Value::integer(static_cast<std::int32_t>(u << 3) >> 3);
        return true;
    }
    case Amf3Marker::String: return readStringValue(out);
    case Amf3Marker::Double: {
        double d;
        if (!m_in.readDouble(d))
            return false;
        out = Value(d);
        return true;
    }
    case Amf3Marker::Undefined: out = Value::undefined(); return true;
    case Amf3Marker::Null: out = Value(); return true;
    case Amf3Marker::False: out = Value(false); return true;
    case Amf3Marker::True: out = Value(true); return true;
    default: return readContainer(marker, out);
    }
}

bool Amf3Decoder::readValue(Value& out)
{
    // A caller's slot normally holds nothing yet; what it held may be in the object table.
    if (out.kind() >= ValueKind::Date)
        m_in.keep(std::move(out));
    return readFresh(out);
}

bool Amf3Decoder::readContainer(std::uint8_t marker, Value& out)
{
    switch (static_cast<Amf3Marker>(marker)) {
    case Amf3Marker::XmlDocument: return readTextObject(out, true);
    case Amf3Marker::Xml: return readTextObject(out, false);
    case Amf3Marker::Date: return readDate(out);
    case Amf3Marker::Array: return readArray(out);
    case Amf3Marker::Object: return readObject(out);
    case Amf3Marker::ByteArray: return readByteArray(out);
    case Amf3Marker::VectorInt:
    case Amf3Marker::VectorUint:
    case Amf3Marker::VectorDouble:
    case Amf3Marker::VectorObject: return readVector(static_cast<Amf3Marker>(marker), out);
    case Amf3Marker::Dictionary: return readDictionary(out);
    default: break;
    }
    // The marker has been consumed by now. Stepping back one byte leaves the input standing on the
    // marker when the error is raised.
    m_in.seek(m_in.position() - 1);
    return m_in.fail("unknown AMF3 marker " + std::to_string(marker));
}

// Reads both XML kinds, which differ in their marker and in the `document` flag kept with the
// value, from which the encoder picks the marker again.
bool Amf3Decoder::readTextObject(Value& out, bool document)
{
    std::uint32_t header;
    bool isReference;
    if (!readInline(header, out, isReference))
        return false;
    if (isReference)
        return true;
    std::string_view text;
    if (!m_in.readBytes(header >> 1, text) || !m_in.charge(text.size()))
        return false;
    out = Value::xml(std::string(text), document);
    // A text holds no other values, so nothing can take an index or refer to it meanwhile.
    // Reserving and completing in one step gives the same numbering as reserving first. Dates and
    // byte arrays do the same.
    completeObject(reserveObject(), out);
    return true;
}

bool Amf3Decoder::readDate(Value& out)
{
    std::uint32_t header;
    bool isReference;
    if (!readInline(header, out, isReference))
        return false;
    if (isReference)
        return true;
    double ms;
    if (!m_in.readDouble(ms))
        return false;
    // The bytes hold milliseconds and the Value seconds; the encoder converts back. An inline date
    // uses just the low bit of its header, so the other bits are not looked at.
    out = Value::date(AmfDate::toSeconds(ms));
    completeObject(reserveObject(), out);
    return true;
}

bool Amf3Decoder::readByteArray(Value& out)
{
    std::uint32_t header;
    bool isReference;
    if (!readInline(header, out, isReference))
        return false;
    if (isReference)
        return true;
    std::string_view data;
    // The size is charged before the copy below is made, so data beyond the budget is refused
    // without allocating for it.
    if (!m_in.readBytes(header >> 1, data) || !m_in.charge(data.size()))
        return false;
    out = Value::bytes(std::vector<std::uint8_t>(data.begin(), data.end()));
    completeObject(reserveObject(), out);
    return true;
}

bool Amf3Decoder::readArray(Value& out)
{
    std::uint32_t header;
    bool isReference;
    if (!readInline(header, out, isReference))
        return false;
    if (isReference)
        return true;
    // Nested values recurse through readValue, so each container level is counted here, and a
    // failed guard ends the read before anything inside it is touched.
    AmfDepthGuard guard(m_in);
    if (!guard)
        return false;
    const std::size_t slot = reserveObject();
    // Most arrays are dense: the associative part is made when a key comes.
    std::unique_ptr<Dictionary> assoc;
    // The header counts the dense items, but the associative pairs come first in the bytes. They
    // have no count and run until an empty key, which is why the loop also runs for a plain list
    // and ends at once.
    for (;;) {
        std::string_view key;
        if (!readString(key))
            return false;
        if (key.empty())
            break;
        if (!assoc)
            assoc = std::make_unique<Dictionary>();
        Value item;
        if (!m_in.charge(key.size() + kEntryCost) || !readValue(item))
            return false;
        // A repeated key may displace a value whose data the object table borrows, so setKeeping
        // is used here and not a plain set.
        m_in.setKeeping(*assoc, key, std::move(item));
    }
    // Each value takes at least one byte, so a count beyond the remaining bytes is a lie.
    const std::uint32_t count = header >> 1;
    if (count > m_in.remaining())
        return m_in.fail("array of " + std::to_string(count) + " items runs past the end");
    // Slots are made as the budget allows; each value charges its own as it is read. Within the
    // budget (the common case) every slot is made at once and filled in place, in the array's
    // own list.
    if (count <= m_in.valuesLeft()) {
        out = Value::array(count, m_in.arena());
        // The slots were just made and hold nothing to keep, so readFresh can skip the check that
        // readValue makes.
        for (Value& item : out.itemSlots())
            if (!readFresh(item))
                return false;
    } else {
        out = Value::array();
        std::vector<Value>& items = out.mutableItems();
        // Room is made for what the budget allows and not for the claimed count. A count of
        // 1,000,000 with 500 values left reserves 500, and the read stops as soon as a charge
        // fails.
        items.reserve(m_in.valuesLeft());
        for (std::uint32_t i = 0; i < count; ++i)
            if (!readValue(items.emplace_back()))
                return false;
    }
    if (assoc)
        out.mutableAssoc() = std::move(*assoc);
    completeObject(slot, out);
    return true;
}

// Finds or reads the traits of an inline object from its header. Bit 1 tells inline traits from a
// reference, bit 2 marks externalizable, bit 3 dynamic, and the bits from 4 up count the sealed
// names. A header of 0x2b is dynamic with 2 sealed names; 0x05 refers to traits 1.
bool Amf3Decoder::readTraits(std::uint32_t header, const Traits*& out)
{
    if (!(header & 2)) {
        const std::uint32_t index = header >> 2;
        if (index >= m_traits.size())
            return m_in.fail("traits reference " + std::to_string(index) + " out of range ("
                + std::to_string(m_traits.size()) + " traits)");
        out = &m_traits[index];
        return true;
    }
    Traits traits;
    traits.externalizable = header & 4;
    // For an externalizable class the higher bits have no meaning here, so neither the dynamic
    // flag nor a member count is taken from them.
    traits.dynamic = !traits.externalizable && (header & 8);
    if (!readString(traits.className))
        return false;
    if (!traits.externalizable) {
        const std::uint32_t count = header >> 4;
        // Each name takes at least its one header byte, so a count above the remaining bytes
        // cannot be met and is refused before the reserve.
        if (count > m_in.remaining())
            return m_in.fail("traits of " + std::to_string(count) + " members run past the end");
        if (!m_in.charge(sizeof(Traits) + std::size_t { count } * sizeof(std::string_view)))
            return false;
        traits.sealed.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string_view name;
            if (!readString(name))
                return false;
            traits.sealed.push_back(name);
            traits.sealedCost += name.size() + kEntryCost;
        }
        // The check for repeats sorts a copy, because traits.sealed must keep the order of the
        // bytes: values follow in that order without their names.
        std::vector<std::string_view> sorted = traits.sealed;
        std::sort(sorted.begin(), sorted.end());
        if (count > 0 && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
            traits.names = std::make_shared<const Dictionary::Names>(
                std::vector<std::string>(traits.sealed.begin(), traits.sealed.end()));
    }
    if (!traits.className.empty())
        traits.classNameText = std::make_shared<const std::string>(traits.className);
    traits.factory = m_in.recordFactory(traits.className);
    m_traits.push_back(std::move(traits));
    out = &m_traits.back();
    return true;
}

bool Amf3Decoder::readObject(Value& out)
{
    std::uint32_t header;
    bool isReference;
    if (!readInline(header, out, isReference))
        return false;
    if (isReference)
        return true;
    const Traits* found = nullptr;
    if (!readTraits(header, found))
        return false;
    const Traits& traits = *found;
    AmfDepthGuard guard(m_in);
    if (!guard)
        return false;
    // The traits were read before this, which does not disturb the numbering, since they hold
    // strings and no objects.
    const std::size_t slot = reserveObject();

    if (traits.externalizable) {
        if (traits.className != kArrayCollectionClass && traits.className != kObjectProxyClass)
            return m_in.fail("unsupported externalizable class \"" + std::string(traits.className) + "\"");
        // The wrapper holds one value; it takes the wrapper's place.
        if (!readValue(out))
            return false;
        // The wrapper and its content have an index each. With a wrapper at 0 around an array at
        // 1, both entries lead to the same array, and later indexes still agree with the writer's
        // count.
        completeObject(slot, out);
        return true;
    }

    // Traits can be reused with a header of a few bytes, yet each object builds all its members,
    // so the cost is charged for every object and not once with the traits.
    if (!m_in.charge(traits.sealedCost))
        return false;
    Dictionary members;
    if (traits.names) {
        // Read in place: nothing else touches `members` until its values are complete.
        members = Dictionary(traits.names);
        const std::size_t count = members.size();
        for (std::size_t i = 0; i < count; ++i)
            if (!readValue(members.valueAt(i)))
                return false;
    } else {
        // Names that repeat cannot share one list of slots, so these members are read one by one
        // and set by name.
        for (std::string_view name : traits.sealed) {
            Value member;
            if (!readValue(member))
                return false;
            m_in.setKeeping(members, name, std::move(member));
        }
    }
    // Dynamic members come after the sealed ones as name and value pairs, closed by an empty name.
    // The order matters later, because the encoder takes the first sealedCount members as the
    // sealed ones.
    if (traits.dynamic) {
        for (;;) {
            std::string_view name;
            if (!readString(name))
                return false;
            if (name.empty())
                break;
            Value member;
            if (!m_in.charge(name.size() + kEntryCost) || !readValue(member))
                return false;
            m_in.setKeeping(members, name, std::move(member));
        }
    }
    // This is the form in which the encoder writes a dictionary. An anonymous object with sealed
    // members, or one that is not dynamic, stays an object so that its traits are not lost.
    if (!traits.classNameText && traits.sealed.empty() && traits.dynamic) {
        out = Value(std::move(members));
    } else {
        if (!m_in.charge(traits.className.size()))
            return false;
        out = Value::object(traits.classNameText, std::move(members));
        ObjectData* data = out.mutableObjectData();
        data->sealedCount = traits.sealed.size();
        data->dynamic = traits.dynamic;
        // The record is attached once the members and flags are in place, and before
        // completeObject borrows the data.
        if (traits.factory)
            AmfInput::attachRecord(out, *traits.factory);
    }
    completeObject(slot, out);
    return true;
}

bool Amf3Decoder::readVector(Amf3Marker marker, Value& out)
{
    std::uint32_t header;
    bool isReference;
    if (!readInline(header, out, isReference))
        return false;
    if (isReference)
        return true;
    AmfDepthGuard guard(m_in);
    if (!guard)
        return false;
    const std::size_t slot = reserveObject();
    const std::uint32_t count = header >> 1;
    std::uint8_t fixed;
    if (!m_in.readU8(fixed))
        return false;
    VectorType type = VectorType::Object;
    std::string_view objectType;
    // The fewest bytes one item can take: a marker byte for an object vector, otherwise the full
    // width of the number.
    std::size_t itemSize = 1;
    switch (marker) {
    case Amf3Marker::VectorInt:
        type = VectorType::Int;
        itemSize = 4;
        break;
    case Amf3Marker::VectorUint:
        type = VectorType::Uint;
        itemSize = 4;
        break;
    case Amf3Marker::VectorDouble:
        type = VectorType::Double;
        itemSize = 8;
        break;
    default:
        if (!readString(objectType))
            return false;
        break;
    }
    // Dividing the remaining bytes avoids a product that might overflow. With 100 bytes left, at
    // most 25 ints, 12 doubles or 100 objects are accepted.
    if (count > m_in.remaining() / itemSize)
        return m_in.fail("vector of " + std::to_string(count) + " items runs past the end");
    if (!m_in.charge(std::size_t { count } * AmfInput::kValueCost))
        return false;
    std::vector<Value> items;
    items.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (type == VectorType::Object) {
            Value item;
            if (!readValue(item))
                return false;
            items.push_back(std::move(item));
        } else if (type == VectorType::Double) {
            double d;
            // The result needs no check, here or for the 32-bit items below, because the count was
            // held against the remaining bytes and these items have a fixed width.
            m_in.readDouble(d);
            items.emplace_back(d);
        } else {
            std::uint32_t u;
            m_in.readU32(u);
            // The same four bytes differ by type: 0xffffffff is -1 in an int vector and 4294967295
            // in a uint vector.
            items.push_back(type == VectorType::Int ? Value::integer(static_cast<std::int32_t>(u)) : Value::integer(u));
        }
    }
    out = Value::vector(type, std::move(items), fixed != 0, std::string(objectType));
    completeObject(slot, out);
    return true;
}

bool Amf3Decoder::readDictionary(Value& out)
{
    std::uint32_t header;
    bool isReference;
    if (!readInline(header, out, isReference))
        return false;
    if (isReference)
        return true;
    AmfDepthGuard guard(m_in);
    if (!guard)
        return false;
    const std::size_t slot = reserveObject();
    const std::uint32_t count = header >> 1;
    std::uint8_t weak;
    if (!m_in.readU8(weak))
        return false;
    // An entry is a key and a value, each with at least a marker byte. Nine bytes left allow 4
    // entries, so a count of 5 fails.
    if (count > m_in.remaining() / 2)
        return m_in.fail("dictionary of " + std::to_string(count) + " entries runs past the end");
    std::vector<std::pair<Value, Value>> entries;
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Value key, value;
        // The key is a full value with its own marker, not a bare string as in arrays and objects,
        // so keys can be containers and take object indexes before their values do.
        if (!readValue(key) || !readValue(value))
            return false;
        entries.emplace_back(std::move(key), std::move(value));
    }
    out = Value::map(std::move(entries), weak != 0);
    completeObject(slot, out);
    return true;
}

} // namespace tessaly
