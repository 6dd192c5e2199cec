/*
 * Converts text to and from percent escapes, byte by byte and without regard to character
 * encoding. The form body is built by escaping both sides of each pair.
 */
#include "foundation/UrlEncoding.h"

namespace tessaly {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool UrlEncoding::isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

std::string UrlEncoding::escape(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, so the loop does not reallocate.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // A plain char may be negative, and shifting it would index outside the digits.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0F]);
        }
    }
    return out;
}

Result<std::string> UrlEncoding::unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // The '%' and two digits need three characters; "%4" at the end leaves two and fails here,
        // before the reads below.
        if (text.size() - i < 3)
            return Result<std::string>::failure("Truncated percent escape at offset " + std::to_string(i) + ".");
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return Result<std::string>::failure("Invalid percent escape at offset " + std::to_string(i) + ".");
        // "%2F" gives 2 * 16 + 15 = 47, the '/' byte.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

std::string UrlEncoding::formEncode(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string out;
    for (const auto& [name, value] : fields) {
        // Each pair adds at least its '=', so out is empty only before the first.
        if (!out.empty())
            out.push_back('&');
        out += escape(name);
        out.push_back('=');
        out += escape(value);
    }
    return out;
}

} // namespace tessaly
