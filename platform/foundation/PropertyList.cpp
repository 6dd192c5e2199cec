/*
 * Converts between Value trees and property lists in XML or binary form. Reading tells the format
 * from the first bytes: binary goes to its own reader, while XML is measured by checkXmlNesting(),
 * parsed by libplist and copied out by fromNode(). Writing builds a libplist tree with toNode(),
 * then lets libplist serialise it; checkValue() applies the same rules without building one. Both
 * directions count depth from 0 at the root and refuse anything beyond
 * PropertyList::kMaximumDepth. Failures travel back as Result or Status.
 */
#include "PropertyList.h"

#include "BinaryPropertyListReader.h"
#include "FileUtils.h"
#include "StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace tessaly {

namespace {

// Property-list dates count from 2001-01-01; Value dates from 1970-01-01.
constexpr double kReferenceDateOffset = 978307200.0;
constexpr std::string_view kBinarySignature = "bplist00";

// plist_free() releases a node with everything below it, so only the root of a tree may have an
// owner; a child gives up its own when it joins a parent.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Copies one node and its children into a Value. The node stays the caller's, and nothing in the
// result points into the tree. The first failure below ends the conversion, so no partial Value
// comes back.
Result<Value> fromNode(plist_t node, int depth)
{
    using R = Result<Value>;
    if (depth > PropertyList::kMaximumDepth)
        return R::failure("property list nested too deeply");
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        // libplist keeps every integer as unsigned 64-bit; negative numbers come back through the cast.
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // For example, -1 is held as 18446744073709551615 and the cast turns it back into -1.
        return Value::integer(static_cast<std::int64_t>(u));
    }
    // A UID becomes a plain integer, so writing the Value again yields an integer and not a UID.
    case PLIST_UID: {
        std::uint64_t u = 0;
        plist_get_uid_val(node, &u);
        return Value::integer(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text)
            return Value(std::string());
        std::string_view view(text, static_cast<std::size_t>(length));
        if (!isValidUtf8(view))
            return R::failure("property list string is not valid UTF-8");
        return Value(std::string(view));
    }
    case PLIST_DATE: {
        std::int32_t sec = 0;
        std::int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // 10 seconds and 500000 microseconds after the reference date become 978307210.5.
        return Value::date(static_cast<double>(sec) + static_cast<double>(usec) / 1e6 + kReferenceDateOffset);
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* data = plist_get_data_ptr(node, &length);
        std::vector<std::uint8_t> bytes;
        if (data && length > 0)
            bytes.assign(
                reinterpret_cast<const std::uint8_t*>(data), reinterpret_cast<const std::uint8_t*>(data) + length);
        return Value::bytes(std::move(bytes));
    }
    case PLIST_ARRAY: {
        std::vector<Value> items;
        std::uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            plist_t item = plist_array_get_item(node, i);
            if (!item)
                return R::failure("property list array has a missing item");
            auto converted = fromNode(item, depth + 1);
            if (!converted)
                return converted;
            items.push_back(std::move(converted).value());
        }
        return Value::array(std::move(items));
    }
    case PLIST_DICT: {
        Dictionary dict;
        // libplist allocates the iterator, and it has to be freed on each way out of the loop, the
        // two failures included.
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it)
            return Value(std::move(dict));
        while (true) {
            // The key is read from its own node after a type check: libplist asserts (aborts)
            // when asked for the key text of any other kind of node.
            plist_t item = nullptr;
            plist_dict_next_item(node, it, nullptr, &item);
            if (!item)
                break;
            plist_t keyNode = plist_dict_item_get_key(item);
            if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY) {
                std::free(it);
                return R::failure("property list dictionary key is not a string");
            }
            char* key = nullptr;
            plist_get_key_val(keyNode, &key);
            std::string keyText = key ? key : "";
            std::free(key);
            auto converted = fromNode(item, depth + 1);
            if (!converted) {
                std::free(it);
                return converted;
            }
            dict.set(std::move(keyText), std::move(converted).value());
        }
        std::free(it);
        return Value(std::move(dict));
    }
    default: return R::failure("property list holds a node of unknown type");
    }
}

