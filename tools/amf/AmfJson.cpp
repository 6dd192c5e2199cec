/*
 * Converts AMF values and remoting packets to JSON and back. Plain data maps to plain JSON, while
 * what JSON lacks (dates, bytes, typed objects, vectors, sharing) becomes an object with reserved
 * "$" keys. Writing walks a value twice, first to count the places of each container, then to emit
 * it with "$id" and "$ref"; reading is one walk that picks the form by its "$" key. Ids hold
 * within one header's or body's value. Inner methods return false and keep the first message,
 * which the public functions turn into a failed Result.
 */
#include "AmfJson.h"

#include "amf/AmfDate.h"

#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

namespace tessaly {

namespace {

using Json = AmfJson::Json;

// Keeps member names apart from the reserved keys: "$ref" becomes "$$ref" and "$$a" becomes
// "$$$a", so two names cannot collide. Reader::readMembers takes the one extra "$" off again.
std::string escapeKey(const std::string& key)
{
    return !key.empty() && key[0] == '$' ? "$" + key : key;
}

// These names are the ones Reader::readVector accepts for "$type", so a new vector type has to be
// added in both places.
const char* vectorTypeName(VectorType type)
{
    switch (type) {
    case VectorType::Int: return "int";
    case VectorType::Uint: return "uint";
    case VectorType::Double: return "double";
    case VectorType::Object: return "object";
    }
    return "object";
}

// NaN is tested first because it compares false with everything and would otherwise come out as
// "-Infinity". Reader::readDouble knows these three spellings.
Json nonFinite(double d)
{
    return std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity";
}

// Emits JSON for one or more root values. The node budget and the error run through the writer's
// whole life, while the use counts and ids start afresh with each root.
class Writer {
public:
    explicit Writer(std::size_t maxNodes)
        : m_nodesLeft(maxNodes)
    {
    }

    // One value context (a header's or a body's value): its identities are numbered afresh.
    bool writeRoot(const Value& v, Json& out)
    {
        // Without this reset a second body could hold a "$ref" to an "$id" in the first, which
        // toPacket would refuse because it reads each value with a new Reader.
        m_uses.clear();
        m_ids.clear();
        m_nextId = 1;
        // The counts must be complete before anything is written: the first place of a shared
        // value needs its "$id", and at that point the writer has not yet met the second place.
        if (!countUses(v, 0))
            return false;
        return write(v, out, 0);
    }

    // Writes one value at one place, as a "$ref", as a named first occurrence or inline. Each call
    // costs one node, a "$ref" included, so [1, 2] costs three. The root has depth 0, and a value
    // at exactly kMaxDepth is still accepted.
    bool write(const Value& v, Json& out, std::size_t depth)
    {
        if (m_nodesLeft == 0)
            return fail("the value expands to more than the allowed number of JSON nodes");
        --m_nodesLeft;
        if (depth > AmfJson::kMaxDepth)
            return fail("the value nests too deeply");
        const void* identity = v.identity();
        // A null identity means the value cannot be shared, and a count of one means that nothing
        // would refer to it; neither gets an "$id", which keeps ordinary output free of ids.
        if (!identity || m_uses[identity] < 2)
            return writeInline(v, out, depth);
        if (auto known = m_ids.find(identity); known != m_ids.end()) {
            out = Json { { "$ref", known->second } };
            return true;
        }
        // The id is recorded before the contents are written, so a place inside the value that
        // leads back to it becomes a "$ref" instead of endless recursion.
        const std::int64_t id = m_nextId++;
        m_ids.emplace(identity, id);
        Json inlined;
        if (!writeInline(v, inlined, depth))
            return false;
        // The first place names it; the others refer to it.
        out = Json { { "$id", id } };
        // A JSON array has no room for a key, so it moves under "$dense": [1, 2] used twice gives
        // {"$id": 1, "$dense": [1, 2]} at the first place and {"$ref": 1} at the second. The
        // object forms just gain "$id" beside their own keys.
        if (inlined.is_array()) {
            out["$dense"] = std::move(inlined);
        } else {
            for (auto& [key, item] : inlined.items())
                out[key] = std::move(item);
        }
        return true;
    }

