#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// An ordered list of name=value pairs (names may repeat) and its rendering as one feed line.
class NameValuesContainer {
public:
    // An element of a pair list; nullopt ends the list, as a missing value does.
    using ListItem = std::optional<std::string>;

    NameValuesContainer() = default;
    // Alternating names and values; see addByPairs.
    explicit NameValuesContainer(std::initializer_list<ListItem> namesAndValues);
    static NameValuesContainer getInstanceWithNamesAndValues(std::initializer_list<ListItem> namesAndValues);

    // Appends alternating names and values. The list ends at the first nullopt, and a name left
    // without a value at the end is ignored.
    void addByPairs(std::initializer_list<ListItem> namesAndValues);
    // False (with a console warning) and nothing added when the name is empty.
    bool addPairWithName(std::string_view name, std::string_view value);
    void addNVC(const NameValuesContainer& other);

    // "" beyond the end.
    const std::string& getNameAtIndex(std::uint32_t index) const;
    const std::string& getValueAtIndex(std::uint32_t index) const;
    std::uint32_t length() const { return static_cast<std::uint32_t>(m_names.size()); }
    const std::vector<std::string>& names() const { return m_names; }
    const std::vector<std::string>& values() const { return m_values; }

    // "name=value&name=value" with pairs of an empty name or value left out, and every name and
    // value percent-escaped here, once, with the strict set: outside text can never add or change
    // a pair. "NVC is empty" when no pair remains.
    std::string toString() const;

    static constexpr std::string_view kEmptyText = "NVC is empty";

private:
    std::vector<std::string> m_names;
    std::vector<std::string> m_values;
};

} // namespace tessaly