// libplist's XML reader recurses once per nesting level and can exhaust the stack: measure the
// element nesting first. The count errs on the high side wherever the two readers could see the
// text differently: tags may not hold "<" or an unbalanced quote, and "<name" inside comments,
// CDATA and declarations still counts as an opening.
Status checkXmlNesting(std::string_view xml, int limit)
{
    const auto tooDeep = [] { return Status::failure("property list nested too deeply"); };
    // Counts elements, not values. For a string in an array, plist is element 1, the array 2 and
    // the string 3, while fromNode() sees the array at depth 0 and the string at 1. A value at
    // depth d is thus element d + 2, which is why the caller allows kMaximumDepth + 2.
    int depth = 0;
    // Openings seen inside skipped sections. They are never taken off again, because closings
    // there are not counted, so these can only push the sum with depth up.
    int skippedOpenings = 0;
    std::size_t i = 0;
    auto isNameStart = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; };
    // Moves i past the end mark, or to the end of the text if the mark is missing, and counts the
    // openings on the way. A comment holding the openings of a and b adds 2. Returns false once
    // the sum exceeds the limit.
    auto skipPast = [&](std::string_view end) -> bool {
        std::size_t found = xml.find(end, i);
        std::size_t stop = found == std::string_view::npos ? xml.size() : found + end.size();
        for (std::size_t k = i; k + 1 < stop; ++k)
            if (xml[k] == '<' && isNameStart(xml[k + 1]))
                ++skippedOpenings;
        i = stop;
        return depth + skippedOpenings <= limit;
    };
    while (i < xml.size()) {
        std::size_t open = xml.find('<', i);
        if (open == std::string_view::npos)
            break;
        i = open + 1;
        std::string_view rest = xml.substr(i);
        // The comment and CDATA forms are tested before the bare exclamation mark: that case stops
        // at the first closing bracket, which may lie inside a comment.
        if (rest.starts_with("!--")) {
            if (!skipPast("-->"))
                return tooDeep();
        } else if (rest.starts_with("![CDATA[")) {
            if (!skipPast("]]>"))
                return tooDeep();
        } else if (rest.starts_with("?")) {
            if (!skipPast("?>"))
                return tooDeep();
        } else if (rest.starts_with("!")) {
            if (!skipPast(">"))
                return tooDeep();
        } else {
            std::size_t close = xml.find('>', i);
            std::string_view tag = xml.substr(i, close == std::string_view::npos ? std::string_view::npos : close - i);
            if (tag.find('<') != std::string_view::npos)
                return Status::failure("malformed XML property list");
            // The tag was cut at the first closing bracket, which may sit inside an attribute
            // value. Then b="x>y" leaves only b="x with one quote, and the odd count refuses it. A
            // lone apostrophe inside double quotes is refused as well.
            std::size_t doubleQuotes = 0;
            std::size_t singleQuotes = 0;
            for (char c : tag) {
                doubleQuotes += c == '"';
                singleQuotes += c == '\'';
            }
            if (doubleQuotes % 2 != 0 || singleQuotes % 2 != 0)
                return Status::failure("malformed XML property list");
            i = close == std::string_view::npos ? xml.size() : close + 1;
            // A closing tag with nothing open is ignored; a negative depth would give later
            // openings extra room. A self-closing tag changes nothing, and other openings are
            // counted before the limit is compared.
            if (tag.starts_with("/")) {
                if (depth > 0)
                    --depth;
            } else if (!tag.ends_with("/") && ++depth + skippedOpenings > limit) {
                return tooDeep();
            }
        }
    }
    return {};
}

// libplist receives the text as a C string, so one with a NUL inside would be cut there: a, NUL, b
// would be stored as a alone.
Status checkText(const std::string& text, const char* what)
{
    if (text.find('\0') != std::string::npos)
        return Status::failure(std::string(what) + " contains a NUL character");
    if (!isValidUtf8(text))
        return Status::failure(std::string(what) + " is not valid UTF-8");
    return {};
}

