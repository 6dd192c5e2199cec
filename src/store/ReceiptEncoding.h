#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tessaly {

// A transaction receipt as the credit command carries it: standard Base64 with "=" padding,
// written in groups of four characters; after each group at which the characters written since
// the last line feed reach the receipt's length in bytes, a line feed follows and the count
// restarts. The server reads it back ignoring the line feeds.
std::string encodeReceiptBase64(std::span<const std::uint8_t> receipt);

} // namespace tessaly
