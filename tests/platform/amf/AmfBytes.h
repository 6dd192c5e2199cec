/*
 * Turns handwritten fixtures into bytes and bytes back into one uniform hex text. Tests pass their
 * expected bytes through both hex() and toHex(), so spacing, letter case and quoted text in a
 * fixture do not affect the comparison.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::test {

using Bytes = std::vector<std::uint8_t>;

// Bytes written by hand: hex pairs (spaces ignored) and "quoted" text taken as its bytes, so a
// fixture reads like the format description: hex("06 0b 'hello'").
inline Bytes hex(std::string_view text)
{
    Bytes out;
    // Holds the high digit of a byte until its low digit arrives; -1 means none is waiting. For
    // "0b", 0 waits and then 0 << 4 | 11 gives 0x0b.
    int pending = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\'') {
            std::size_t end = text.find('\'', i + 1);
            for (std::size_t k = i + 1; k < end; ++k)
                out.push_back(static_cast<std::uint8_t>(text[k]));
            // Resumes at the closing quote, which the loop's increment then steps over.
            i = end;
            continue;
        }
        int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'       ? c - 'a' + 10
            : c >= 'A' && c <= 'F'       ? c - 'A' + 10
                                         : -1;
        if (digit < 0)
            continue;
        if (pending < 0) {
            pending = digit;
        } else {
            out.push_back(static_cast<std::uint8_t>(pending << 4 | digit));
            pending = -1;
        }
    }
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string toHex(const Bytes& bytes)
{
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        if (i)
            out += ' ';
        out += buf;
    }
    return out;
}

} // namespace tessaly::test
