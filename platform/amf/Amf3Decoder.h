#pragma once

#include "amf/AmfInput.h"
#include "amf/AmfMarkers.h"
#include "amf/AmfOptions.h"
#include "amf/RecordRegistry.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string_view>
#include <vector>

namespace tessaly {

// Reads AMF3 values into Value, keeping the three reference tables of one value context
// (strings, objects, traits). Typed objects keep their class name, member order and how their
// traits were sealed or dynamic; anonymous dynamic objects become dictionaries.
//
// A reference to an object that is still being decoded (a cycle) is refused with an error:
// containers are shared handles, so accepting it would build a reference cycle that is never
// freed, and no reply the game reads carries one.
class Amf3Decoder {
public:
    explicit Amf3Decoder(AmfInput& input);

    // Reads the next value; on false the input holds the error.
    bool readValue(Value& out);
    // Forgets the reference tables (a new header or body starts).
    void reset();

    // One value from the bytes; nothing may follow it.
    static Result<Value> decode(std::span<const std::uint8_t> bytes, const AmfDecodeOptions& options = {});

private:
    struct Traits {
        std::string_view className;
        std::vector<std::string_view> sealed;
        bool dynamic = false;
        bool externalizable = false;
        // Sealed names differ from one another, so every object of the class takes this one list of
        // its member names (nullptr for names that repeat, or none).
        std::shared_ptr<const Dictionary::Names> names;
        // The class name all its objects share (nullptr for an anonymous object).
        std::shared_ptr<const std::string> classNameText;
        // What the sealed members cost the decoded-size budget, charged once per object.
        std::size_t sealedCost = 0;
        // Objects of the class become records through this; nullptr keeps them generic.
        const RecordRegistry::Factory* factory = nullptr;
    };

    bool readString(std::string_view& out);
    // The same, with the text's index in the table (its size for the empty string) and whether
    // the bytes referred to it.
    bool readString(std::string_view& out, std::size_t& index, bool& reference);
    // A string value: the table's shared text, made once however often it is referenced.
    bool readStringValue(Value& out);
    // A long text met again, the text `index` of the table.
    bool readSharedText(std::string_view text, std::size_t index, Value& out);
    [[gnu::cold]] bool failStringReference(std::size_t index);
    // readValue into a slot that holds nothing to keep (an array's fresh items).
    bool readFresh(Value& out);
    bool readContainer(std::uint8_t marker, Value& out);
    bool readInline(std::uint32_t& header, Value& out, bool& isReference);
    bool readTextObject(Value& out, bool document);
    bool readDate(Value& out);
    bool readByteArray(Value& out);
    bool readArray(Value& out);
    bool readObject(Value& out);
    bool readTraits(std::uint32_t header, const Traits*& out);
    bool readVector(Amf3Marker marker, Value& out);
    bool readDictionary(Value& out);
    std::size_t reserveObject();
    void completeObject(std::size_t index, const Value& value);

    AmfInput& m_in;
    std::vector<std::string_view> m_strings;
    // Beside m_strings: the value of each text read as a string value so far (null until then).
    std::vector<Value> m_stringValues;
    // What each object read so far holds, borrowed from the tree being built: nothing read is let
    // go of before the input is (see AmfInput::keep), so the table costs no count per object and
    // letting it go touches none of them. A value without shared data (an externalizable
    // wrapper's plain value) is kept whole in m_plainObjects.
    struct ObjectEntry {
        const void* data = nullptr; // as Value::Borrowed
        ValueKind kind = ValueKind::Null;
        bool complete = false; // false while the object is being read
    };
    std::vector<ObjectEntry> m_objects;
    std::vector<std::pair<std::size_t, Value>> m_plainObjects;
    // A deque keeps references to earlier traits valid while nested objects add more.
    std::deque<Traits> m_traits;
};

} // namespace tessaly