std::string unsupportedKind(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Null: return "null has no property-list form";
    case ValueKind::Undefined: return "undefined has no property-list form";
    case ValueKind::Xml: return "an XML value has no property-list form";
    case ValueKind::Object: return "a typed object has no property-list form";
    case ValueKind::Vector: return "a vector has no property-list form";
    case ValueKind::Map: return "a map has no property-list form";
    default: return "value of unknown kind";
    }
}

// Builds the libplist tree for a Value. The returned pointer owns the tree, and each container is
// owned while it fills, so a failure deep inside frees what was already built.
Result<PlistPtr> toNode(const Value& value, int depth)
{
    using R = Result<PlistPtr>;
    if (depth > PropertyList::kMaximumDepth)
        return R::failure("value nested too deeply for a property list");
    switch (value.kind()) {
    case ValueKind::Bool: return PlistPtr(plist_new_bool(value.asBool() ? 1 : 0));
    case ValueKind::Integer: return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(value.asInt())));
    case ValueKind::Double: return PlistPtr(plist_new_real(value.asDouble()));
    case ValueKind::String: {
        if (auto ok = checkText(value.asString(), "string"); !ok)
            return R::failure(ok.error());
        return PlistPtr(plist_new_string(value.asString().c_str()));
    }
    case ValueKind::Date: {
        // libplist keeps 32-bit seconds: dates beyond about 1933-2069 are clamped to that range.
        double seconds = value.asDate() - kReferenceDateOffset;
        // clamp() would pass NaN through, and converting NaN to an integer is undefined; it is
        // written as the reference date instead.
        if (std::isnan(seconds))
            seconds = 0;
        double limit = static_cast<double>(std::numeric_limits<std::int32_t>::max());
        seconds = std::clamp(seconds, -limit, limit);
        // Truncation is toward zero, so the fraction carries the sign of the seconds. A Value date
        // of 978307198.75 is -1.25 seconds, stored as -1 and -250000, and fromNode() adds them
        // back to the same date.
        double whole = std::trunc(seconds);
        auto sec = static_cast<std::int32_t>(whole);
        auto usec = static_cast<std::int32_t>(std::lround((seconds - whole) * 1e6));
        if (usec >= 1000000 || usec <= -1000000)
            usec = 0;
        return PlistPtr(plist_new_date(sec, usec));
    }
    case ValueKind::Bytes: {
        const auto& bytes = value.asBytes();
        return PlistPtr(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case ValueKind::Array: {
        PlistPtr array(plist_new_array());
        for (const Value& item : value.items()) {
            auto node = toNode(item, depth + 1);
            if (!node)
                return node;
            // release() passes the child to the array, which frees it from now on; keeping it in
            // its PlistPtr too would free it twice.
            plist_array_append_item(array.get(), node.value().release());
        }
        return array;
    }
    case ValueKind::Dictionary: {
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : value.entries()) {
            if (auto ok = checkText(key, "dictionary key"); !ok)
                return R::failure(ok.error());
            auto node = toNode(item, depth + 1);
            if (!node)
                return node;
            plist_dict_set_item(dict.get(), key.c_str(), node.value().release());
        }
        return dict;
    }
    default: return R::failure(unsupportedKind(value.kind()));
    }
}

// Walks the Value by the same depth, kind and text rules as toNode(), without allocating nodes. A
// kind or rule changed in one has to change in the other, or check() and the writers will
// disagree.
Status checkValue(const Value& value, int depth)
{
    if (depth > PropertyList::kMaximumDepth)
        return Status::failure("value nested too deeply for a property list");
    switch (value.kind()) {
    case ValueKind::Bool:
    case ValueKind::Integer:
    case ValueKind::Double:
    case ValueKind::Date:
    case ValueKind::Bytes: return {};
    case ValueKind::String: return checkText(value.asString(), "string");
    case ValueKind::Array:
        for (const Value& item : value.items())
            if (auto ok = checkValue(item, depth + 1); !ok)
                return ok;
        return {};
    case ValueKind::Dictionary:
        for (const auto& [key, item] : value.entries()) {
            if (auto ok = checkText(key, "dictionary key"); !ok)
                return ok;
            if (auto ok = checkValue(item, depth + 1); !ok)
                return ok;
        }
        return {};
    default: return Status::failure(unsupportedKind(value.kind()));
    }
}

} // namespace

