#include "ui/LayoutOwner.h"

namespace tessaly {

bool LayoutOwner::connectOutlet(std::string_view name, const std::shared_ptr<View>& view) const
{
    auto it = m_outlets.find(name);
    return it != m_outlets.end() && it->second(view);
}

const LayoutOwner::Action* LayoutOwner::findAction(std::string_view name) const
{
    auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : &it->second;
}

} // namespace tessaly