    // Writes the value's own form without regard to sharing; its children go back through write,
    // one level deeper, and so may become references themselves.
    bool writeInline(const Value& v, Json& out, std::size_t depth)
    {
        switch (v.kind()) {
        // Both kinds become null, so the difference between them does not survive a round trip.
        case ValueKind::Null:
        case ValueKind::Undefined: out = nullptr; return true;
        case ValueKind::Bool: out = v.asBool(); return true;
        case ValueKind::Integer: out = v.asInt(); return true;
        case ValueKind::Double: {
            const double d = v.asDouble();
            // JSON has no literal for NaN or the infinities, and the library would print them as
            // null, hence the "$double" wrapper. A finite 3.0 keeps its fraction in the text and
            // reads back as a double, not an integer.
            out = std::isfinite(d) ? Json(d) : Json { { "$double", nonFinite(d) } };
            return true;
        }
        case ValueKind::String: out = v.asString(); return true;
        case ValueKind::Date: {
            const double ms = AmfDate::toMilliseconds(v.asDate());
            Json number;
            if (!std::isfinite(ms))
                number = nonFinite(ms);
            else if (ms == std::trunc(ms) && std::fabs(ms) < 9007199254740992.0)
                number = static_cast<std::int64_t>(ms);
            else
                number = ms;
            out = Json { { "$date", number } };
            return true;
        }
        case ValueKind::Bytes: {
            static const char* hex = "0123456789abcdef";
            std::string text;
            text.reserve(v.asBytes().size() * 2);
            for (auto b : v.asBytes()) {
                // The high half comes first, so byte 165 becomes "a5" and byte 15 becomes "0f";
                // the leading zero keeps two digits to a byte, which the reader relies on.
                text += hex[b >> 4];
                text += hex[b & 15];
            }
            out = Json { { "$bytes", text } };
            return true;
        }
        case ValueKind::Xml:
            out = Json { { "$xml", v.asXml().text } };
            if (v.asXml().document)
                out["$document"] = true;
            return true;
        case ValueKind::Array: {
            Json dense = Json::array();
            // The items are written before the associative part, as countUses visits them and as
            // the reader reads them. A value shared by both parts therefore has its "$id" among
            // the items, and the "$ref" in "$assoc" finds it.
            if (!writeItems(v.items(), dense, depth))
                return false;
            if (v.assoc().empty()) {
                out = std::move(dense);
                return true;
            }
            Json assoc = Json::object();
            if (!writeMembers(v.assoc(), assoc, depth))
                return false;
            out = Json::object();
            out["$assoc"] = std::move(assoc);
            out["$dense"] = std::move(dense);
            return true;
        }
        case ValueKind::Dictionary: out = Json::object(); return writeMembers(v.entries(), out, depth);
        case ValueKind::Object: {
            const ObjectData* data = v.objectData();
            out = Json::object();
            out["$class"] = data->className();
            // The count is left out when it covers all the members. With three members of which
            // two are sealed, "$sealed": 2 is written.
            if (data->sealedCount < data->members.size())
                out["$sealed"] = data->sealedCount;
            if (data->dynamic)
                out["$dynamic"] = true;
            return writeMembers(data->members, out, depth);
        }
        case ValueKind::Vector: {
            const VectorData* data = v.vectorData();
            Json items = Json::array();
            if (!writeItems(data->items, items, depth))
                return false;
            out = Json::object();
            out["$vector"] = std::move(items);
            out["$type"] = vectorTypeName(data->type);
            out["$fixed"] = data->fixed;
            // The element class has a meaning only for object vectors, and an empty name is left
            // out; the reader then ends up with an empty name too.
            if (data->type == VectorType::Object && !data->objectType.empty())
                out["$objectType"] = data->objectType;
            return true;
        }
        case ValueKind::Map: {
            const MapData* data = v.mapData();
            Json entries = Json::array();
            // Keys can be values of any kind, which a JSON object's string keys cannot express, so
            // each entry is a [key, value] pair. Keys also go through write and may carry an "$id"
            // or be a "$ref".
            for (const auto& [key, item] : data->entries) {
                Json k, i;
                if (!write(key, k, depth + 1) || !write(item, i, depth + 1))
                    return false;
                entries.push_back(Json::array({ std::move(k), std::move(i) }));
            }
            out = Json::object();
            out["$dict"] = std::move(entries);
            if (data->weakKeys)
                out["$weak"] = true;
            return true;
        }
        }
        // Reached only by a kind that has no case above. The switch has no default, so a compiler
        // that checks enum switches can point out a kind that was added and not handled.
        return fail("unknown value kind");
    }

