#pragma once

#include "Result.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class Value;

// The one reading of a figure that came from outside (a reply's field, a file's entry) as a whole
// number in [min, max]:
//   an integer (or a bool, 0 or 1) in range is taken;
//   a double with an integral value in range is taken exactly (AMF3 sends 5e8 as a double);
//   a text is a number only when all of it is one: "270" and "5e+08" read, " 12", "12x", "" do not;
//   NaN, infinities, fractions, anything out of range and every other kind are refused.
// A refusal's error text says what was sent, so the caller's trace line can name the field.
struct NumberRange {
    std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t max = std::numeric_limits<std::int64_t>::max();

    static constexpr NumberRange int32()
    {
        return { std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max() };
    }
    static constexpr NumberRange nonNegative32() { return { 0, std::numeric_limits<std::int32_t>::max() }; }
};

Result<std::int64_t> checkedInteger(const Value& value, NumberRange range = {});
Result<std::int64_t> checkedInteger(double value, NumberRange range = {});
Result<std::int64_t> checkedIntegerText(std::string_view text, NumberRange range = {});
// The same without the reason, for a caller whose own answer to "no figure" is a default.
std::optional<std::int64_t> figureOf(const Value& value, NumberRange range = {});
std::optional<std::int64_t> figureOfText(std::string_view text, NumberRange range = {});

// A double's text for a record field: an integral value in the range of 64-bit integers in full
// ("500000000", never "5e+08", which an integer reader would stop at the "e"), any other value as
// the shortest text that reads back as itself.
std::string numberText(double value);

} // namespace tessaly