Result<Value> PropertyList::fromBytes(std::span<const std::uint8_t> bytes)
{
    return fromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<Value> PropertyList::fromBytes(std::string_view bytes)
{
    using R = Result<Value>;
    if (bytes.empty())
        return R::failure("empty property list");
    // libplist takes a 32-bit length: 4294967296 bytes would be cast to 0. The test stands before
    // the format is known, so it limits binary lists too.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return R::failure("property list too large");
    if (bytes.starts_with(kBinarySignature))
        return BinaryPropertyListReader::read(bytes, kMaximumDepth);
    // Reached only when the full signature did not match, so bplist01 is reported as a version and
    // not parsed as XML.
    if (bytes.starts_with("bplist"))
        return R::failure("unsupported binary property list version");
    // The outer <plist> element is one level more than the value nesting.
    if (auto nesting = checkXmlNesting(bytes, kMaximumDepth + 2); !nesting)
        return R::failure(nesting.error());
    // The XML reader is given a NUL-terminated copy so that it can never run past the end.
    std::string text(bytes);
    plist_t root = nullptr;
    plist_from_xml(text.c_str(), static_cast<std::uint32_t>(text.size()), &root);
    if (!root)
        return R::failure("malformed XML property list");
    PlistPtr owner(root);
    return fromNode(root, 0);
}

Result<Value> PropertyList::fromFile(const std::filesystem::path& path, std::uint64_t limit)
{
    auto bytes = readFile(path, limit);
    if (!bytes)
        return Result<Value>::failure(bytes.error());
    auto value = fromBytes(std::span<const std::uint8_t>(*bytes));
    if (!value)
        return Result<Value>::failure(path.string() + ": " + value.error());
    return value;
}

Result<std::string> PropertyList::toXml(const Value& value)
{
    auto node = toNode(value, 0);
    if (!node)
        return Result<std::string>::failure(node.error());
    // libplist allocates the buffer; it is copied by its length and given back through libplist's
    // own free function.
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(node.value().get(), &xml, &length);
    if (!xml)
        return Result<std::string>::failure("cannot write the XML property list");
    std::string out(xml, length);
    plist_to_xml_free(xml);
    return out;
}

Result<std::vector<std::uint8_t>> PropertyList::toBinary(const Value& value)
{
    using R = Result<std::vector<std::uint8_t>>;
    auto node = toNode(value, 0);
    if (!node)
        return R::failure(node.error());
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node.value().get(), &bin, &length);
    if (!bin)
        return R::failure("cannot write the binary property list");
    std::vector<std::uint8_t> out(reinterpret_cast<std::uint8_t*>(bin), reinterpret_cast<std::uint8_t*>(bin) + length);
    plist_to_bin_free(bin);
    return out;
}

Result<std::vector<std::uint8_t>> PropertyList::toBytes(const Value& value, Format format)
{
    if (format == Format::Binary)
        return toBinary(value);
    auto xml = toXml(value);
    if (!xml)
        return Result<std::vector<std::uint8_t>>::failure(xml.error());
    return std::vector<std::uint8_t>(xml->begin(), xml->end());
}

Status PropertyList::writeFile(const std::filesystem::path& path, const Value& value, Format format, FileAccess access)
{
    // The bytes are complete before the file is touched, so a value that cannot be converted
    // leaves an existing file as it was.
    auto bytes = toBytes(value, format);
    if (!bytes)
        return Status::failure(bytes.error());
    return writeFileAtomically(path, std::span<const std::uint8_t>(*bytes), WriteDurability::Flushed, access);
}

Status PropertyList::check(const Value& value)
{
    return checkValue(value, 0);
}

} // namespace tessaly
