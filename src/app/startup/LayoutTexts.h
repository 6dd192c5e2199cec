#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The texts the layouts carry literally are written in simplified characters; an edition whose
// language folder has a table "layouts/texts/<folder>.plist" (original text to shown text) shows
// them as that table says. The folder is read at each lookup, so a launch that changes the
// language after start-up is followed; a missing or unreadable table leaves the literals.
class LayoutTexts {
public:
    static constexpr std::string_view kTableFolder = "layouts/texts/";

    // The shown text for `literal` in the language in use, or nullopt to keep it.
    std::optional<std::string> lookup(std::string_view literal);

private:
    const std::map<std::string, std::string, std::less<>>& tableFor(const std::string& folder);

    // Tables by language folder, read once each (an empty one for a folder without a table).
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> m_tables;
};

} // namespace tessaly
