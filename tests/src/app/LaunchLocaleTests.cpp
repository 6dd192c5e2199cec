/*
 * Checks how a launch locale such as zh_CN fixes the country, language folder and currency held in
 * ProgramSettings, and how marker files in the caches folder carry the last two from one launch to
 * the next. A test calls initLOCAL against the caches folder of its own temporary home, a repeated
 * call standing for a later launch, then reads back the settings and the markers. ProgramSettings
 * is static state shared by the whole process, so the fixture saves it before each test and
 * restores it afterwards. Two parameterized tables cover the first launch and the explicit choice
 * of an edition.
 */
#include "app/startup/LaunchLocale.h"

#include "foundation/FileUtils.h"
#include "server/modelInterface/ProgramSettings.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tessaly {
namespace {

class LaunchLocaleTest : public ::testing::Test {
protected:
    // The snapshot is taken in the initializer list, before the body overwrites the three
    // settings. No row expects the starting folder en_us/, so a matching folder shows that the
    // launch wrote it.
    LaunchLocaleTest()
        : m_saved(ProgramSettings::snapshot())
    {
        ProgramSettings::setCountryCode("CN");
        ProgramSettings::setLanguageFolder("en_us/");
        ProgramSettings::setCurrencyCode("RMB");
    }
    ~LaunchLocaleTest() override { ProgramSettings::restore(m_saved); }

    std::filesystem::path caches() const { return m_home.home().cachesFolder(); }
    bool marker(const char* name) const { return fileExists(caches() / name); }

