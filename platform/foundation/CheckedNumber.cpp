/*
 * Turns numbers, texts and Values from outside into 64-bit integers within a range, or into an
 * error that quotes what was sent. Value input is dispatched by kind: integers and bools go
 * straight to the range check, doubles through the whole-number checks, and texts through an
 * integer parse with a floating-point parse as fallback. The optional-returning functions run the
 * same checks and drop the reason. Nothing here keeps state between calls.
 */
#include "CheckedNumber.h"

#include "StringUtils.h"
#include "Value.h"

#include <charconv>
#include <cmath>

namespace tessaly {

namespace {

// 2^63 as a double, exactly: the first double beyond a 64-bit integer.
constexpr double kTwoTo63 = 9223372036854775808.0;

// A sender's text in an error, cut short: a hostile one may be a megabyte.
std::string quoted(std::string_view text)
{
    // Counted in bytes: a text of 40 is shown whole, one of 41 as its first 40 and "...".
    constexpr std::size_t kShown = 40;
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown)
        shown += "...";
    return "\"" + shown + "\"";
}

Result<std::int64_t> inRange(std::int64_t value, NumberRange range, const std::string& sent)
{
    if (value < range.min || value > range.max)
        return Result<std::int64_t>::failure(
            sent + " is outside " + std::to_string(range.min) + ".." + std::to_string(range.max));
    return value;
}

} // namespace

Result<std::int64_t> checkedInteger(double value, NumberRange range)
{
    const std::string sent = "the number " + formatDouble(value);
    if (std::isnan(value))
        return Result<std::int64_t>::failure("NaN is not a figure");
    if (std::isinf(value))
        return Result<std::int64_t>::failure(sent + " is not a figure");
    if (value != std::trunc(value))
        return Result<std::int64_t>::failure(sent + " is not a whole number");
    // This must come before the cast, because converting a double outside the int64 range is
    // undefined behaviour. The bounds differ on purpose: -2^63 is a valid int64, while 2^63 is one
    // past the largest.
    if (value < -kTwoTo63 || value >= kTwoTo63)
        return Result<std::int64_t>::failure(
            sent + " is outside " + std::to_string(range.min) + ".." + std::to_string(range.max));
    return inRange(static_cast<std::int64_t>(value), range, sent);
}

Result<std::int64_t> checkedIntegerText(std::string_view text, NumberRange range)
{
    const std::string sent = "the text " + quoted(text);
    if (text.empty())
        return Result<std::int64_t>::failure("an empty text is not a figure");
    const char* begin = text.data();
    const char* end = begin + text.size();
    std::int64_t whole = 0;
    const auto [wholeEnd, wholeError] = std::from_chars(begin, end, whole);
    // Only a parse that used up the whole text counts. "270" ends here; "12.0" stops at the dot
    // and goes on to the floating-point parse; "12x" stops at the "x" in both parses and is
    // refused. Parsing as an integer first also keeps figures above 2^53 exact, which a double
    // could round.
    if (wholeEnd == end) {
        if (wholeError == std::errc())
            return inRange(whole, range, sent);
        // All digits but too large for int64, such as "9223372036854775808": refused here, so it
        // never reaches the double parse.
        if (wholeError == std::errc::result_out_of_range)
            return Result<std::int64_t>::failure(
                sent + " is outside " + std::to_string(range.min) + ".." + std::to_string(range.max));
    }
    // A number written with a fraction or an exponent ("5e+08", "12.0") counts by its value.
    double number = 0;
    const auto [numberEnd, numberError] = std::from_chars(begin, end, number, std::chars_format::general);
    if (numberEnd != end || numberError != std::errc())
        return Result<std::int64_t>::failure(sent + " is not a number");
    auto read = checkedInteger(number, range);
    if (!read)
        return Result<std::int64_t>::failure(sent + ": " + read.error());
    return read;
}

Result<std::int64_t> checkedInteger(const Value& value, NumberRange range)
{
    // Integers skip the double path, so large ones lose no precision.
    switch (value.kind()) {
    case ValueKind::Integer: return inRange(value.asInt(), range, "the number " + std::to_string(value.asInt()));
    case ValueKind::Bool: return inRange(value.asBool() ? 1 : 0, range, value.asBool() ? "true" : "false");
    case ValueKind::Double: return checkedInteger(value.asDouble(), range);
    case ValueKind::String: return checkedIntegerText(value.asString(), range);
    case ValueKind::Null:
    case ValueKind::Undefined: return Result<std::int64_t>::failure("null is not a figure");
    default: return Result<std::int64_t>::failure("a value of another kind is not a figure");
    }
}

std::optional<std::int64_t> figureOf(const Value& value, NumberRange range)
{
    auto read = checkedInteger(value, range);
    return read ? std::optional<std::int64_t>(*read) : std::nullopt;
}

std::optional<std::int64_t> figureOfText(std::string_view text, NumberRange range)
{
    auto read = checkedIntegerText(text, range);
    return read ? std::optional<std::int64_t>(*read) : std::nullopt;
}

std::string numberText(double value)
{
    // The bounds are tested before the cast, which would be undefined outside them. 5e8 gives
    // "500000000"; 0.5, 2^63, NaN and the infinities go to formatDouble.
    if (std::isfinite(value) && value == std::trunc(value) && value >= -kTwoTo63 && value < kTwoTo63)
        return std::to_string(static_cast<std::int64_t>(value));
    return formatDouble(value);
}

} // namespace tessaly
