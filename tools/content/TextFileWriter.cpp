#include "TextFileWriter.h"

#include "XmlEscape.h"

#include <algorithm>

namespace tessaly::content {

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
        for (const auto& [key, text] : group.texts)
            xml += "<" + key + ">" + escapeXmlText(text) + "</" + key + ">";
        xml += "</" + group.name + ">\n";
    }
    xml += "</root>\n";
    return xml;
}

} // namespace tessaly::content
