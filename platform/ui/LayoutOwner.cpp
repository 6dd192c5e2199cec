/*
 * Looks up an owner's declared outlets and actions by name, and remembers in m_bound which outlets
 * have been given a view.
 */
#include "ui/LayoutOwner.h"

namespace tessaly {

bool LayoutOwner::connectOutlet(std::string_view name, const std::shared_ptr<View>& view) const
{
    auto it = m_outlets.find(name);
    if (it == m_outlets.end() || !it->second(view))
        return false;
    // Reached only once the setter has accepted the view, so a refused one does not count as
    // connected.
    m_bound.insert(it->first);
    return true;
}

std::vector<std::string> LayoutOwner::unboundOutlets() const
{
    std::vector<std::string> unbound;
    for (const auto& [name, setter] : m_outlets)
        if (!m_bound.count(name))
            unbound.push_back(name);
    return unbound;
}

const LayoutOwner::Action* LayoutOwner::findAction(std::string_view name) const
{
    auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : &it->second;
}

} // namespace tessaly
