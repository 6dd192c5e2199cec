/*
 * Collects texts by group and key and writes them as one XML document. add files each text under
 * its group in memory, and toXml walks the groups in that order, leaving writeNested to turn
 * dotted keys into nested elements. Names are written as given, so a caller checks them with
 * isValidName first, piece by piece for a dotted key.
 */
#include "TextFileWriter.h"

#include "XmlEscape.h"

#include <algorithm>

namespace tessaly::content {

namespace {

// The client reads an element without content as no text at all: the empty text is written as
// an empty character-data section.
std::string textContent(const std::string& text)
{
    return text.empty() ? std::string("<![CDATA[]]>") : escapeXmlText(text);
}

} // namespace

bool TextFileWriter::isValidName(std::string_view name)
{
    if (name.empty())
        return false;
    // Compares against ASCII ranges instead of asking the C library, whose answer depends on the
    // locale.
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name.front()))
        return false;
    return std::all_of(
        name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-'; });
}

void TextFileWriter::add(std::string_view group, std::string_view key, std::string_view text)
{
    auto groupIt = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group& g) { return g.name == group; });
    if (groupIt == m_groups.end()) {
        // Adding to the vector may move its elements, so the iterator is fetched anew.
        m_groups.push_back({ std::string(group), {} });
        groupIt = std::prev(m_groups.end());
    }
    auto& texts = groupIt->texts;
    auto textIt = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.first == key; });
    if (textIt != texts.end())
        textIt->second = std::string(text);
    else
        texts.emplace_back(std::string(key), std::string(text));
}

std::string TextFileWriter::toXml() const
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
    for (const Group& group : m_groups) {
        xml += "<" + group.name + ">";
        writeNested(xml, group.texts, "");
        xml += "</" + group.name + ">\n";
    }
    xml += "</root>\n";
    return xml;
}

// Keys "a.b.c" are texts "c" of group "b" nested in group "a", each group written where it
// first appears.
void TextFileWriter::writeNested(
    std::string& xml, const std::vector<std::pair<std::string, std::string>>& texts, const std::string& prefix)
{
    // With the keys a.b, c, a.d, the first one writes group a with both b and d; this list then
    // makes a.d be passed over.
    std::vector<std::string> nestedWritten;
    for (const auto& [key, text] : texts) {
        // The prefix ends in a dot, so "a." does not take in a key such as "ab.c".
        if (key.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = key.substr(prefix.size());
        const auto dot = rest.find('.');
        if (dot == std::string::npos) {
            xml += "<" + rest + ">" + textContent(text) + "</" + rest + ">";
            continue;
        }
        const std::string nested = rest.substr(0, dot);
        if (std::find(nestedWritten.begin(), nestedWritten.end(), nested) != nestedWritten.end())
            continue;
        nestedWritten.push_back(nested);
        xml += "<" + nested + ">";
        // Goes through the whole list again with a longer prefix, which gathers keys of the group
        // that were added far apart.
        writeNested(xml, texts, prefix + nested + ".");
        xml += "</" + nested + ">";
    }
}

} // namespace tessaly::content
