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
        // Keys "a.b" are texts "b" of a nested group "a", written where "a" first appears.
        std::vector<std::string> nestedWritten;
        for (const auto& [key, text] : group.texts) {
            const auto dot = key.find('.');
            if (dot == std::string::npos) {
                xml += "<" + key + ">" + textContent(text) + "</" + key + ">";
                continue;
            }
            const std::string nested = key.substr(0, dot);
            if (std::find(nestedWritten.begin(), nestedWritten.end(), nested) != nestedWritten.end())
                continue;
            nestedWritten.push_back(nested);
            xml += "<" + nested + ">";
            for (const auto& [inner, innerText] : group.texts) {
                if (inner.size() > dot && inner.compare(0, dot + 1, nested + ".") == 0) {
                    const std::string leaf = inner.substr(dot + 1);
                    xml += "<" + leaf + ">" + textContent(innerText) + "</" + leaf + ">";
                }
            }
            xml += "</" + nested + ">";
        }
        xml += "</" + group.name + ">\n";
    }
    xml += "</root>\n";
    return xml;
}

} // namespace tessaly::content