    const std::string& error() const { return m_error; }

private:
    bool writeItems(const std::vector<Value>& items, Json& out, std::size_t depth)
    {
        for (const auto& item : items) {
            Json j;
            if (!write(item, j, depth + 1))
                return false;
            out.push_back(std::move(j));
        }
        return true;
    }

    bool writeMembers(const Dictionary& members, Json& out, std::size_t depth)
    {
        for (const auto& [key, item] : members) {
            Json j;
            if (!write(item, j, depth + 1))
                return false;
            out[escapeKey(key)] = std::move(j);
        }
        return true;
    }

    // Counts the places each container (and date) occurs, descending into each only once, as
    // the writer and the encoder do.
    bool countUses(const Value& v, std::size_t depth)
    {
        if (depth > AmfJson::kMaxDepth)
            return fail("the value nests too deeply");
        // The count is raised before the kind is looked at, so a date, which has no children and
        // falls to the default case, is counted as well.
        if (const void* identity = v.identity(); identity && ++m_uses[identity] > 1)
            return true;
        switch (v.kind()) {
        case ValueKind::Array:
            for (const auto& item : v.items())
                if (!countUses(item, depth + 1))
                    return false;
            for (const auto& [key, item] : v.assoc())
                if (!countUses(item, depth + 1))
                    return false;
            return true;
        case ValueKind::Dictionary:
        case ValueKind::Object:
            for (const auto& [key, item] : v.entries())
                if (!countUses(item, depth + 1))
                    return false;
            return true;
        case ValueKind::Vector:
            for (const auto& item : v.vectorData()->items)
                if (!countUses(item, depth + 1))
                    return false;
            return true;
        case ValueKind::Map:
            for (const auto& [key, item] : v.mapData()->entries)
                if (!countUses(key, depth + 1) || !countUses(item, depth + 1))
                    return false;
            return true;
        default: return true;
        }
    }

    // Returns false so that a caller can write "return fail(...)"; the first message stands, as it
    // names the actual cause.
    bool fail(std::string message)
    {
        if (m_error.empty())
            m_error = std::move(message);
        return false;
    }

    // Shared by all roots of one writer: with a limit of 10, a header that takes 4 nodes leaves 6
    // for the rest of the packet.
    std::size_t m_nodesLeft;
    std::string m_error;
    // Keyed by address, so the entries mean something only while the value being written is alive
    // and unchanged.
    std::unordered_map<const void*, int> m_uses;
    std::unordered_map<const void*, std::int64_t> m_ids;
    std::int64_t m_nextId = 1;
};

// Rebuilds one value from JSON. It remembers the named values it has finished, so one Reader
// serves one value context; a second value read with it would see the first one's ids.
class Reader {
public:
    bool read(const Json& j, Value& out, std::size_t depth)
    {
        if (depth > AmfJson::kMaxDepth)
            return fail("the JSON nests too deeply");
        switch (j.type()) {
        case Json::value_t::null: out = Value(); return true;
        case Json::value_t::boolean: out = Value(j.get<bool>()); return true;
        case Json::value_t::number_integer: out = Value::integer(j.get<std::int64_t>()); return true;
        // The parser stores whole numbers without a minus sign as unsigned. Those up to
        // 9223372036854775807 become integers; a larger one, such as 9223372036854775808, does not
        // fit and becomes a double, which may round it.
        case Json::value_t::number_unsigned: {
            const auto u = j.get<std::uint64_t>();
            out = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                ? Value::integer(static_cast<std::int64_t>(u))
                : Value(static_cast<double>(u));
            return true;
        }
        case Json::value_t::number_float: out = Value(j.get<double>()); return true;
        case Json::value_t::string: out = Value(j.get<std::string>()); return true;
        case Json::value_t::array: {
            std::vector<Value> items;
            if (!readItems(j, items, depth))
                return false;
            out = Value::array(std::move(items));
            return true;
        }
        case Json::value_t::object: return readIdentified(j, out, depth);
        default: return fail("unsupported JSON value");
        }
    }