    test::TempHome m_home;
    ProgramSettings::Snapshot m_saved;
};

struct FirstLaunchCase {
    const char* name;
    const char* locale;
    const char* country;
    const char* folder;
    const char* currency;
    const char* languageMarker;
    const char* currencyMarker;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Failures then show the row's name.
void PrintTo(const FirstLaunchCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirstLaunchTable : public LaunchLocaleTest, public ::testing::WithParamInterface<FirstLaunchCase> { };

TEST_P(FirstLaunchTable, FixesFolderAndCurrencyAndLeavesTheirMarkers)
{
    const FirstLaunchCase& c = GetParam();
    LaunchLocale::initLOCAL(c.locale, caches());
    EXPECT_EQ(ProgramSettings::countryCode(), c.country);
    EXPECT_EQ(ProgramSettings::languageFolder(), c.folder);
    EXPECT_EQ(ProgramSettings::currencyCode(), c.currency);
    EXPECT_TRUE(marker(c.languageMarker));
    EXPECT_TRUE(marker(c.currencyMarker));
    // Exactly one marker of each kind.
    int languageMarkers = marker(LaunchLocale::kMarkerCN) + marker(LaunchLocale::kMarkerTW);
    // Each bool adds as 0 or 1, so a sum of 1 rules out a second marker of the same kind.
    int currencyMarkers
        = marker(LaunchLocale::kMarkerRMB) + marker(LaunchLocale::kMarkerNTD) + marker(LaunchLocale::kMarkerDollar);
    EXPECT_EQ(languageMarkers, 1);
    EXPECT_EQ(currencyMarkers, 1);
}

// The country is what follows the first underscore: zh_Hant_TW gives Hant_TW, which is not TW, so
// its currency is DOLLAR although its folder is zh_tw/. A locale without an underscore ends with
// CN, the country the fixture had set.
INSTANTIATE_TEST_SUITE_P(Locales, FirstLaunchTable,
    ::testing::Values(FirstLaunchCase { "zh_CN", "zh_CN", "CN", "zh_cn/", "RMB", "language/CN", "language/RMB" },
        FirstLaunchCase { "zh_TW", "zh_TW", "TW", "zh_tw/", "NTD", "language/TW", "language/NTD" },
        FirstLaunchCase { "en_US", "en_US", "US", "zh_tw/", "DOLLAR", "language/TW", "language/DOLLAR" },
        FirstLaunchCase { "zh_Hant_TW", "zh_Hant_TW", "Hant_TW", "zh_tw/", "DOLLAR", "language/TW", "language/DOLLAR" },
        FirstLaunchCase { "NoUnderscore", "zh", "CN", "zh_cn/", "RMB", "language/CN", "language/RMB" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchLocaleTest, ALaterRegionChangeMovesOnlyTheCountry)
{
    // On a fresh caches folder en_US would give zh_tw/ and DOLLAR. After zh_CN has left its
    // markers, the second call changes CN to US and nothing else.
    LaunchLocale::initLOCAL("zh_CN", caches());
    LaunchLocale::initLOCAL("en_US", caches());
    EXPECT_EQ(ProgramSettings::countryCode(), "US");
    EXPECT_EQ(ProgramSettings::languageFolder(), "zh_cn/");
    EXPECT_EQ(ProgramSettings::currencyCode(), "RMB");
}

TEST_F(LaunchLocaleTest, DeletingOnlyTheCurrencyMarkerChoosesTheCurrencyAgainFromTheCountry)
{
    LaunchLocale::initLOCAL("zh_CN", caches());
    // An assertion, because with the marker still there the next launch would keep RMB and the
    // rest would prove nothing.
    ASSERT_TRUE(removePath(caches() / LaunchLocale::kMarkerRMB));
    LaunchLocale::initLOCAL("zh_TW", caches());
    EXPECT_EQ(ProgramSettings::languageFolder(), "zh_cn/");
    EXPECT_EQ(ProgramSettings::currencyCode(), "NTD");
    EXPECT_TRUE(marker(LaunchLocale::kMarkerNTD));
}

struct EditionCase {
    const char* name;
    const char* firstLocale; // the launch that fixed the installation's edition
    const char* chosen;
    const char* folder;
    const char* currency; // the choice leaves the currency as the first launch fixed it
    // Compared whole with editionLine, so a change to its wording has to be made in every row.
    const char* line;
};

void PrintTo(const EditionCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditionTable : public LaunchLocaleTest, public ::testing::WithParamInterface<EditionCase> { };

TEST_P(EditionTable, AChosenEditionHoldsFromThatLaunchOnAndIsNamed)
{
    const EditionCase& c = GetParam();
    // The first launch leaves a language marker, so the choice has to replace one. The marker
    // count at the end fails if both remain.
    LaunchLocale::initLOCAL(c.firstLocale, caches());
    LaunchLocale::chooseEdition(c.chosen, caches());
    // Two launches show that the choice lasts. For TraditionalToSimplified the locale en_US alone
    // would lead to zh_tw/, so zh_cn/ can only come from the choice.
    for (int launch = 0; launch < 2; ++launch) {
        LaunchLocale::initLOCAL("en_US", caches());
        EXPECT_EQ(ProgramSettings::languageFolder(), c.folder) << "launch " << launch;
        EXPECT_EQ(ProgramSettings::currencyCode(), c.currency) << "launch " << launch;
    }
    EXPECT_EQ(marker(LaunchLocale::kMarkerCN) + marker(LaunchLocale::kMarkerTW), 1);
    EXPECT_EQ(LaunchLocale::editionLine("en_US"), c.line);
}

// The locale in the expected line is the one passed to editionLine, not that of the first launch.
// In the last row en_us names neither edition, so zh_cn/ from the first launch stays.
INSTANTIATE_TEST_SUITE_P(Editions, EditionTable,
    ::testing::Values(
        EditionCase { "TraditionalToSimplified", "en_US", "zh_cn", "zh_cn/", "DOLLAR",
            "edition zh_cn (simplified characters; locale en_US, currency DOLLAR); --edition zh_tw starts the other" },
        EditionCase { "SimplifiedToTraditional", "zh_CN", "zh_tw", "zh_tw/", "RMB",
            "edition zh_tw (traditional characters; locale en_US, currency RMB); --edition zh_cn starts the other" },
        EditionCase { "TheSameAgain", "zh_TW", "zh_tw", "zh_tw/", "NTD",
            "edition zh_tw (traditional characters; locale en_US, currency NTD); --edition zh_cn starts the other" },
        EditionCase { "NotAnEditionChangesNothing", "zh_CN", "en_us", "zh_cn/", "RMB",
            "edition zh_cn (simplified characters; locale en_US, currency RMB); --edition zh_tw starts the other" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly
