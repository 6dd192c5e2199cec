/*
 * Keeps the steps in a map sorted by name, from which the player looks them up and the usage text
 * is built.
 */
#include "script/ScriptStepRegistry.h"

namespace tessaly {

void ScriptStepRegistry::add(std::string name, ScriptStep step)
{
    m_steps[std::move(name)] = std::move(step);
}

// Returns null for an unknown name. The pointer leads into the map and stays valid while other
// steps are added.
const ScriptStep* ScriptStepRegistry::find(std::string_view name) const
{
    auto it = m_steps.find(name);
    return it == m_steps.end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptStepRegistry::names() const
{
    std::vector<std::string> out;
    for (const auto& [name, step] : m_steps)
        out.push_back(name);
    return out;
}

std::string ScriptStepRegistry::usage() const
{
    std::string out;
    for (const auto& [name, step] : m_steps)
        out += "  " + (step.usage.empty() ? name : step.usage) + "\n";
    return out;
}

} // namespace tessaly
