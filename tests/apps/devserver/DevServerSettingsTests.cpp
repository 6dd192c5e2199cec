/*
 * Feeds argument lists to the command line parser and looks at either the settings it returns or
 * the error it gives instead. The parser answers with a result object, so the tests ask ok()
 * before they read a field or the error text. Folders and files named on the command line have to
 * exist while it runs, which is why a temporary folder is made first and stays alive to the end of
 * each test.
 */
#include "DevServerSettings.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace tessaly::devserver {
namespace {

TEST(DevServerSettingsTests, ReadsTheCommandLine)
{
    test::TempFolder content;
    // The file ends in a line feed and the salt expected below does not: the parser has to strip
    // it, or signatures made with the bare salt would differ.
    content.write("salt.txt", "from-a-file\n");
    const std::string dir = content.path().string();
    // The same folder given twice counts as two content roots, so repeats are kept. --quiet stands
    // last because it takes no value.
    auto settings = DevServerSettings::fromArguments(
        { "--content", dir, "--content", dir, "--port", "8123", "--salt-file", (content / "salt.txt").string(),
            "--client-versions", "1.3", "--server-time", "1300000000", "--fault", R"({"kind": "drop", "times": 1})",
            "--env", "readLocal=true", "--max-body", "1024", "--io-timeout", "7", "--quiet" });
    ASSERT_TRUE(settings.ok()) << settings.error();
    EXPECT_EQ(settings->contentRoots.size(), 2u);
    EXPECT_EQ(settings->port, 8123);
    EXPECT_EQ(settings->salt, "from-a-file");
    EXPECT_EQ(settings->clientVersions, "1.3");
    EXPECT_EQ(settings->serverTime, 1300000000);
    ASSERT_EQ(settings->faults.size(), 1u);
    EXPECT_EQ(settings->faults[0].kind, FaultKind::Drop);
    // The text is split at the equals sign, and "true" stays text rather than becoming a boolean.
    ASSERT_EQ(settings->environment.size(), 1u);
    EXPECT_EQ(settings->environment[0].second, "true");
    EXPECT_EQ(settings->maxBodyBytes, 1024u);
    EXPECT_EQ(settings->ioTimeoutSeconds, 7);
    EXPECT_TRUE(settings->quiet);
}

TEST(DevServerSettingsTests, RefusesWhatItCannotServe)
{
    test::TempFolder content;
    const std::string dir = content.path().string();
    // Rows that test another option name an existing content folder first, so that a missing root
    // cannot be what refuses them. 70000 is beyond the 16-bit port range, and "12ab" shows that a
    // number followed by other characters is not read as 12.
    const std::vector<std::vector<std::string>> bad = {
        {},
        { "--port", "0" },
        { "--content", (content / "missing").string() },
        { "--content", dir, "--port", "70000" },
        { "--content", dir, "--port", "12ab" },
        { "--content", dir, "--fault", "{" },
        { "--content", dir, "--fault", R"({"kind": "explode"})" },
        { "--content", dir, "--env", "=x" },
        { "--content", dir, "--server-time", "-5" },
        { "--content", dir, "--max-body", "0" },
        { "--content", dir, "--io-timeout", "0" },
        { "--content", dir, "--io-timeout", "1.5" },
        { "--content", dir, "--salt-file", (content / "missing").string() },
        { "--content", dir, "--bind", "0.0.0.0" },
        { "--content" },
    };
    for (const auto& arguments : bad) {
        std::string line;
        // The joined arguments only serve to tell which row failed.
        for (const auto& a : arguments)
            line += a + " ";
        EXPECT_FALSE(DevServerSettings::fromArguments(arguments).ok()) << line;
    }
}

// A stray option is named as unknown, whether or not anything follows it; a known one at the end
// is missing its value.
TEST(DevServerSettingsTests, NamesTheFaultyOption)
{
    test::TempFolder content;
    const std::string dir = content.path().string();
    // The first row has no content folder either, yet the unknown option is the error reported.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        { { "--bogus" }, "unknown option --bogus" },
        { { "--content", dir, "--bogus" }, "unknown option --bogus" },
        { { "--content", dir, "--bogus", "x" }, "unknown option --bogus" },
        { { "--content", dir, "--port" }, "missing value after --port" },
        { { "--content" }, "missing value after --content" },
    };
    for (const auto& [arguments, message] : cases) {
        auto settings = DevServerSettings::fromArguments(arguments);
        ASSERT_FALSE(settings.ok()) << message;
        EXPECT_EQ(settings.error(), message);
    }
}

} // namespace
} // namespace tessaly::devserver
