#pragma once

#include <string>

namespace tessaly {

// The program-wide language folder and country code, fixed by the application at launch and
// read by the gateway (connection-error texts, purchase-list address) and the request
// parameters. Main thread only.
class ProgramRegion {
public:
    static const std::string& languageFolder(); // "en_us/" until set; "zh_cn/" or "zh_tw/"
    static void setLanguageFolder(std::string folder);
    static const std::string& countryCode(); // "CN" until set
    static void setCountryCode(std::string code);
};

} // namespace tessaly
