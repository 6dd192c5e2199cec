/*
 * Swaps layout literals for the texts of the language in use. lookup asks ProgramSettings for the
 * folder, and tableFor supplies its table, read from a property list at first use and kept in
 * m_tables. A literal the table lacks yields nullopt.
 */
#include "app/startup/LayoutTexts.h"

#include "foundation/PropertyList.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "ui/ResourcePaths.h"

namespace tessaly {

std::optional<std::string> LayoutTexts::lookup(std::string_view literal)
{
    const auto& table = tableFor(ProgramSettings::languageFolder());
    auto it = table.find(literal);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

const std::map<std::string, std::string, std::less<>>& LayoutTexts::tableFor(const std::string& folder)
{
    auto found = m_tables.find(folder);
    if (found != m_tables.end())
        return found->second;
    // Inserted before the file is sought, so the early returns below leave an empty table behind
    // and the folder isn't tried again. The reference stays valid as other folders are added to
    // the map.
    auto& table = m_tables[folder];
    std::string name = folder;
    // "zh_tw/" becomes "zh_tw", giving "layouts/texts/zh_tw.plist".
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    // Only a plain folder name makes a table's file name.
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos)
        return table;
    auto path = ResourcePaths::find(std::string(kTableFolder) + name + ".plist");
    if (!path)
        return table;
    auto read = PropertyList::fromFile(*path);
    if (!read || !read->isDictionary()) {
        TRACE_LINE(
            kTraceWarn, "layout texts {}: {}", path->string(), read ? std::string("not a dictionary") : read.error());
        return table;
    }
    // Entries whose value isn't a string are skipped, so their literals stay as written.
    for (const auto& [literal, shown] : read->entries())
        if (shown.isString())
            table.emplace(literal, shown.asString());
    return table;
}

} // namespace tessaly
