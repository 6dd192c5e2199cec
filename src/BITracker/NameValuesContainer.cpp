/*
 * Keeps names and values in two parallel vectors, where the same index in both makes one pair; the
 * adding methods extend both together, so their sizes stay equal. Pairs are stored raw and escaped
 * only in toString, so text passed in must not be escaped beforehand.
 */
#include "BITracker/NameValuesContainer.h"

#include "foundation/ConsoleLog.h"
#include "foundation/UrlEncoding.h"

namespace tessaly {

namespace {

const std::string& emptyText()
{
    // Static, so the reference returned for an index past the end stays valid after the call.
    static const std::string empty;
    return empty;
}

} // namespace

NameValuesContainer::NameValuesContainer(std::initializer_list<ListItem> namesAndValues)
{
    addByPairs(namesAndValues);
}

NameValuesContainer NameValuesContainer::getInstanceWithNamesAndValues(std::initializer_list<ListItem> namesAndValues)
{
    return NameValuesContainer(namesAndValues);
}

void NameValuesContainer::addByPairs(std::initializer_list<ListItem> namesAndValues)
{
    const ListItem* item = namesAndValues.begin();
    const ListItem* end = namesAndValues.end();
    // A full pair must lie ahead: {"a", "1", "b"} adds a=1 and drops b. A nullopt stops the walk,
    // but pairs added before it stay.
    while (item != end && item + 1 != end) {
        if (!item->has_value() || !(item + 1)->has_value())
            return;
        addPairWithName(**item, **(item + 1));
        item += 2;
    }
}

bool NameValuesContainer::addPairWithName(std::string_view name, std::string_view value)
{
    if (name.empty()) {
        ConsoleLog::warning("WARNING NameValuesContainer.addPairWithName: the name is empty");
        return false;
    }
    m_names.emplace_back(name);
    m_values.emplace_back(value);
    return true;
}

void NameValuesContainer::addNVC(const NameValuesContainer& other)
{
    m_names.insert(m_names.end(), other.m_names.begin(), other.m_names.end());
    m_values.insert(m_values.end(), other.m_values.begin(), other.m_values.end());
}

const std::string& NameValuesContainer::getNameAtIndex(std::uint32_t index) const
{
    return index < m_names.size() ? m_names[index] : emptyText();
}

const std::string& NameValuesContainer::getValueAtIndex(std::uint32_t index) const
{
    return index < m_values.size() ? m_values[index] : emptyText();
}

std::string NameValuesContainer::toString() const
{
    std::string line;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i].empty() || m_values[i].empty())
            continue;
        // Tests the text built so far, not the index, so a skipped first pair leaves no leading
        // '&': a with an empty value, then b=2, gives "b=2".
        if (!line.empty())
            line += '&';
        line += UrlEncoding::escape(m_names[i]);
        line += '=';
        line += UrlEncoding::escape(m_values[i]);
    }
    return line.empty() ? std::string(kEmptyText) : line;
}

} // namespace tessaly
