#pragma once

#include "foundation/Result.h"
#include "script/ScriptCommand.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class ScriptContext;

// A step of a script: checked when the script is read (so a mistyped line fails before anything
// runs), then run in order.
struct ScriptStep {
    using Check = std::function<Status(const ScriptCommand&)>;
    using Run = std::function<Status(ScriptContext&, const ScriptCommand&)>;

    std::string usage; // "tap SELECTOR|X,Y [taps N]"
    Check check; // optional
    Run run;
};

// The steps a script may use, by name. The player registers the generic ones; each subsystem adds
// its own (a scene, a garden mode) through its registration function, never by editing the player.
class ScriptStepRegistry {
public:
    // A second step of the same name replaces the first.
    void add(std::string name, ScriptStep step);
    const ScriptStep* find(std::string_view name) const;
    std::vector<std::string> names() const;
    // One usage line per step, sorted by name.
    std::string usage() const;

private:
    std::map<std::string, ScriptStep, std::less<>> m_steps;
};

} // namespace tessaly
