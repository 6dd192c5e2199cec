#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// Class-by-name creation. Each subsystem fills its registries from one explicit registration
// function called at start-up (static self-registration would be dropped by the linker from
// static libraries). An unknown name creates nothing.
template <class Base, class... Args> class Registry {
public:
    using Factory = std::function<std::shared_ptr<Base>(Args...)>;

    void add(std::string name, Factory factory) { m_factories[std::move(name)] = std::move(factory); }

    template <class T> void add(std::string name)
    {
        add(std::move(name), [](Args... args) { return std::make_shared<T>(args...); });
    }

    bool contains(std::string_view name) const { return m_factories.find(name) != m_factories.end(); }
    // The factory of a name, nullptr when unknown; it stays valid while no name is added.
    const Factory* find(std::string_view name) const
    {
        auto it = m_factories.find(name);
        return it == m_factories.end() ? nullptr : &it->second;
    }

    std::shared_ptr<Base> create(std::string_view name, Args... args) const
    {
        auto it = m_factories.find(name);
        if (it == m_factories.end())
            return nullptr;
        return it->second(args...);
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& entry : m_factories)
            out.push_back(entry.first);
        return out;
    }

private:
    std::map<std::string, Factory, std::less<>> m_factories;
};

} // namespace tessaly
