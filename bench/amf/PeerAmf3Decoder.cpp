/*
 * Decodes an AMF packet held in memory into headers and bodies whose values are AMF3. One cursor
 * moves forward through the bytes. Packet framing calls the value decoder, which recurses through
 * arrays and objects down to the primitive reads. Strings, objects and traits already seen are
 * kept in tables, so that later data can name them by index; the tables must therefore fill in
 * exactly the order of the data. A read that fails returns false, and that ends the whole decode.
 */
#include "PeerAmf3Decoder.h"

#include <bit>
#include <cstring>

namespace tessaly::bench::peer {

namespace {

// The shape of an object, which several objects can share by reference. Values arrive without
// names in the order of `members`, so that order must be kept. With `dynamic`, name and value
// pairs follow them; with `externalizable`, a single value takes the place of both.
struct Traits {
    std::string className;
    std::vector<std::string> members;
    bool dynamic = false;
    bool externalizable = false;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    // Entries are appended to `out` before they are filled, so after a false return it still holds
    // whatever was decoded up to that point.
    bool packet(Packet& out)
    {
        std::uint16_t version, count;
        if (!u16(version) || !u16(count))
            return false;
        for (std::uint16_t i = 0; i < count; ++i) {
            Packet::Message& header = out.headers.emplace_back();
            std::uint8_t mustUnderstand;
            // The flag byte is read just to step over it; its value is not passed on.
            if (!utf8(header.target) || !u8(mustUnderstand) || !message(header.value))
                return false;
        }
        if (!u16(count))
            return false;
        for (std::uint16_t i = 0; i < count; ++i) {
            Packet::Message& body = out.bodies.emplace_back();
            if (!utf8(body.target) || !utf8(body.response) || !message(body.value))
                return false;
        }
        return true;
    }

private:
    // A header's or body's value: its length, then the switch to AMF3 with fresh tables.
    bool message(Value& out)
    {
        std::uint32_t length;
        std::uint8_t marker;
        if (!u32(length) || !u8(marker) || marker != 0x11)
            return false;
        // Reference indices count from the start of each message, so entries left from the one
        // before would shift every lookup.
        m_strings.clear();
        m_objects.clear();
        m_traits.clear();
        return value(out);
    }

    bool u8(std::uint8_t& out)
    {
        if (m_at >= m_bytes.size())
            return false;
        out = m_bytes[m_at++];
        return true;
    }
    bool u16(std::uint16_t& out)
    {
        // `m_at` never passes the end, so this subtraction cannot wrap. Adding to `m_at` instead
        // could overflow for a large length in `raw`.
        if (m_bytes.size() - m_at < 2)
            return false;
        out = std::uint16_t(m_bytes[m_at] << 8 | m_bytes[m_at + 1]);
        m_at += 2;
        return true;
    }
    bool u32(std::uint32_t& out)
    {
        if (m_bytes.size() - m_at < 4)
            return false;
        out = std::uint32_t(m_bytes[m_at]) << 24 | std::uint32_t(m_bytes[m_at + 1]) << 16
            | std::uint32_t(m_bytes[m_at + 2]) << 8 | m_bytes[m_at + 3];
        m_at += 4;
        return true;
    }
    // Reads one to four bytes, high bits first. The first three give seven bits each, with the top
    // bit saying that another byte follows; a fourth gives all eight, making 29. For example, 0x81
    // 0x00 gives 1 << 7 | 0 = 128.
    bool u29(std::uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b;
            if (!u8(b))
                return false;
            if (i == 3) {
                out = out << 8 | b;
                return true;
            }
            out = out << 7 | (b & 0x7f);
            if (!(b & 0x80))
                return true;
        }
        return true;
    }
    bool f64(double& out)
    {
        if (m_bytes.size() - m_at < 8)
            return false;
        // Assembling the bits by shifting, high byte first, gives the same result whatever the
        // byte order of the host.
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | m_bytes[m_at + i];
        m_at += 8;
        out = std::bit_cast<double>(bits);
        return true;
    }
    bool raw(std::size_t length, std::string& out)
    {
        if (m_bytes.size() - m_at < length)
            return false;
        out.assign(reinterpret_cast<const char*>(m_bytes.data() + m_at), length);
        m_at += length;
        return true;
    }
    bool utf8(std::string& out)
    {
        std::uint16_t length;
        return u16(length) && raw(length, out);
    }

    bool string(std::string& out)
    {
        std::uint32_t header;
        if (!u29(header))
            return false;
        // A clear low bit means a table index, a set one the length of text that follows. Header
        // 0x04 is entry 2; header 0x07 is three bytes of text.
        if (!(header & 1)) {
            if ((header >> 1) >= m_strings.size())
                return false;
            out = m_strings[header >> 1];
            return true;
        }
        if (!raw(header >> 1, out))
            return false;
        // The empty string never takes a table slot. Storing it would move the index of every
        // later string.
        if (!out.empty())
            m_strings.push_back(out);
        return true;
    }

    // The header of a referenceable value; false for a bad reference. `found` is set for a
    // good one.
    bool reference(std::uint32_t& header, bool& found, Value& out)
    {
        if (!u29(header))
            return false;
        // When nothing is found, `header` goes back to the caller with its low bit still set, and
        // the remaining bits mean something different for each type.
        found = !(header & 1);
        if (!found)
            return true;
        if ((header >> 1) >= m_objects.size())
            return false;
        out = m_objects[header >> 1];
        return true;
    }

