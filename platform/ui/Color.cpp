/*
 * Builds colours that need more than the header's inline helpers: pattern colours, and colours
 * read from text. The parser picks one of three forms by looking at the text, first a leading '#',
 * then a comma, then a known name, and gives no value when the form it picked does not fit.
 */
#include "ui/Color.h"

#include "foundation/StringUtils.h"

#include <cctype>
#include <string>

namespace tessaly {

// The black components are what remains if the image is null: the colour then compares and paints
// as plain opaque black.
Color Color::withPattern(std::shared_ptr<Image> image)
{
    Color c = rgba(0, 0, 0, 1);
    c.pattern = std::move(image);
    return c;
}

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit. The cast to unsigned char is needed
// because tolower is undefined for negative values other than EOF.
int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

} // namespace

std::optional<Color> Color::parse(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    if (text[0] == '#') {
        std::string_view hex = text.substr(1);
        // Declared outside the branch because `hex` may end up viewing it and must not outlive it.
        // Doubling each digit turns "#fa0" into "ffaa00".
        std::string expanded;
        if (hex.size() == 3 || hex.size() == 4) {
            for (char ch : hex) {
                expanded.push_back(ch);
                expanded.push_back(ch);
            }
            hex = expanded;
        }
        if (hex.size() != 6 && hex.size() != 8)
            return std::nullopt;
        // Alpha starts at 1, so six digits give an opaque colour. The pair "80" becomes 8 * 16 + 0
        // = 128, and 128 / 255 is about 0.5.
        double parts[4] = { 0, 0, 0, 1 };
        for (std::size_t i = 0; i < hex.size() / 2; ++i) {
            int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            parts[i] = (hi * 16 + lo) / 255.0;
        }
        return rgba(parts[0], parts[1], parts[2], parts[3]);
    }
    if (text.find(',') != std::string_view::npos) {
        auto parts = split(text, ",");
        // The count is checked before the loop because `v` has room for four values. The numbers
        // are passed on without being limited to 0..1.
        if (parts.size() != 3 && parts.size() != 4)
            return std::nullopt;
        double v[4] = { 0, 0, 0, 1 };
        for (std::size_t i = 0; i < parts.size(); ++i)
            v[i] = doubleValue(parts[i]);
        return rgba(v[0], v[1], v[2], v[3]);
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    static const Named named[] = {
        { "clear", clear() },
        { "black", black() },
        { "white", whiteColor() },
        { "gray", gray() },
        { "lightGray", lightGray() },
        { "darkGray", darkGray() },
        { "red", rgba(1, 0, 0) },
        { "green", rgba(0, 1, 0) },
        { "blue", rgba(0, 0, 1) },
        { "yellow", rgba(1, 1, 0) },
        { "orange", rgba(1, 0.5, 0) },
    };
    // Names must match exactly, including case: "lightGray" is found, "lightgray" is not.
    for (const auto& n : named)
        if (n.name == text)
            return n.color;
    return std::nullopt;
}

} // namespace tessaly
