#pragma once

#include "foundation/Value.h"

#include <string>

namespace tessaly {

// Values as one line of JSON for the script's output: dates as seconds since 1970, bytes as their
// length, typed objects as their members with "$class".
class ScriptJson {
public:
    static std::string line(const Value& value);
    // Compares a value with a JSON text ("true", "3", "\"zh_cn/\""); numbers compare by value.
    static bool equals(const Value& value, std::string_view json);
    static bool isJson(std::string_view text);
};

} // namespace tessaly
