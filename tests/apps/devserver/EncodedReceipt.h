/*
 * Encodes a receipt for the tests in three-byte groups, padding a short last group with equals
 * signs.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessaly {

// The receipt as the client's credit command carries it (Base64 with a line feed).
inline std::string encodedReceipt(const std::string& receipt)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < receipt.size(); i += 3) {
        const std::size_t left = receipt.size() - i;
        // Bytes are made unsigned first, or one above 127 could spread its sign over the group.
        // Missing bytes count as zero.
        const std::uint32_t triple = (std::uint32_t(std::uint8_t(receipt[i])) << 16)
            | (left > 1 ? std::uint32_t(std::uint8_t(receipt[i + 1])) << 8 : 0)
            | (left > 2 ? std::uint32_t(std::uint8_t(receipt[i + 2])) : 0);
        out += kAlphabet[(triple >> 18) & 63];
        out += kAlphabet[(triple >> 12) & 63];
        out += left > 1 ? kAlphabet[(triple >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[triple & 63] : '=';
        // True once at most: with the feed the length is 9, then 13.
        if (out.size() == 8)
            out += '\n';
    }
    return out;
}

} // namespace tessaly
