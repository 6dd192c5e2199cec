#include "app/startup/LaunchLocale.h"

#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"

#include <string>

namespace tessaly {

namespace {

void createMarker(const std::filesystem::path& caches, const char* marker)
{
    writeFileAtomically(caches / marker, std::string_view {});
}

} // namespace

void LaunchLocale::initLOCAL(std::string_view localeIdentifier, const std::filesystem::path& cachesFolder)
{
    TRACE_SCOPE(kTraceInfo, "locale={}", localeIdentifier);
    ConsoleLog::info("Current Locale: " + std::string(localeIdentifier));
    auto underscore = localeIdentifier.find('_');
    if (underscore != std::string_view::npos)
        ProgramSettings::setCountryCode(std::string(localeIdentifier.substr(underscore + 1)));
    initLanguage(cachesFolder);
}

void LaunchLocale::initLanguage(const std::filesystem::path& cachesFolder)
{
    TRACE_SCOPE(kTraceInfo, "country={}", ProgramSettings::countryCode());
    const std::string& country = ProgramSettings::countryCode();
    if (fileExists(cachesFolder / kMarkerCN)) {
        ProgramSettings::setLanguageFolder("zh_cn/");
    } else if (fileExists(cachesFolder / kMarkerTW)) {
        ProgramSettings::setLanguageFolder("zh_tw/");
    } else {
        createFolder(cachesFolder / kLanguageFolder);
        bool mainland = country == "CN";
        ProgramSettings::setLanguageFolder(mainland ? "zh_cn/" : "zh_tw/");
        createMarker(cachesFolder, mainland ? kMarkerCN : kMarkerTW);
    }

    if (fileExists(cachesFolder / kMarkerRMB)) {
        ProgramSettings::setCurrencyCode("RMB");
    } else if (fileExists(cachesFolder / kMarkerNTD)) {
        ProgramSettings::setCurrencyCode("NTD");
    } else if (fileExists(cachesFolder / kMarkerDollar)) {
        ProgramSettings::setCurrencyCode("DOLLAR");
    } else {
        createFolder(cachesFolder / kLanguageFolder);
        if (country == "CN") {
            ProgramSettings::setCurrencyCode("RMB");
            createMarker(cachesFolder, kMarkerRMB);
        } else if (country == "TW") {
            ProgramSettings::setCurrencyCode("NTD");
            createMarker(cachesFolder, kMarkerNTD);
        } else {
            ProgramSettings::setCurrencyCode("DOLLAR");
            createMarker(cachesFolder, kMarkerDollar);
        }
    }
    TRACE(kTraceInfo, "languageFolder={}, currencyCode={}", ProgramSettings::languageFolder(),
        ProgramSettings::currencyCode());
}

} // namespace tessaly
