#pragma once

#include "foundation/Result.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

// Percent-escaping for query values and form bodies. Only the unreserved characters
// A-Z a-z 0-9 - . _ ~ stay as they are; every other byte (space, & = + / ? and all of UTF-8
// beyond ASCII included) becomes %XX with upper-case hex, so a value can never break out of its
// parameter.
class UrlEncoding {
public:
    static bool isUnreserved(unsigned char c);
    static std::string escape(std::string_view text);
    // Reverses escape(): %XX (either case) becomes its byte, everything else stays, '+' included.
    // A '%' not followed by two hex digits is an error.
    static Result<std::string> unescape(std::string_view text);
    // "name=value&name=value" with both sides escaped, in the given order.
    static std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);
};

} // namespace tessaly
