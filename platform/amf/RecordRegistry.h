#pragma once

#include "foundation/Registry.h"
#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tessaly {

class KeyedDecoder;

// The allow-list of record classes a reply may instantiate by type name. A type name from the
// server creates only what was registered here, never an action, popup or model; every other
// typed object stays generic. Filled by each subsystem's registration function at start-up.
class RecordRegistry {
public:
    using Factory = std::function<std::shared_ptr<Record>(const KeyedDecoder&)>;

    void add(std::string className, Factory factory);
    // T is built through its keyed initialiser, T(const KeyedDecoder&).
    template <class T> void add(std::string className)
    {
        static_assert(std::is_base_of_v<Record, T>, "only records can be created from a reply");
        m_classes.template add<T>(std::move(className));
    }

    bool contains(std::string_view className) const { return m_classes.contains(className); }
    // The factory of a class, nullptr when unregistered; valid while no class is added.
    const Factory* find(std::string_view className) const { return m_classes.find(className); }
    // Nothing for an unregistered name.
    std::shared_ptr<Record> create(std::string_view className, const KeyedDecoder& decoder) const;
    std::vector<std::string> names() const { return m_classes.names(); }

private:
    Registry<Record, const KeyedDecoder&> m_classes;
};

} // namespace tessaly
