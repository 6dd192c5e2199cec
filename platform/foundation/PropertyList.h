#pragma once

#include "FileUtils.h"
#include "Result.h"
#include "Value.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// Property lists in the XML and binary formats, read into and written from Value. libplist reads
// XML and writes both formats; binary input goes through BinaryPropertyListReader.
// Property-list kinds: dictionary, array, string, integer, real, bool, date and data. Null,
// typed objects, vectors, maps and XML values have no property-list form: writing them fails.
class PropertyList {
public:
    enum class Format { Xml, Binary };

    // The format is told by the "bplist00" signature; anything else is read as XML. Strings must be
    // valid UTF-8. XML dates keep whole seconds only.
    static Result<Value> fromBytes(std::span<const std::uint8_t> bytes);
    static Result<Value> fromBytes(std::string_view bytes);
    // A file is read through readFile: a regular file, no link followed, at most `limit` bytes.
    static Result<Value> fromFile(const std::filesystem::path& path, std::uint64_t limit = kSettingsFileLimit);

    static Result<std::string> toXml(const Value& value);
    static Result<std::vector<std::uint8_t>> toBinary(const Value& value);
    static Result<std::vector<std::uint8_t>> toBytes(const Value& value, Format format);
    // Dates outside what 32-bit seconds from 2001 hold (about 1933 to 2069) are clamped to that range.
    // Written atomically (temporary file, then rename).
    static Status writeFile(
        const std::filesystem::path& path, const Value& value, Format format, FileAccess access = FileAccess::Shared);

    // Whether toXml/toBinary would accept the value (every member a property-list kind).
    static Status check(const Value& value);

    // Nesting deeper than this is refused both ways, so that hostile input cannot exhaust the stack.
    static constexpr int kMaximumDepth = 256;
};

} // namespace tessaly
