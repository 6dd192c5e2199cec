#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessaly {

// MD5 digest as 32 lower-case hex digits (request signatures, hashed identifiers).
std::string md5Hex(std::span<const std::uint8_t> bytes);
std::string md5Hex(std::string_view text);

} // namespace tessaly
