#pragma once

#include "FaultRule.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaly::devserver {

// The active faults, shared by the request threads: the first rule that matches a request
// applies to it and, when counted, spends one of its times; a spent rule is removed.
class FaultTable {
public:
    int add(FaultRule rule); // answers the rule's id
    // Told after each rule added (outside the table's lock).
    void onAdded(std::function<void()> listener);
    void clear();
    // `namedPathOnly`: only a rule whose "path" names this request (the purchase store's routes
    // meet no rule meant for every request).
    std::optional<FaultRule> take(
        std::string_view path, const std::vector<std::string>& commands, bool isAmf, bool namedPathOnly = false);
    // The rules with their ids and the times left.
    nlohmann::ordered_json list() const;
    std::size_t size() const;

private:
    struct Entry {
        int id;
        FaultRule rule;
        int remaining; // 0: unlimited
    };
    mutable std::mutex m_mutex;
    std::function<void()> m_onAdded;
    std::vector<Entry> m_entries;
    int m_nextId = 1;
};

} // namespace tessaly::devserver
