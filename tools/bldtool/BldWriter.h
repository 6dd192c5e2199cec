#pragma once

#include "BldDescription.h"
#include "foundation/Result.h"

#include <cstdint>
#include <vector>

namespace tessaly::bldtool {

// Writes building-art files of versions 5 to 8 from a description. It writes the numbers it is
// given without judging them, so tests can also make files that break the format on purpose.
class BldWriter {
public:
    static Result<std::vector<std::uint8_t>> write(const BldDescription& description);

    // The inflated header block of a version's layout.
    static Result<std::vector<std::uint8_t>> encodeHeader(const BldHeaderDesc& header, int version, bool storedIndices);
    // The inflated paletted block of version-7 frames.
    static Result<std::vector<std::uint8_t>> encodePalettedBlock(const BldPalettedDesc& paletted, int ibits);
    // The sheet picture of a stateless file of version 5, 6 or 8.
    static Result<std::vector<std::uint8_t>> encodeSheet(const BldDescription& description);

    static std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& bytes);
    static void putPackedInt(std::vector<std::uint8_t>& out, int value);
    static void putU8(std::vector<std::uint8_t>& out, int value) { out.push_back(std::uint8_t(value)); }
    static void putU16(std::vector<std::uint8_t>& out, int value);
    static void putU32(std::vector<std::uint8_t>& out, std::uint32_t value);
    static void setU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value);
};

} // namespace tessaly::bldtool
