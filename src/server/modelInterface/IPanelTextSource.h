#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The localised panel texts: key "1" of panel "DataManager" is the text "DataManager.a1".
class IPanelTextSource {
public:
    virtual ~IPanelTextSource() = default;
    // The text, or the key path itself ("DataManager.a1") when the text is missing.
    virtual std::string getPanelTextByKey(std::string_view key, std::string_view panelName) = 0;

    // The key path a missing text answers.
    static std::string keyPath(std::string_view key, std::string_view panelName)
    {
        std::string path(panelName);
        path += ".a";
        path += key;
        return path;
    }
};

} // namespace tessaly
