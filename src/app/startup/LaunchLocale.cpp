/*
 * Settles the country, the language folder and the currency in ProgramSettings at launch.
 * initLOCAL takes the country from the locale identifier; initLanguage then picks the other two,
 * each from its own marker file or, lacking one, from that country. chooseEdition touches the
 * markers alone, so within a launch it must run before initLOCAL to count.
 */
#include "app/startup/LaunchLocale.h"

#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"

#include <string>

namespace tessaly {

namespace {

// The file's existence is the whole record, hence the empty content. The write's result is
// dropped; if it failed, the next launch decides from the country again.
void createMarker(const std::filesystem::path& caches, const char* marker)
{
    writeFileAtomically(caches / marker, std::string_view {});
}

} // namespace

void LaunchLocale::initLOCAL(std::string_view localeIdentifier, const std::filesystem::path& cachesFolder)
{
    TRACE_SCOPE(kTraceInfo, "locale={}", localeIdentifier);
    auto underscore = localeIdentifier.find('_');
    // "zh_TW" gives "TW". This has to precede initLanguage, which falls back on the country.
    if (underscore != std::string_view::npos)
        ProgramSettings::setCountryCode(std::string(localeIdentifier.substr(underscore + 1)));
    initLanguage(cachesFolder);
    ConsoleLog::info(editionLine(localeIdentifier));
}

bool LaunchLocale::isEdition(std::string_view edition)
{
    return edition == "zh_cn" || edition == "zh_tw";
}

void LaunchLocale::chooseEdition(std::string_view edition, const std::filesystem::path& cachesFolder)
{
    if (!isEdition(edition))
        return;
    const bool mainland = edition == "zh_cn";
    createFolder(cachesFolder / kLanguageFolder);
    // initLanguage looks for CN first, so a CN marker left behind would win over a newly written
    // TW.
    removePath(cachesFolder / (mainland ? kMarkerTW : kMarkerCN));
    createMarker(cachesFolder, mainland ? kMarkerCN : kMarkerTW);
}

// Reads the settings back, so it has to follow initLanguage; a folder other than "zh_cn/" is
// described as zh_tw.
std::string LaunchLocale::editionLine(std::string_view localeIdentifier)
{
    const bool mainland = ProgramSettings::languageFolder() == "zh_cn/";
    return std::string("edition ") + (mainland ? "zh_cn (simplified" : "zh_tw (traditional") + " characters; locale "
        + std::string(localeIdentifier) + ", currency " + ProgramSettings::currencyCode() + "); --edition "
        + (mainland ? "zh_tw" : "zh_cn") + " starts the other";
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
        // Without a marker, "CN" gets simplified characters and other countries traditional: "US"
        // ends with zh_tw/ here and DOLLAR below.
        bool mainland = country == "CN";
        ProgramSettings::setLanguageFolder(mainland ? "zh_cn/" : "zh_tw/");
        createMarker(cachesFolder, mainland ? kMarkerCN : kMarkerTW);
    }

    // Decided apart from the language: an installation first launched with "CN" keeps RMB after a
    // switch to zh_tw.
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
