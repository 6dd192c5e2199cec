#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The program-wide country, language folder and currency, fixed at launch. The first launch
// leaves empty markers under the caches folder's "language" folder, so the language folder and
// the currency stay what they were for the life of the installation; the country follows the
// device's current region.
class LaunchLocale {
public:
    static constexpr const char* kLanguageFolder = "language";
    static constexpr const char* kMarkerCN = "language/CN";
    static constexpr const char* kMarkerTW = "language/TW";
    static constexpr const char* kMarkerRMB = "language/RMB";
    static constexpr const char* kMarkerNTD = "language/NTD";
    static constexpr const char* kMarkerDollar = "language/DOLLAR";

    // The text after the first "_" of the locale identifier becomes the country code; an
    // identifier without one leaves it unchanged. Then initLanguage.
    static void initLOCAL(std::string_view localeIdentifier, const std::filesystem::path& cachesFolder);
    // Language folder and currency from the markers, or from the country when a marker is missing
    // (creating it). Marker failures are ignored: the values still hold for this run.
    static void initLanguage(const std::filesystem::path& cachesFolder);

    // The editions by their language folder's name: "zh_cn" (simplified characters) and "zh_tw"
    // (traditional); anything else is not an edition.
    static bool isEdition(std::string_view edition);
    // Makes `edition` the installation's edition from this launch on: its language marker is
    // written and the other one removed. The currency stays as it was.
    static void chooseEdition(std::string_view edition, const std::filesystem::path& cachesFolder);
    // The start-up line that tells the player which edition runs and how to choose the other.
    static std::string editionLine(std::string_view localeIdentifier);
};

} // namespace tessaly
