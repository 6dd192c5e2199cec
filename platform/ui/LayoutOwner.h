#pragma once

#include "ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class Control;

// An object that a layout connects to by name: outlets (members that receive views of the
// layout) and actions (what controls of the layout call). Owners declare both, usually in their
// constructors:
//     outlet("titleLabel", m_titleLabel);
//     action("closeButtonClicked:", [this](Control& sender) { close(); });
class LayoutOwner {
public:
    using Action = std::function<void(Control& sender)>;

    virtual ~LayoutOwner() = default;

    template <class T> void outlet(std::string name, std::shared_ptr<T>& member)
    {
        std::shared_ptr<T>* slot = &member;
        m_outlets[std::move(name)] = [slot](const std::shared_ptr<View>& view) {
            auto typed = std::dynamic_pointer_cast<T>(view);
            if (!typed)
                return false;
            *slot = std::move(typed);
            return true;
        };
    }
    // An outlet with a setter of its own.
    void outlet(std::string name, std::function<bool(const std::shared_ptr<View>&)> setter)
    {
        m_outlets[std::move(name)] = std::move(setter);
    }
    void action(std::string name, Action action) { m_actions[std::move(name)] = std::move(action); }

    bool hasOutlet(std::string_view name) const { return m_outlets.find(name) != m_outlets.end(); }
    // False when there is no such outlet or the view is of the wrong class.
    bool connectOutlet(std::string_view name, const std::shared_ptr<View>& view) const;
    // The declared outlets no layout has connected yet, in name order: a layout that forgot one
    // leaves its member null, which nothing else reports.
    std::vector<std::string> unboundOutlets() const;
    const Action* findAction(std::string_view name) const;

private:
    std::map<std::string, std::function<bool(const std::shared_ptr<View>&)>, std::less<>> m_outlets;
    std::map<std::string, Action, std::less<>> m_actions;
    mutable std::set<std::string, std::less<>> m_bound;
};

} // namespace tessaly
