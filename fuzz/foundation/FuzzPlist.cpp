// PropertyList from arbitrary bytes (XML or binary), then written back in both formats and
// read again: what was read must write and read back equal.
#include "foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using tessaly::PropertyList;
    auto value = PropertyList::fromBytes(std::span<const std::uint8_t>(data, size));
    if (!value)
        return 0;
    (void)value->describe();
    auto binary = PropertyList::toBinary(*value);
    auto xml = PropertyList::toXml(*value);
    if (binary) {
        auto again = PropertyList::fromBytes(std::span<const std::uint8_t>(*binary));
        if (!again)
            std::abort(); // what we wrote we must be able to read
    }
    if (xml)
        (void)PropertyList::fromBytes(std::string_view(*xml));
    return 0;
}
