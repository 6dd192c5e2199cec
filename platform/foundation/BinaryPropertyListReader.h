#pragma once

#include "Result.h"
#include "Value.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tessaly {

// Reads the binary property-list format ("bplist00") into a Value. Written here rather than
// taken from libplist 2.2, whose binary reader aborts on some malformed input (assertions on
// key and number nodes). Every offset, length and reference is checked before use; cycles,
// nesting beyond the limit and reference fan-out that would blow up the output are refused.
class BinaryPropertyListReader {
public:
    static Result<Value> read(std::string_view bytes, int maximumDepth);

private:
    BinaryPropertyListReader(std::string_view bytes, int maximumDepth);

    Result<Value> readRoot();
    Result<Value> readObject(std::uint64_t index, int depth);
    Result<std::uint64_t> readCount(std::uint64_t& position, std::uint8_t info);
    Result<std::uint64_t> objectOffset(std::uint64_t index) const;
    std::uint64_t readUnsigned(std::uint64_t position, std::size_t width) const;
    Result<std::string> readUtf16(std::uint64_t position, std::uint64_t units);
    bool spend(std::uint64_t bytes);

    std::string_view m_bytes;
    int m_maximumDepth;
    std::uint8_t m_offsetSize = 0;
    std::uint8_t m_referenceSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_topObject = 0;
    std::uint64_t m_offsetTable = 0;
    std::vector<bool> m_open; // objects being read: reaching one again is a cycle
    std::uint64_t m_budget = 0; // output values and bytes still allowed
};

} // namespace tessaly
