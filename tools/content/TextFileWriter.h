#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly::content {

// One localised text file: a "root" element whose children are groups (a class, panel or
// category name) of texts, each text an element named by its key.
//
// The client reads an element as a nested group only when its first child node is an element,
// and as a text otherwise, so nothing (not even a line break) is written between a group's start
// tag and its first text.
class TextFileWriter {
public:
    // Texts keep the order of their first addition; a group and key added again replaces the text.
    // A key "a.b" is the text "b" of a nested group "a" (groups nest to any depth: "a.b.c").
    void add(std::string_view group, std::string_view key, std::string_view text);
    bool empty() const { return m_groups.empty(); }
    std::string toXml() const;

    // Element names the client can look up: an ASCII letter or "_" first, then letters, digits,
    // "_", "-" (no ".", which would split the key path).
    static bool isValidName(std::string_view name);

private:
    static void writeNested(
        std::string& xml, const std::vector<std::pair<std::string, std::string>>& texts, const std::string& prefix);

    struct Group {
        std::string name;
        std::vector<std::pair<std::string, std::string>> texts;
    };
    std::vector<Group> m_groups;
};

} // namespace tessaly::content
