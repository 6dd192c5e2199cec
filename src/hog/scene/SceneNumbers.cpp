#include "hog/scene/SceneNumbers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tessaly {

namespace {

// Only what a decimal number may start with; strtod alone would also take "nan", "inf" and hex.
bool looksNumeric(const std::string& text, std::size_t at)
{
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    if (at < text.size() && text[at] == '.')
        ++at;
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
}

std::size_t skipBlanks(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    return at;
}

} // namespace

int SceneNumbers::integer(std::string_view view)
{
    const std::string text(view);
    const std::size_t at = skipBlanks(text);
    if (!looksNumeric(text, at))
        return 0;
    errno = 0;
    const long long value = std::strtoll(text.c_str() + at, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double SceneNumbers::decimal(std::string_view view)
{
    const std::string text(view);
    const std::size_t at = skipBlanks(text);
    if (!looksNumeric(text, at))
        return 0;
    const double value = std::strtod(text.c_str() + at, nullptr);
    return std::isfinite(value) ? value : 0;
}

Point SceneNumbers::pair(std::string_view text)
{
    const auto clamp = [](double v) { return std::clamp(v, -kPairLimit, kPairLimit); };
    const std::size_t comma = text.find(',');
    const double x = decimal(text.substr(0, comma));
    double y = 0;
    if (comma != std::string_view::npos) {
        const std::string_view rest = text.substr(comma + 1);
        y = decimal(rest.substr(0, rest.find(',')));
    }
    return { clamp(x), clamp(y) };
}

bool SceneNumbers::flag(std::string_view text)
{
    return text == "true";
}

} // namespace tessaly
