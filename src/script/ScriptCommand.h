#pragma once

#include <string>
#include <vector>

namespace tessaly {

// One line of a script: the step's name, its words (quotes removed) and the text after the name
// as written, for steps that take a JSON body.
struct ScriptCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
    std::string text;

    // "line 7: tap id:settings" — how failures name the step.
    std::string where() const
    {
        std::string out = "line " + std::to_string(line) + ": " + name;
        if (!text.empty())
            out += " " + text;
        return out;
    }
};

} // namespace tessaly
