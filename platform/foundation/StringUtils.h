#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class Value;

// Text conversions with the device's rules: leading white space is skipped, a sign is taken,
// digits are read up to the first other character, anything unreadable is 0 and an overflow
// clamps to the type's limit. "12abc" is 12, " -7" is -7, "abc" is 0.
std::int32_t intValue(std::string_view text);
std::int64_t longLongValue(std::string_view text);
// Decimal with optional fraction and exponent; "inf" and "nan" are not numbers (0).
double doubleValue(std::string_view text);
// True when the text (after white space, sign and leading zeros) starts with Y, y, T, t or 1-9.
bool boolValue(std::string_view text);

// The lenient readers that records use on server values: a number read as text gives its
// decimal text, text read as a number goes through intValue/doubleValue, a bool reads as 0/1,
// and null, absent or other kinds give 0 / empty / false.
std::int32_t intValueOf(const Value& value);
std::int64_t longLongValueOf(const Value& value);
double doubleValueOf(const Value& value);
std::string stringValueOf(const Value& value);
bool boolValueOf(const Value& value);

// Shortest text that reads back as the same double ("0.1", "3", "1e+22").
std::string formatDouble(double value);

bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);
bool contains(std::string_view text, std::string_view part);
// Every occurrence, left to right, without rescanning replaced text; an empty target changes nothing.
std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement);
// Every part between separators, keeping empty parts: "energy#" gives "energy" and "".
// An empty separator gives the whole text as the one part.
std::vector<std::string> split(std::string_view text, std::string_view separator);

// ASCII-only case folding: other bytes (UTF-8 sequences included) compare as they are.
int compareIgnoringCase(std::string_view a, std::string_view b); // <0, 0, >0
bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);

// "a/b/c.xml" gives "c.xml", "a/b/" gives "b", "/" gives "/", "" gives "".
std::string lastPathComponent(std::string_view path);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Whether the text holds a C0 control character (NUL, a newline, a tab, ...) or DEL.
bool hasControlCharacter(std::string_view text);
// The text with every C0 control character and DEL written as an escape ("\n", "\x00"), so
// that outside text logged on one line stays on one line.
std::string escapeControlCharacters(std::string_view text);

} // namespace tessaly
