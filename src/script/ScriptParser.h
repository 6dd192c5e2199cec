#pragma once

#include "foundation/Result.h"
#include "script/ScriptCommand.h"

#include <string_view>
#include <vector>

namespace tessaly {

// Reads the plain-text form of a script: one step per line, words separated by blanks, "quoted
// words" with \" and \\ inside, a word starting with { or [ taking the rest of the line (JSON),
// blank lines and lines starting with # left out.
class ScriptParser {
public:
    static Result<std::vector<ScriptCommand>> parse(std::string_view text);
    // One line on its own (steps called from C++); `line` is the number failures name.
    static Result<ScriptCommand> parseLine(std::string_view text, int line = 0);

    // Scripts are small; a bigger file is a mistake, not a script.
    static constexpr std::size_t kMaxBytes = 1 << 20;
};

} // namespace tessaly
