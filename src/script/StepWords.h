#pragma once

#include "foundation/Result.h"
#include "script/ScriptCommand.h"
#include "ui/Geometry.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The words of a step as steps read them: leading positional words, then "keyword value" options
// from a set the step knows ("within 10", "taps 2").
struct StepWords {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> options;

    // From word `first` of the command on; an option without its value or a positional word after
    // an option is an error.
    static Result<StepWords> split(const ScriptCommand& command, std::size_t first, const std::set<std::string>& names);

    // Between `min` and `max` positional words.
    Status count(std::size_t min, std::size_t max) const;
    // The option, when given, is a number in [min, max].
    Status numberOption(std::string_view name, double min, double max) const;
    double option(std::string_view name, double fallback) const;

    // A finite number, a whole number, a point "120,48"; nothing when the text is not one.
    static std::optional<double> number(std::string_view text);
    static std::optional<long long> wholeNumber(std::string_view text);
    static std::optional<Point> point(std::string_view text);
};

} // namespace tessaly
