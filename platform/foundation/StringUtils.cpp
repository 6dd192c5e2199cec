/*
 * Turns text and Value objects into numbers, truth values and strings, and does byte-wise text
 * work beside it. The text readers skip blanks, take one sign and stop at the first character that
 * does not fit; the readers of a Value switch on its kind and pass strings on to them, so a number
 * in text and a number in a Value clamp to the same limits. The character tests compare bytes
 * directly, so the locale does not change them. Nothing here keeps state between calls.
 */
#include "StringUtils.h"

#include "CheckedNumber.h"
#include "Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tessaly {

namespace {

bool isBlank(char c)
{
    // Bytes above 0x7f are simply not blank, so UTF-8 text is never skipped as white space.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::size_t skipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

// Reads [blanks][sign]digits, accumulating the magnitude as an unsigned value that saturates at
// `limit` + 1 so that the caller can clamp without ever overflowing.
template <class T> T parseInteger(std::string_view text)
{
    using U = std::make_unsigned_t<T>;
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const U positiveLimit = static_cast<U>(std::numeric_limits<T>::max());
    // Two's complement holds one more negative value than positive ones: 2147483648 against
    // 2147483647 for 32 bits.
    const U negativeLimit = positiveLimit + 1;
    const U limit = negative ? negativeLimit : positiveLimit;
    U magnitude = 0;
    bool clamped = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (clamped)
            continue;
        // Tested before multiplying, so the unsigned value cannot wrap. For 32 bits, "2147483648"
        // reaches its last digit with 214748364, and (2147483647 - 8) / 10 is 214748363, so it
        // clamps; with a minus sign the limit is one higher, the quotient is 214748364 and the
        // digit is taken.
        if (magnitude > (limit - digit) / 10) {
            clamped = true;
            magnitude = limit;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return static_cast<T>(magnitude);
    // This magnitude does not fit in T as a positive number, so it cannot be cast and negated like
    // the others. Both an exact minimum and a clamped value arrive here.
    if (magnitude == negativeLimit)
        return std::numeric_limits<T>::min();
    return static_cast<T>(-static_cast<T>(magnitude));
}

// Converting a double that is out of range to an integer is undefined behaviour, so NaN and both
// ends are dealt with before the cast. The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
template <class T> T clampDouble(double d)
{
    if (std::isnan(d))
        return 0;
    // The limits as doubles: max()+1 is exact (a power of two), min() is exact.
    const double upper = -static_cast<double>(std::numeric_limits<T>::min());
    const double lower = static_cast<double>(std::numeric_limits<T>::min());
    // The upper bound is the first value that does not fit, hence >=. For 32 bits, 2147483647.5 is
    // still below it and is cut to 2147483647.
    if (d >= upper)
        return std::numeric_limits<T>::max();
    if (d <= lower)
        return std::numeric_limits<T>::min();
    return static_cast<T>(d);
}

} // namespace

std::int32_t intValue(std::string_view text)
{
    return parseInteger<std::int32_t>(text);
}

std::int64_t longLongValue(std::string_view text)
{
    return parseInteger<std::int64_t>(text);
}

// Finds the end of the number by hand and gives from_chars just that range. The scan keeps out
// "inf" and "nan", which from_chars would read, and steps over a leading plus, which it would
// refuse.
double doubleValue(std::string_view text)
{
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    long leadingExponent = 0; // decimal position of the first significant digit, for overflow
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (isDigit(c)) {
            ++digits;
            // Counts the integer digits from the first non-zero one, or, when there are none, the
            // zeros after the point as a negative number: "123.4" ends at 3, "0.005" at -2.
            if (!seenNonZero && c != '0') {
                seenNonZero = true;
            } else if (!seenNonZero && afterPoint) {
                --leadingExponent;
            }
            if (seenNonZero && !afterPoint)
                ++leadingExponent;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
    }
    // A lone sign or point, or an exponent with nothing before it such as "e5", is not a number.
    if (digits == 0)
        return 0;
    std::size_t end = i;
    // An exponent counts only when digits follow it.
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            for (; j < text.size() && isDigit(text[j]); ++j) {
                // Stops growing at six digits, so a long run of digits cannot overflow; the loop
                // still consumes the rest. Any exponent that large is far beyond a double's own
                // range.
                if (exponent < 100000)
                    exponent = exponent * 10 + (text[j] - '0');
            }
            if (negativeExponent)
                exponent = -exponent;
            end = j;
        }
    }
    double result = 0;
    auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, result, std::chars_format::general);
    // from_chars reports overflow and underflow with the same error and leaves the result
    // untouched, so the size is judged from the digits: "1e999" gives 1 + 999, above 0, and
    // becomes the largest double, while "1e-999" gives 1 - 999 and becomes 0. Infinity is not
    // returned.
    if (ec == std::errc::result_out_of_range) {
        result = (seenNonZero && leadingExponent + exponent > 0) ? std::numeric_limits<double>::max() : 0.0;
    } else if (ec != std::errc()) {
        result = 0;
    }
    // The sign comes last, so "-0" gives negative zero, which still compares equal to 0.
    return negative ? -result : result;
}