    const std::string& error() const { return m_error; }

private:
    // Takes the depth of the container, not of its items, and adds the one level itself;
    // readMembers does the same.
    bool readItems(const Json& j, std::vector<Value>& out, std::size_t depth)
    {
        out.reserve(j.size());
        for (const auto& item : j) {
            Value v;
            if (!read(item, v, depth + 1))
                return false;
            out.push_back(std::move(v));
        }
        return true;
    }

    // Members of a keyed JSON object, skipping the form's own "$" keys.
    bool readMembers(const Json& j, Dictionary& out, std::size_t depth, std::initializer_list<std::string_view> own)
    {
        for (const auto& [key, item] : j.items()) {
            std::string name = key;
            if (!name.empty() && name[0] == '$') {
                // "$$x" is the escaped member "$x" and loses one "$". A single "$" marks a
                // reserved key: "$id" and those in `own` are skipped, as the caller handles them,
                // and others are refused so that a misspelt form does not turn into a member. A
                // lone "$" is refused too.
                if (name.size() > 1 && name[1] == '$') {
                    name.erase(0, 1);
                } else {
                    bool known = name == "$id";
                    for (auto k : own)
                        known = known || k == name;
                    if (!known)
                        return fail("unknown key \"" + name + "\"");
                    continue;
                }
            }
            Value v;
            if (!read(item, v, depth + 1))
                return false;
            out.set(std::move(name), std::move(v));
        }
        return true;
    }

    // Accepts a JSON number of any type or one of the three names nonFinite writes; other text,
    // even "1.5", is an error.
    bool readDouble(const Json& j, double& out)
    {
        if (j.is_number()) {
            out = j.get<double>();
            return true;
        }
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            if (s == "NaN")
                out = std::numeric_limits<double>::quiet_NaN();
            else if (s == "Infinity")
                out = std::numeric_limits<double>::infinity();
            else if (s == "-Infinity")
                out = -std::numeric_limits<double>::infinity();
            else
                return fail("not a number: \"" + s + "\"");
            return true;
        }
        return fail("expected a number");
    }

    bool readString(const Json& j, const char* key, std::string& out)
    {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string())
            return fail(std::string("\"") + key + "\" must be a string");
        out = it->get<std::string>();
        return true;
    }

    // A missing key means false, which matches the writer leaving out "$document", "$dynamic" and
    // "$weak" when they are not set.
    bool flag(const Json& j, const char* key, bool& out)
    {
        auto it = j.find(key);
        if (it == j.end()) {
            out = false;
            return true;
        }
        if (!it->is_boolean())
            return fail(std::string("\"") + key + "\" must be true or false");
        out = it->get<bool>();
        return true;
    }

    // {"$ref": n} is the value named {"$id": n, ...} earlier in the same value context.
    bool readIdentified(const Json& j, Value& out, std::size_t depth)
    {
        if (auto ref = j.find("$ref"); ref != j.end()) {
            // A reference with other keys beside it is refused, since those keys would otherwise
            // be dropped without a word.
            if (j.size() != 1 || !ref->is_number_integer())
                return fail("\"$ref\" stands alone and names an \"$id\"");
            auto known = m_ids.find(ref->get<std::int64_t>());
            if (known == m_ids.end())
                return fail("\"$ref\" " + ref->dump() + " names no earlier \"$id\"");
            out = known->second;
            return true;
        }
        std::optional<std::int64_t> id;
        if (auto it = j.find("$id"); it != j.end()) {
            if (!it->is_number_integer())
                return fail("\"$id\" must be an integer");
            id = it->get<std::int64_t>();
            if (m_ids.contains(*id))
                return fail("\"$id\" " + it->dump() + " is used twice");
        }
        if (!readObject(j, out, depth))
            return false;
        // The value is registered after it is complete, flags and counts included. A "$ref" inside
        // the very value it names therefore finds no entry and is refused.
        if (id) {
            if (!out.identity())
                return fail("\"$id\" names a value that cannot be shared");
            m_ids.emplace(*id, out);
        }
        return true;
    }

