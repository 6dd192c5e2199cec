#pragma once

#include "foundation/Result.h"
#include "script/ScriptCommand.h"
#include "script/ScriptStepRegistry.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class ScriptContext;

// How a script run ended: status 0 when every step held; 1 with the failing line and why.
struct ScriptOutcome {
    int status = 0;
    int line = 0;
    std::string message;

    bool ok() const { return status == 0; }
};

// Runs scripts of steps against a ScriptContext: the one engine behind `tessaly-dev --script`,
// replays and the end-to-end tests. A script is read whole and every line checked before the first
// step runs; then steps run in order and the first unmet one ends the run.
class ScriptPlayer {
public:
    // The generic steps are registered from the start.
    explicit ScriptPlayer(ScriptContext& context);

    ScriptStepRegistry& registry() { return m_registry; }
    ScriptContext& context() { return m_context; }

    // Reads and checks a script; the error names the line.
    Result<std::vector<ScriptCommand>> load(std::string_view text) const;
    Result<std::vector<ScriptCommand>> loadFile(const std::filesystem::path& path) const;

    ScriptOutcome run(const std::vector<ScriptCommand>& script);
    // Reads, checks and runs; a script that does not read ends with status 1 as well.
    ScriptOutcome runText(std::string_view text);
    ScriptOutcome runFile(const std::filesystem::path& path);
    // One step from C++: `step("tap id:settingsButton")`.
    Status step(std::string_view line);

private:
    Status check(const ScriptCommand& command) const;
    Status execute(const ScriptCommand& command);
    static ScriptOutcome failure(int line, std::string message);

    ScriptContext& m_context;
    ScriptStepRegistry m_registry;
};

} // namespace tessaly
