/*
 * Turns the words of a script step into positional words, options and typed values. split sorts
 * the words, count and numberOption let a step's checker reject bad input, and option reads a
 * value back with a default when the step runs. The parsers hold no state and answer an empty
 * optional unless the entire text is consumed.
 */
#include "script/StepWords.h"

#include <charconv>
#include <cmath>

namespace tessaly {

// With the names "taps" and "apart", the words "id:ok taps 2" give one positional word and taps =
// "2". The word after a name is taken as its value whatever it is, so "taps apart" stores "apart"
// as the value and leaves numberOption to refuse it. A repeated option keeps its last value.
Result<StepWords> StepWords::split(const ScriptCommand& command, std::size_t first, const std::set<std::string>& names)
{
    StepWords words;
    const auto& args = command.args;
    for (std::size_t i = first; i < args.size(); ++i) {
        if (names.count(args[i])) {
            if (i + 1 >= args.size())
                return Result<StepWords>::failure("\"" + args[i] + "\" needs a value");
            words.options[args[i]] = args[i + 1];
            ++i;
        } else {
            // Once an option has been stored, a word that isn't a known name is an error, so a
            // misspelt option after a valid one is reported here instead of becoming a positional
            // word.
            if (!words.options.empty())
                return Result<StepWords>::failure("unexpected \"" + args[i] + "\"");
            words.positional.push_back(args[i]);
        }
    }
    return words;
}

Status StepWords::count(std::size_t min, std::size_t max) const
{
    if (positional.size() < min)
        return Status::failure("too few words");
    if (positional.size() > max)
        return Status::failure("too many words");
    return {};
}

// An absent option passes, since the step falls back to its default. Both bounds are inclusive.
Status StepWords::numberOption(std::string_view name, double min, double max) const
{
    auto it = options.find(name);
    if (it == options.end())
        return {};
    auto value = number(it->second);
    if (!value || *value < min || *value > max)
        return Status::failure("\"" + std::string(name) + "\" is a number from " + std::to_string(std::lround(min))
            + " to " + std::to_string(std::lround(max)));
    return {};
}

// The fallback covers an absent option and a value that doesn't parse alike, so a bad value goes
// unnoticed unless numberOption has checked it before.
double StepWords::option(std::string_view name, double fallback) const
{
    auto it = options.find(name);
    return it == options.end() ? fallback : number(it->second).value_or(fallback);
}

std::optional<double> StepWords::number(std::string_view text)
{
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end pointer must be compared as
    // well: "12px" parses 12 but is refused. It skips no leading space, and it accepts "inf" and
    // "nan", which isfinite turns away.
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> StepWords::wholeNumber(std::string_view text)
{
    long long value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12.5" stops at the dot and is refused, not truncated. A number too large for long long sets
    // the error code. A minus sign is accepted, so callers that need a count test the sign
    // themselves.
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<Point> StepWords::point(std::string_view text)
{
    // Splits at the first comma; in "1,2,3" the second half is "2,3", which isn't a number, so the
    // text is no point. "120, 48" is refused too, because of the space.
    auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto x = number(text.substr(0, comma));
    auto y = number(text.substr(comma + 1));
    if (!x || !y)
        return std::nullopt;
    return Point { *x, *y };
}

} // namespace tessaly
