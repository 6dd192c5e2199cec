/*
 * Keeps the active fault rules in the order they were added, which is also the order in which
 * take() tries them, and guards them with one mutex.
 */
#include "FaultTable.h"

namespace tessaly::devserver {

int FaultTable::add(FaultRule rule)
{
    int id = 0;
    std::function<void()> listener;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        const int remaining = rule.times;
        m_entries.push_back({ id, std::move(rule), remaining });
        // Copied under the lock but called after its release, so the listener can use the table,
        // where the new rule is already present, without deadlock.
        listener = m_onAdded;
    }
    if (listener)
        listener();
    return id;
}

void FaultTable::onAdded(std::function<void()> listener)
{
    std::lock_guard lock(m_mutex);
    m_onAdded = std::move(listener);
}

void FaultTable::clear()
{
    std::lock_guard lock(m_mutex);
    // The id counter is not reset, so ids of cleared rules are not given out again.
    m_entries.clear();
}

std::optional<FaultRule> FaultTable::take(
    std::string_view path, const std::vector<std::string>& commands, bool isAmf, bool namedPathOnly)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((namedPathOnly && it->rule.path.empty()) || !it->rule.matches(path, commands, isAmf))
            continue;
        // Copied first, because the erase below destroys the entry. A rule with times 2 goes from
        // 2 to 1 and stays, then from 1 to 0 and is removed; one that starts at 0 skips the
        // countdown.
        FaultRule rule = it->rule;
        if (it->remaining > 0 && --it->remaining == 0)
            m_entries.erase(it);
        return rule;
    }
    return std::nullopt;
}

nlohmann::ordered_json FaultTable::list() const
{
    std::lock_guard lock(m_mutex);
    nlohmann::ordered_json rules = nlohmann::ordered_json::array();
    for (const Entry& entry : m_entries) {
        nlohmann::ordered_json json = entry.rule.toJson();
        // These two keys are not rule fields, so fromJson() refuses a listed rule unless they are
        // taken out.
        json["id"] = entry.id;
        json["remaining"] = entry.remaining;
        rules.push_back(std::move(json));
    }
    return rules;
}

std::size_t FaultTable::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace tessaly::devserver