bool boolValue(std::string_view text)
{
    std::size_t i = skipBlanks(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    // The first character after the zeros decides alone: "007" and "yes" are true, "0.5" and "no"
    // are false.
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::int32_t intValueOf(const Value& value)
{
    switch (value.kind()) {
    case ValueKind::Integer: {
        std::int64_t i = value.asInt();
        // Clamps before narrowing, so 3000000000 gives 2147483647 rather than a wrapped negative
        // number.
        if (i > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
        if (i < std::numeric_limits<std::int32_t>::min())
            return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(i);
    }
    case ValueKind::Double: return clampDouble<std::int32_t>(value.asDouble());
    case ValueKind::Bool: return value.asBool() ? 1 : 0;
    case ValueKind::String: return intValue(value.asString());
    // An Xml value ends up here as well and reads as 0, although stringValueOf gives its text.
    default: return 0;
    }
}

std::int64_t longLongValueOf(const Value& value)
{
    switch (value.kind()) {
    case ValueKind::Integer: return value.asInt();
    case ValueKind::Double: return clampDouble<std::int64_t>(value.asDouble());
    case ValueKind::Bool: return value.asBool() ? 1 : 0;
    case ValueKind::String: return longLongValue(value.asString());
    default: return 0;
    }
}

double doubleValueOf(const Value& value)
{
    switch (value.kind()) {
    // Above 2^53 not every integer has a double of its own: 9007199254740993 becomes
    // 9007199254740992.
    case ValueKind::Integer: return static_cast<double>(value.asInt());
    case ValueKind::Double: return value.asDouble();
    case ValueKind::Bool: return value.asBool() ? 1.0 : 0.0;
    case ValueKind::String: return doubleValue(value.asString());
    default: return 0;
    }
}

std::string stringValueOf(const Value& value)
{
    switch (value.kind()) {
    case ValueKind::String:
    case ValueKind::Xml: return value.asString();
    case ValueKind::Integer: return std::to_string(value.asInt());
    case ValueKind::Double: return numberText(value.asDouble());
    case ValueKind::Bool: return value.asBool() ? "1" : "0";
    default: return {};
    }
}

bool boolValueOf(const Value& value)
{
    switch (value.kind()) {
    case ValueKind::Bool: return value.asBool();
    case ValueKind::Integer: return value.asInt() != 0;
    // NaN compares unequal to 0, so without the second test it would read as true.
    case ValueKind::Double: return value.asDouble() != 0 && !std::isnan(value.asDouble());
    case ValueKind::String: return boolValue(value.asString());
    default: return false;
    }
}

std::string formatDouble(double value)
{
    // Without a precision, to_chars writes the shortest form that reads back the same. That takes
    // at most 24 characters for a double, as in "-2.2250738585072014e-308", so the buffer has room
    // to spare.
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc())
        return "0";
    return std::string(buf, ptr);
}

bool hasPrefix(std::string_view text, std::string_view prefix)
{
    return text.starts_with(prefix);
}

bool hasSuffix(std::string_view text, std::string_view suffix)
{
    return text.ends_with(suffix);
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement)
{
    // An empty target would be found at every position without moving on, and the loop below would
    // not end.
    if (target.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t position = 0;
    while (true) {
        std::size_t found = text.find(target, position);
        if (found == std::string_view::npos)
            break;
        out.append(text.substr(position, found - position));
        out.append(replacement);
        // Goes on behind the match in the source text, so "aaa" with "aa" replaced by "b" gives
        // "ba", and a replacement that contains the target is not replaced again.
        position = found + target.size();
    }
    out.append(text.substr(position));
    return out;
}

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t position = 0;
    while (true) {
        std::size_t found = text.find(separator, position);
        if (found == std::string_view::npos)
            break;
        parts.emplace_back(text.substr(position, found - position));
        position = found + separator.size();
    }
    // The tail is added even when empty, so the result has at least one part: "" gives one empty
    // part, and "a##" split at "#" gives "a", "" and "".
    parts.emplace_back(text.substr(position));
    return parts;
}

int compareIgnoringCase(std::string_view a, std::string_view b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so that bytes above 0x7f sort after ASCII whether or not the
        // platform's char is signed.
        auto ca = static_cast<unsigned char>(lowerAscii(a[i]));
        auto cb = static_cast<unsigned char>(lowerAscii(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With one text a prefix of the other, the shorter sorts first: "ab" before "ABC".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && compareIgnoringCase(a, b) == 0;
}

std::string toLowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

std::string toUpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = upperAscii(c);
    return out;
}

std::string lastPathComponent(std::string_view path)
{
    if (path.empty())
        return {};
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    if (end == 0)
        return "/";
    // Searches back from the last kept character, so the trailing slashes are not found again: in
    // "a/b//" the end is 3, the slash is at 1 and the result is "b".
    std::size_t slash = path.rfind('/', end - 1);
    std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(path.substr(start, end - start));
}

bool isValidUtf8(std::string_view bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t codePoint;
        // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        std::uint32_t minimum;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            codePoint = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            codePoint = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            codePoint = c & 0x07;
            minimum = 0x10000;
        } else {
            // A continuation byte (0x80 to 0xBF) cannot start a sequence, nor can 0xF8 and above.
            return false;
        }
        // Checked before the following bytes are read, so a sequence cut off by the end is refused
        // without reading past it.
        if (length > size - i)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            unsigned char continuation = s[i + k];
            if ((continuation & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (continuation & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

namespace {

bool isControlCharacter(char c)
{
    // Where char is signed, a byte above 0x7f is negative and would pass the < 0x20 test without
    // this cast, making UTF-8 text look like control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

} // namespace

bool hasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), isControlCharacter);
}

std::string escapeControlCharacters(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (!isControlCharacter(c)) {
            out += c;
            continue;
        }
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            out += "\\x";
            // Two digits in each case, high half first: byte 0x1b is written as \x1b and NUL as
            // \x00.
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
        }
    }
    return out;
}

} // namespace tessaly
