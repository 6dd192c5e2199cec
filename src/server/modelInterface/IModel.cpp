/*
 * Turns property names into indices, indices into notification names, and the indices recorded
 * during an edit into posts through the default NotificationCenter. Asking for a name leaves a
 * subset behind in the model; update() later compares those subsets with what updateChangedList()
 * collected. The calls must run beginEdit(), then the setters, then update(), because a change
 * recorded while no edit is open is dropped.
 */
#include "server/modelInterface/IModel.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"

#include <algorithm>

namespace tessaly {

IModel::IModel(std::string className, std::vector<std::string> propertyNames)
    : m_className(std::move(className))
{
    // Names must be distinct: emplace keeps the first index of a repeated name, so the second
    // index could never be recorded and the subset of every property would never post.
    for (std::size_t i = 0; i < propertyNames.size(); ++i) {
        auto index = static_cast<std::int32_t>(i);
        m_propertyMap.emplace(std::move(propertyNames[i]), index);
        m_propertyList.push_back(index);
    }
}

IModel::~IModel() = default;

std::int32_t IModel::returnPropertyIndex(std::string_view propertyName) const
{
    auto it = m_propertyMap.find(propertyName);
    return it == m_propertyMap.end() ? kUndeclaredProperty : it->second;
}

bool IModel::isElement(std::int32_t index, const std::vector<std::int32_t>& list)
{
    return std::find(list.begin(), list.end(), index) != list.end();
}

std::string IModel::getNotificationNameFromProperties(std::string_view properties)
{
    TRACE_SCOPE(kTraceInfo, "getNotificationNameFromProperties for: {}", properties);
    Subset subset { m_className + "#", {} };
    if (properties.empty()) {
        for (std::int32_t index : m_propertyList) {
            subset.name += std::to_string(index) + "#";
            subset.indices.push_back(index);
        }
    } else {
        std::vector<std::string> parts = split(properties, "#");
        // "energy#maxEnergy#" splits into "energy", "maxEnergy" and "", and dropping the last
        // leaves the two names.
        parts.pop_back(); // the text after the last "#" (all of it when there is none)
        for (const std::string& part : parts) {
            std::int32_t index = returnPropertyIndex(part);
            if (index == kUndeclaredProperty) {
                // Never registered, so never posted; it must not pass for property 0.
                TRACE(kTraceErr, "{} declares no property '{}'", m_className, part);
                return m_className + "#undeclared:" + part + "#";
            }
            subset.name += std::to_string(index) + "#";
            subset.indices.push_back(index);
        }
    }
    // The name is the identity of a subset and keeps the order asked for, so UserModel#5#2# and
    // UserModel#2#5# are registered and posted separately.
    auto known = std::find(m_requestedSubsets.begin(), m_requestedSubsets.end(), subset.name);
    if (known == m_requestedSubsets.end()) {
        m_requestedSubsets.push_back(subset.name);
        m_subsets.push_back(subset);
    }
    TRACE(kTraceInfo, "outputString: {}", subset.name);
    return subset.name;
}

void IModel::beginEdit()
{
    m_editFlag = true;
}

void IModel::updateChangedList(std::string_view propertyName)
{
    if (!m_editFlag)
        return;
    std::int32_t index = returnPropertyIndex(propertyName);
    if (index == kUndeclaredProperty) {
        TRACE_LINE(kTraceErr, "{} declares no property '{}'", m_className, propertyName);
        return;
    }
    // Inserting in place keeps the list ascending, which the binary search in update() relies on:
    // 2 added to {2, 5} gives {2, 2, 5}.
    m_changedPropertyList.insert(
        std::upper_bound(m_changedPropertyList.begin(), m_changedPropertyList.end(), index), index);
}

void IModel::update()
{
    TRACE_SCOPE(kTraceInfo, "IModel update");
    // Observers may register further subsets while this runs; they first hear the next update.
    // The edit stays open while observers run, so what they set joins this edit; it closes after.
    const std::vector<Subset> subsets = m_subsets;
    for (const Subset& subset : subsets) {
        const auto& changed = m_changedPropertyList;
        // The list is read live, so a property set by an observer can still complete a later
        // subset of this loop. An empty index list counts as all changed.
        bool all = std::all_of(subset.indices.begin(), subset.indices.end(),
            [&](std::int32_t index) { return std::binary_search(changed.begin(), changed.end(), index); });
        if (all) {
            TRACE(kTraceInfo, "Sending notification: {}", subset.name);
            NotificationCenter::defaultCenter().post(subset.name);
        } else {
            TRACE(kTraceVerb, "no match found for notification: {}", subset.name);
        }
    }
    m_editFlag = false;
    m_changedPropertyList.clear();
}

} // namespace tessaly
