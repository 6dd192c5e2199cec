#pragma once

#include "amf/AmfIndexTable.h"
#include "amf/AmfMarkers.h"
#include "amf/AmfOptions.h"
#include "amf/AmfOutput.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <deque>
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
//
// The string and traits tables point at the texts of the containers written (the encoder holds
// every one of them) rather than copying them; a text outside any container is copied. So a
// container must not change while an encoder that wrote it lives.
class Amf3Encoder {
public:
    explicit Amf3Encoder(AmfOutput& output);
    Amf3Encoder(const Amf3Encoder&) = delete;
    Amf3Encoder& operator=(const Amf3Encoder&) = delete;

    bool writeValue(const Value& value);
    void reset();

    static Result<std::vector<std::uint8_t>> encode(const Value& value, const AmfEncodeOptions& options = {});

private:
    // The UTF-8-vr form, with references. `lasting`: the text belongs to a container this
    // encoder holds, so the table may point at it.
    bool writeString(std::string_view text, bool lasting = true);
    bool writeReference(const Value& value); // true when written as a reference
    bool writeOther(const Value& value); // the kinds rare in replies
    bool writeArray(const Value& value);
    bool writeKeyed(const Value& value);
    bool writeObjectBody(std::string_view className, const Dictionary& members, std::size_t sealedCount, bool dynamic);
    bool writeVector(const Value& value);
    bool writeMap(const Value& value);
    // The inline header: length << 1 | 1.
    bool writeLength(std::size_t length)
    {
        if (length > kAmf3MaxLength)
            return tooLong(length);
        m_out.writeU29(static_cast<std::uint32_t>(length << 1 | 1));
        return true;
    }
    bool tooLong(std::size_t length);

    // A traits entry: how it was sent, so a later object with the same shape refers to it.
    struct Traits {
        std::string_view className;
        bool dynamic;
        std::vector<std::string_view> sealed;
        // The key list they were taken from. Members with the same list have the same names, so
        // their traits match without comparing names; holding it keeps its address from being
        // reused while the table knows it.
        std::shared_ptr<const Dictionary::Names> names;
    };
    // The traits of the same shape already sent, or -1.
    std::int64_t findTraits(std::size_t hash, std::string_view className, bool dynamic, const Dictionary& members,
        std::size_t sealed) const;
    static bool sameTraits(
        const Traits& traits, std::string_view className, bool dynamic, const Dictionary& members, std::size_t sealed);

    AmfOutput& m_out;
    AmfIndexTable<std::string_view, AmfTextHash> m_strings;
    // Copies of texts that belong to no container.
    std::deque<std::string> m_ownTexts;
    // Containers entered and not yet left: texts met at level 0 are copied.
    std::size_t m_level = 0;
    AmfIndexTable<const void*, AmfAddressHash> m_objects;
    // Object table indices handed out so far.
    std::uint32_t m_objectCount = 0;
    // Holds the outermost containers written (and records' encoded forms), so no address the
    // table knows is reused while it knows it.
    std::vector<Value> m_alive;
    std::vector<Traits> m_traits;
    // Traits indices by the hash of their class name, dynamic flag and sealed count.
    std::unordered_multimap<std::size_t, std::uint32_t> m_traitsByHash;
    // The traits an object used last, or -1.
    std::int64_t m_lastTraits = -1;
};

} // namespace tessaly
