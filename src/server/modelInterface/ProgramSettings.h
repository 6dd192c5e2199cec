#pragma once

#include <string>

namespace tessaly {

// The program-wide values the game rules and utilities depend on. The application delegate sets
// the language folder, country and currency at launch; the main view controller sets the device
// flags when it is created; tests set them directly. The language folder and the country code
// are the ones the gateway already keeps (ProgramRegion), so there is one copy of each.
// Main thread only.
class ProgramSettings {
public:
    static const std::string& languageFolder(); // "zh_cn/" or "zh_tw/"
    static void setLanguageFolder(std::string folder);
    static const std::string& countryCode();
    static void setCountryCode(std::string code);
    static const std::string& currencyCode(); // "RMB", "NTD" or "DOLLAR"
    static void setCurrencyCode(std::string code);

    static bool isPadDevice();
    static void setIsPadDevice(bool pad);
    // Not an iPad and a screen scale other than 2.
    static bool isLowResolutionPhone();
    static void setIsLowResolutionPhone(bool lowResolution);

    // The current locale's thousands separator for number texts (groups of three digits).
    static const std::string& groupingSeparator();
    static void setGroupingSeparator(std::string separator);

    // Everything this class keeps itself, to save and restore around a test.
    struct Snapshot {
        std::string languageFolder, countryCode, currencyCode, groupingSeparator;
        bool isPadDevice = false, isLowResolutionPhone = false;
    };
    static Snapshot snapshot();
    static void restore(const Snapshot& snapshot);
};

} // namespace tessaly