    // Picks the form by the first reserved key found, in the order tested here; the check of the
    // remaining keys then refuses a mixture of two forms. An object with none of these keys is a
    // plain dictionary, and {} is an empty one.
    bool readObject(const Json& j, Value& out, std::size_t depth)
    {
        if (j.contains("$class")) {
            std::string className;
            if (!readString(j, "$class", className))
                return false;
            Dictionary members;
            if (!readMembers(j, members, depth, { "$class", "$sealed", "$dynamic" }))
                return false;
            out = Value::object(std::move(className), std::move(members));
            ObjectData* data = out.mutableObjectData();
            if (!flag(j, "$dynamic", data->dynamic))
                return false;
            if (auto it = j.find("$sealed"); it != j.end()) {
                // Parsed JSON gives a count as unsigned, but a Json built in code from an int is a
                // signed number; both are taken as long as they are not negative.
                if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0))
                    return fail("\"$sealed\" must be a count");
                data->sealedCount = it->get<std::size_t>();
            }
            return true;
        }
        // "$dense" on its own is enough: it is how write names a shared array that has no
        // associative part.
        if (j.contains("$assoc") || j.contains("$dense")) {
            std::vector<Value> items;
            Dictionary assoc;
            // "$dense" is read first whatever the order of the keys, because the writer hands out
            // ids in that order; the other way round, a "$ref" in "$assoc" could come before its
            // "$id".
            if (auto it = j.find("$dense"); it != j.end()) {
                if (!it->is_array())
                    return fail("\"$dense\" must be an array");
                if (!readItems(*it, items, depth))
                    return false;
            }
            if (auto it = j.find("$assoc"); it != j.end()) {
                if (!it->is_object())
                    return fail("\"$assoc\" must be an object");
                if (!readMembers(*it, assoc, depth, {}))
                    return false;
            }
            if (!onlyKeys(j, { "$assoc", "$dense" }))
                return false;
            out = Value::array(std::move(items));
            if (!assoc.empty())
                out.mutableAssoc() = std::move(assoc);
            return true;
        }
        if (j.contains("$double")) {
            double d;
            // Indexing a const Json requires the key to exist, which the contains test above has
            // settled.
            if (!onlyKeys(j, { "$double" }) || !readDouble(j["$double"], d))
                return false;
            out = Value(d);
            return true;
        }
        if (j.contains("$date")) {
            double ms;
            if (!onlyKeys(j, { "$date" }) || !readDouble(j["$date"], ms))
                return false;
            // The JSON side counts milliseconds and Value::date takes seconds; this undoes the
            // toMilliseconds of writeInline.
            out = Value::date(AmfDate::toSeconds(ms));
            return true;
        }
        if (j.contains("$bytes")) {
            std::string hex;
            if (!onlyKeys(j, { "$bytes" }) || !readString(j, "$bytes", hex))
                return false;
            // The even length is checked first because the loop reads hex[i + 1]. Each pair makes
            // one byte: "a5" gives 10 << 4 | 5 = 165.
            if (hex.size() % 2)
                return fail("\"$bytes\" needs an even number of hex digits");
            std::vector<std::uint8_t> data;
            data.reserve(hex.size() / 2);
            for (std::size_t i = 0; i < hex.size(); i += 2) {
                int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
                if (hi < 0 || lo < 0)
                    return fail("\"$bytes\" holds a character that is not a hex digit");
                data.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
            }
            out = Value::bytes(std::move(data));
            return true;
        }
        if (j.contains("$xml")) {
            std::string text;
            bool document;
            if (!onlyKeys(j, { "$xml", "$document" }) || !readString(j, "$xml", text)
                || !flag(j, "$document", document))
                return false;
            out = Value::xml(std::move(text), document);
            return true;
        }
        if (j.contains("$vector"))
            return readVector(j, out, depth);
        if (j.contains("$dict")) {
            const Json& entries = j["$dict"];
            bool weak;
            if (!onlyKeys(j, { "$dict", "$weak" }) || !flag(j, "$weak", weak))
                return false;
            if (!entries.is_array())
                return fail("\"$dict\" must be an array of [key, value] pairs");
            std::vector<std::pair<Value, Value>> pairs;
            for (const auto& entry : entries) {
                if (!entry.is_array() || entry.size() != 2)
                    return fail("\"$dict\" must be an array of [key, value] pairs");
                Value k, v;
                // The key is read before its value, in the order they were written, so a value may
                // refer to an "$id" inside its own key.
                if (!read(entry[0], k, depth + 1) || !read(entry[1], v, depth + 1))
                    return false;
                pairs.emplace_back(std::move(k), std::move(v));
            }
            out = Value::map(std::move(pairs), weak);
            return true;
        }
        Dictionary members;
        if (!readMembers(j, members, depth, {}))
            return false;
        out = Value(std::move(members));
        return true;
    }

    // "$vector" and "$type" are required, "$fixed" defaults to false and "$objectType" to an empty
    // name. The caller has already made sure that "$vector" exists.
    bool readVector(const Json& j, Value& out, std::size_t depth)
    {
        if (!onlyKeys(j, { "$vector", "$type", "$fixed", "$objectType" }))
            return false;
        const Json& items = j["$vector"];
        if (!items.is_array())
            return fail("\"$vector\" must be an array");
        std::string typeName;
        if (!readString(j, "$type", typeName))
            return false;
        VectorType type;
        if (typeName == "int")
            type = VectorType::Int;
        else if (typeName == "uint")
            type = VectorType::Uint;
        else if (typeName == "double")
            type = VectorType::Double;
        else if (typeName == "object")
            type = VectorType::Object;
        else
            return fail("\"$type\" must be int, uint, double or object");
        bool fixed;
        if (!flag(j, "$fixed", fixed))
            return false;
        std::string objectType;
        if (j.contains("$objectType") && !readString(j, "$objectType", objectType))
            return false;
        std::vector<Value> values;
        if (!readItems(items, values, depth))
            return false;
        // Must come before the conversion below, which calls asDouble on each item.
        if (type != VectorType::Object) {
            for (const auto& v : values)
                if (!v.isNumber())
                    return fail("a " + typeName + " vector holds only numbers");
        }
        // JSON's 1 reads as an integer and 2.5 as a double, so [1, 2.5] would hold mixed kinds;
        // converting makes each item a double.
        if (type == VectorType::Double) {
            for (auto& v : values)
                v = Value(v.asDouble());
        }
        out = Value::vector(type, std::move(values), fixed, std::move(objectType));
        return true;
    }

    // Refuses keys outside the list, ordinary member names included. "$id" passes because
    // readIdentified has dealt with it. The list must not be empty: its first key names the form
    // in the message.
    bool onlyKeys(const Json& j, std::initializer_list<std::string_view> keys)
    {
        for (const auto& [key, item] : j.items()) {
            bool known = key == "$id";
            for (auto k : keys)
                known = known || k == key;
            if (!known)
                return fail("unexpected key \"" + key + "\" beside \"" + std::string(*keys.begin()) + "\"");
        }
        return true;
    }

    // Takes both cases, though the writer produces lower case; -1 marks any other character.
    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool fail(std::string message)
    {
        if (m_error.empty())
            m_error = std::move(message);
        return false;
    }

    std::string m_error;
    std::unordered_map<std::int64_t, Value> m_ids;
};

} // namespace

