/*
 * Checks what DeviceInfo reports about the machine: screen, system facts, locale, installation
 * identifier and memory. Facts can be fixed through Options, and the rest is asked of the running
 * system. The identifier is kept in a file, by default under the current home, so the tests put a
 * TempHome in place before asking for it and make a new DeviceInfo to stand for a restart.
 */
#include "foundation/DeviceInfo.h"
#include "foundation/FileUtils.h"
#include "support/ConsoleCapture.h"
#include "support/TempHome.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace tessaly;
namespace fs = std::filesystem;

namespace {

TEST(DeviceInfoTest, ScreenKinds)
{
    struct Case {
        ScreenKind kind;
        bool pad;
        int width;
        int height;
        double scale;
        const char* model;
    };
    // Sizes are in points, so both phones report 480 x 320 and differ only in scale: at 2.0 that
    // makes 960 x 640 pixels.
    const Case cases[] = {
        { ScreenKind::Pad, true, 1024, 768, 1.0, "iPad" },
        { ScreenKind::Phone, false, 480, 320, 1.0, "iPhone" },
        { ScreenKind::RetinaPhone, false, 480, 320, 2.0, "iPhone" },
    };
    for (const auto& c : cases) {
        DeviceInfo::Options options;
        options.screen = c.kind;
        DeviceInfo device(options);
        EXPECT_EQ(device.isPad(), c.pad);
        EXPECT_EQ(device.screenWidthPoints(), c.width);
        EXPECT_EQ(device.screenHeightPoints(), c.height);
        EXPECT_EQ(device.screenScale(), c.scale);
        EXPECT_EQ(device.model(), c.model);
    }
    EXPECT_EQ(DeviceInfo::parseScreenKind("iPad"), ScreenKind::Pad);
    EXPECT_EQ(DeviceInfo::parseScreenKind("phone"), ScreenKind::Phone);
    EXPECT_EQ(DeviceInfo::parseScreenKind("iphone-retina"), ScreenKind::RetinaPhone);
    EXPECT_EQ(DeviceInfo::parseScreenKind("tv"), std::nullopt);
}

TEST(DeviceInfoTest, FactsComeFromTheSystemUnlessFixed)
{
    DeviceInfo system;
    EXPECT_FALSE(system.systemName().empty());
    EXPECT_FALSE(system.machine().empty());
    EXPECT_FALSE(system.deviceName().empty());
    // Only digits and dots, so that numeric version comparisons work.
    EXPECT_EQ(system.systemVersion().find_first_not_of("0123456789."), std::string::npos) << system.systemVersion();

    // Each option set here replaces the system's own answer.
    DeviceInfo::Options options;
    options.systemVersion = "5.1";
    options.machine = "iPad2,1";
    options.deviceName = "Garden iPad";
    options.localeIdentifier = "zh_TW";
    DeviceInfo fixed(options);
    EXPECT_EQ(fixed.systemVersion(), "5.1");
    EXPECT_EQ(fixed.machine(), "iPad2,1");
    EXPECT_EQ(fixed.deviceName(), "Garden iPad");
    EXPECT_EQ(fixed.localeIdentifier(), "zh_TW");
}

TEST(DeviceInfoTest, LocaleFromEnvironment)
{
    struct Case {
        std::map<std::string, std::string> env;
        const char* expected;
    };
    // The rows fix the order of precedence: LC_ALL and LC_MESSAGES each win over LANG, and an
    // empty variable counts as unset. What follows "." or "@" is cut, so "zh_TW.UTF-8@radical"
    // gives "zh_TW". "C" and "POSIX" name no language and fall back to en_US, as does an empty
    // environment.
    const Case cases[] = {
        { { { "LANG", "zh_CN.UTF-8" } }, "zh_CN" },
        { { { "LANG", "zh_TW.Big5" }, { "LC_ALL", "en_US.UTF-8" } }, "en_US" },
        { { { "LANG", "de_DE" }, { "LC_MESSAGES", "zh_TW.UTF-8@radical" } }, "zh_TW" },
        { { { "LANG", "sr_RS@latin" } }, "sr_RS" },
        { { { "LANG", "C.UTF-8" } }, "en_US" },
        { { { "LC_ALL", "POSIX" } }, "en_US" },
        { { { "LC_ALL", "" }, { "LANG", "ja_JP" } }, "ja_JP" },
        { {}, "en_US" },
    };
    for (const auto& c : cases) {
        // Answers like std::getenv, with nullptr for a name that is not set. The pointer leads
        // into the row's own map, which outlives the call.
        auto getenv = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(DeviceInfo::localeFromEnvironment(getenv), c.expected);
    }
}

TEST(DeviceInfoTest, InstallationIdentifierIsStableAcrossRestarts)
{
    test::TempHome home;
    std::string first = DeviceInfo().uniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(fileExists(home.root() / std::string(DeviceInfo::kIdentifierFileName)));

    // A new process (a new DeviceInfo) over the same home sees the same identifier.
    EXPECT_EQ(DeviceInfo().uniqueIdentifier(), first);

    // Another installation gets another one.
    test::TempHome other;
    // The newer TempHome is now the current home and holds no identifier file, so a fresh
    // identifier is made although the first home still exists.
    EXPECT_NE(DeviceInfo().uniqueIdentifier(), first);
}

TEST(DeviceInfoTest, MalformedIdentifierFileIsReplaced)
{
    test::TempHome home;
    fs::path file = home.root() / "id";
    ASSERT_TRUE(writeFileAtomically(file, "not-an-identifier"));
    DeviceInfo::Options options;
    options.identifierFile = file;
    // Has to stand before the first uniqueIdentifier() call, which is the one that logs the
    // warning.
    test::ConsoleCapture console;
    std::string id = DeviceInfo(options).uniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(console.contains(LogLevel::Warning, "malformed"));
    // A second object gets the same identifier only if the replacement was written back to the
    // file.
    EXPECT_EQ(DeviceInfo(options).uniqueIdentifier(), id);

    // An identifier written in capitals by hand still counts, as lower case.
    ASSERT_TRUE(writeFileAtomically(file, "0123456789ABCDEF0123456789ABCDEF\n"));
    // The file holds 33 characters, so the newline at the end must be dropped before the length is
    // judged.
    EXPECT_EQ(DeviceInfo(options).uniqueIdentifier(), "0123456789abcdef0123456789abcdef");
}

TEST(DeviceInfoTest, ResidentAndAnonymousMemoryTrackTouchedPages)
{
    std::uint64_t before = DeviceInfo::residentMemory();
    const std::uint64_t anonymousBefore = DeviceInfo::anonymousMemory();
    ASSERT_GT(before, 0u);
    ASSERT_GT(anonymousBefore, 0u);
    std::vector<char> block(64u << 20);
    // Pages count as resident once they have been touched, so the whole 64 MiB is written before
    // the second reading.
    std::memset(block.data(), 1, block.size());
    std::uint64_t after = DeviceInfo::residentMemory();
    // Asks for only half of the block, which leaves room for other pages the process may lose in
    // the meantime.
    EXPECT_GE(after, before + (32u << 20));
    EXPECT_GE(DeviceInfo::anonymousMemory(), anonymousBefore + (32u << 20));
    EXPECT_GT(DeviceInfo::physicalMemory(), after);
}

} // namespace
