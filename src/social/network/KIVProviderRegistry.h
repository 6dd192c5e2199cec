#pragma once

#include <functional>
#include <map>
#include <memory>

namespace tessaly {

class KIVProvider;

// Which class makes the provider of a bit. Filled by registerSocialProviders() at start-up; a bit
// without a class selects no provider.
class KIVProviderRegistry {
public:
    using Factory = std::function<std::shared_ptr<KIVProvider>()>;

    void add(int provider, Factory factory) { m_factories[provider] = std::move(factory); }
    template <class T> void add(int provider)
    {
        add(provider, [] { return std::make_shared<T>(); });
    }
    void remove(int provider) { m_factories.erase(provider); }
    bool contains(int provider) const { return m_factories.count(provider) != 0; }
    std::shared_ptr<KIVProvider> create(int provider) const
    {
        auto it = m_factories.find(provider);
        return it == m_factories.end() || !it->second ? nullptr : it->second();
    }

private:
    std::map<int, Factory> m_factories;
};

} // namespace tessaly