// On failure the partly built JSON is dropped and only the message is returned.
Result<Json> AmfJson::fromValue(const Value& value, std::size_t maxNodes)
{
    Writer writer(maxNodes);
    Json out;
    if (!writer.writeRoot(value, out))
        return Result<Json>::failure(writer.error());
    return out;
}

Result<Value> AmfJson::toValue(const Json& json)
{
    Reader reader;
    Value out;
    if (!reader.read(json, out, 0))
        return Result<Value>::failure(reader.error());
    return out;
}

Result<Json> AmfJson::fromPacket(const RemotingPacket& packet, std::size_t maxNodes)
{
    // One writer for the whole packet makes maxNodes a limit on all headers and bodies together,
    // not on each. The names and the packet's own structure are not counted.
    Writer writer(maxNodes);
    Json out = Json::object();
    out["version"] = packet.version;
    out["headers"] = Json::array();
    for (const auto& header : packet.headers) {
        Json value;
        if (!writer.writeRoot(header.value, value))
            return Result<Json>::failure(writer.error());
        out["headers"].push_back(Json {
            { "name", header.name }, { "mustUnderstand", header.mustUnderstand }, { "value", std::move(value) } });
    }
    out["bodies"] = Json::array();
    for (const auto& body : packet.bodies) {
        Json value;
        if (!writer.writeRoot(body.value, value))
            return Result<Json>::failure(writer.error());
        out["bodies"].push_back(
            Json { { "target", body.target }, { "response", body.response }, { "value", std::move(value) } });
    }
    return out;
}