    bool value(Value& out)
    {
        std::uint8_t marker;
        if (!u8(marker))
            return false;
        switch (marker) {
        case 0x00: out = Undefined {}; return true;
        case 0x01: out = std::monostate {}; return true;
        case 0x02: out = false; return true;
        case 0x03: out = true; return true;
        case 0x04: {
            std::uint32_t u;
            if (!u29(u))
                return false;
            // Moves bit 28, the sign, up to bit 31 and back down so that it is extended.
            // 0x1fffffff becomes 0xfffffff8, which is -8, and then -1.
            out = std::int32_t(u << 3) >> 3;
            return true;
        }
        case 0x05: {
            double d;
            if (!f64(d))
                return false;
            out = d;
            return true;
        }
        case 0x06: {
            std::string text;
            if (!string(text))
                return false;
            out = std::move(text);
            return true;
        }
        case 0x07:
        case 0x0b: {
            std::uint32_t header;
            bool found;
            if (!reference(header, found, out))
                return false;
            if (found)
                return true;
            Xml xml;
            // Read with `raw` and not `string`, because XML text belongs in the object table and
            // must not use up a string index.
            if (!raw(header >> 1, xml.text))
                return false;
            out = std::move(xml);
            m_objects.push_back(out);
            return true;
        }
        case 0x08: {
            std::uint32_t header;
            bool found;
            if (!reference(header, found, out))
                return false;
            if (found)
                return true;
            Date date;
            if (!f64(date.ms))
                return false;
            out = date;
            m_objects.push_back(out);
            return true;
        }
        case 0x09: return array(out);
        case 0x0a: return object(out);
        case 0x0c: {
            std::uint32_t header;
            bool found;
            if (!reference(header, found, out))
                return false;
            if (found)
                return true;
            const std::size_t length = header >> 1;
            // Checked before the buffer is made, so a false length cannot cause a large
            // allocation.
            if (m_bytes.size() - m_at < length)
                return false;
            auto bytes = std::make_shared<Bytes>(m_bytes.begin() + long(m_at), m_bytes.begin() + long(m_at + length));
            m_at += length;
            out = std::move(bytes);
            m_objects.push_back(out);
            return true;
        }
        // Without knowing the layout of a marker there is no way to find where its value ends, so
        // decoding cannot go on.
        default: return false;
        }
    }

    bool array(Value& out)
    {
        std::uint32_t header;
        bool found;
        if (!reference(header, found, out))
            return false;
        if (found)
            return true;
        auto array = std::make_shared<Array>();
        const std::size_t slot = m_objects.size();
        // Registered before its contents are read: nested values take later indices, and an
        // element may refer back to this array.
        m_objects.push_back(array);
        for (;;) {
            std::string key;
            if (!string(key))
                return false;
            // An empty key closes the named part; the dense elements follow, as many as the header
            // gave.
            if (key.empty())
                break;
            if (!value(array->associative[key]))
                return false;
        }
        const std::uint32_t count = header >> 1;
        // Every element needs at least its marker byte, so a count above the bytes left cannot be
        // met. This also bounds the `reserve` below.
        if (count > m_bytes.size() - m_at)
            return false;
        array->dense.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            if (!value(array->dense.emplace_back()))
                return false;
        out = m_objects[slot];
        return true;
    }

    bool object(Value& out)
    {
        std::uint32_t header;
        bool found;
        if (!reference(header, found, out))
            return false;
        if (found)
            return true;
        std::shared_ptr<const Traits> traits;
        // Bit 1 clear means the traits are a reference: header 0x05 picks entry 1.
        if (!(header & 2)) {
            if ((header >> 2) >= m_traits.size())
                return false;
            traits = m_traits[header >> 2];
        } else {
            auto made = std::make_shared<Traits>();
            // Inline traits keep their flags in bits 2 and 3 and the member count above them.
            // Header 0x2b is dynamic, not externalizable, with two members.
            made->externalizable = header & 4;
            made->dynamic = header & 8;
            if (!string(made->className))
                return false;
            const std::uint32_t count = header >> 4;
            if (count > m_bytes.size() - m_at)
                return false;
            for (std::uint32_t i = 0; i < count; ++i)
                if (!string(made->members.emplace_back()))
                    return false;
            traits = made;
            // Stored before any member value is read, since nested objects may already refer to
            // these traits.
            m_traits.push_back(std::move(made));
        }
        const Traits& shape = *traits;
        auto object = std::make_shared<Object>();
        object->className = shape.className;
        const std::size_t slot = m_objects.size();
        // As with arrays, the slot is taken before the members so that indices match and an object
        // can contain itself.
        m_objects.push_back(object);
        if (shape.externalizable) {
            // The collections the replies carry wrap one value.
            if (!value(object->members["source"]))
                return false;
        } else {
            for (const std::string& name : shape.members)
                if (!value(object->members[name]))
                    return false;
            if (shape.dynamic) {
                for (;;) {
                    std::string key;
                    if (!string(key))
                        return false;
                    if (key.empty())
                        break;
                    if (!value(object->members[key]))
                        return false;
                }
            }
        }
        out = m_objects[slot];
        return true;
    }

    std::span<const std::uint8_t> m_bytes;
    // Next unread byte; at most `m_bytes.size()`, which the length checks depend on.
    std::size_t m_at = 0;
    std::vector<std::string> m_strings;
    // Arrays, objects, dates, XML and byte arrays share this one index space, so each kind must be
    // added or later references go astray.
    std::vector<Value> m_objects;
    std::vector<std::shared_ptr<const Traits>> m_traits;
};

} // namespace

// Text and byte arrays are copied out, so `bytes` need only live until this returns.
bool decodePacket(std::span<const std::uint8_t> bytes, Packet& out)
{
    Reader reader(bytes);
    return reader.packet(out);
}

} // namespace tessaly::bench::peer
