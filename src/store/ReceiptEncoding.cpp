/*
 * Turns receipt bytes into padded Base64, three bytes to four characters, with line feeds whose
 * spacing depends on the receipt's own length. An empty receipt gives an empty string.
 */
#include "store/ReceiptEncoding.h"

namespace tessaly {

std::string encodeReceiptBase64(std::span<const std::uint8_t> receipt)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t length = receipt.size();
    std::string out;
    out.reserve(length / 3 * 4 + length / 3 / 64 + 8);
    std::size_t sinceBreak = 0;
    for (std::size_t i = 0; i < length; i += 3) {
        const std::size_t left = length - i;
        const std::uint32_t a = receipt[i];
        const std::uint32_t b = left > 1 ? receipt[i + 1] : 0;
        const std::uint32_t c = left > 2 ? receipt[i + 2] : 0;
        const std::uint32_t triple = (a << 16) | (b << 8) | c;
        out += kAlphabet[(triple >> 18) & 63];
        out += kAlphabet[(triple >> 12) & 63];
        out += left > 1 ? kAlphabet[(triple >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[triple & 63] : '=';
        sinceBreak += 4;
        // For 100 bytes the feed comes after 25 groups (100 characters) and the last 36 characters
        // get none. Two bytes, "Ma", give "TWE=" and a feed, since 4 reaches 2.
        if (sinceBreak >= length) {
            out += '\n';
            sinceBreak = 0;
        }
    }
    return out;
}

} // namespace tessaly