Result<RemotingPacket> AmfJson::toPacket(const Json& json)
{
    using R = Result<RemotingPacket>;
    // Needed before the lookups: find on a JSON array or number reports nothing found, so such
    // input would pass as a packet without headers or bodies.
    if (!json.is_object())
        return R::failure("a packet must be a JSON object");
    RemotingPacket packet;
    if (auto it = json.find("version"); it != json.end()) {
        // The unsigned test refuses negative and fractional numbers, and the range test makes the
        // narrowing to 16 bits below lossless: 65535 passes and 65536 does not.
        if (!it->is_number_unsigned() || it->get<std::uint64_t>() > 0xffff)
            return R::failure("\"version\" must be a number from 0 to 65535");
        packet.version = it->get<std::uint16_t>();
    }
    // Gives false both for a missing key and for one that is not a string; the caller supplies the
    // message.
    auto textOf = [](const Json& j, const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string())
            return false;
        out = it->get<std::string>();
        return true;
    };
    if (auto it = json.find("headers"); it != json.end()) {
        if (!it->is_array())
            return R::failure("\"headers\" must be an array");
        for (const auto& h : *it) {
            RemotingHeader header;
            if (!h.is_object() || !textOf(h, "name", header.name))
                return R::failure("a header needs a \"name\"");
            // Left out, it keeps the default of RemotingHeader, as a missing "version" keeps that
            // of RemotingPacket.
            if (auto mu = h.find("mustUnderstand"); mu != h.end()) {
                if (!mu->is_boolean())
                    return R::failure("\"mustUnderstand\" must be true or false");
                header.mustUnderstand = mu->get<bool>();
            }
            // A missing "value" is read as null. Each toValue call starts a new Reader, so ids may
            // repeat from one header or body to the next.
            auto value = toValue(h.contains("value") ? h["value"] : Json());
            if (!value)
                return R::failure(value.error());
            header.value = std::move(value).value();
            packet.headers.push_back(std::move(header));
        }
    }
    if (auto it = json.find("bodies"); it != json.end()) {
        if (!it->is_array())
            return R::failure("\"bodies\" must be an array");
        for (const auto& b : *it) {
            RemotingBody body;
            // Unlike "value", both names are required, though either may be an empty string.
            if (!b.is_object() || !textOf(b, "target", body.target) || !textOf(b, "response", body.response))
                return R::failure("a body needs a \"target\" and a \"response\"");
            auto value = toValue(b.contains("value") ? b["value"] : Json());
            if (!value)
                return R::failure(value.error());
            body.value = std::move(value).value();
            packet.bodies.push_back(std::move(body));
        }
    }
    return packet;
}

} // namespace tessaly
