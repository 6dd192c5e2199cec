#pragma once

#include <span>

namespace tessaly {

class ScriptPlayer;

// Every subsystem's script steps, by name, in the order they are attached. A subsystem adds its
// steps with one file beside this one and one line in the table.
struct StepTableEntry {
    const char* name;
    void (*attach)(ScriptPlayer& player);
};

std::span<const StepTableEntry> gameStepTable();

} // namespace tessaly
