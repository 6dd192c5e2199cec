// The command line of the game's programs.

#include "app/LaunchOptions.h"
#include "foundation/BuildInfo.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

TEST(LaunchOptionsTests, EveryOptionIsRead)
{
    // Bare flags are mixed with options that take a value, so a flag must not swallow what follows
    // it: --headless stands right before --screenshot. The --idle-at-rest flag is accepted here
    // because --idle-report is given too.
    auto parsed = LaunchOptions::parse({ "--environment", "http://127.0.0.1:9/environment.plist", "--device",
        "iphone-retina", "--headless", "--screenshot", "out.png", "--exit-after-ready", "--home", "/tmp/h",
        "--idle-report", "2.5", "--idle-at-rest", "--launch-report", "1234.5", "--edition", "zh_tw" });
    // The fields can be read only from a successful parse, so a failure has to end the test here
    // and show the parser's message.
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->environmentURL, "http://127.0.0.1:9/environment.plist");
    EXPECT_EQ(parsed->device, ScreenKind::RetinaPhone);
    EXPECT_TRUE(parsed->headless);
    EXPECT_EQ(parsed->screenshot, "out.png");
    EXPECT_TRUE(parsed->exitAfterReady);
    EXPECT_EQ(parsed->home, "/tmp/h");
    // 2.5 and 1234.5 have exact binary forms, so plain equality works without a tolerance.
    EXPECT_EQ(parsed->idleReportSeconds, 2.5);
    EXPECT_TRUE(parsed->idleAtRest);
    EXPECT_EQ(parsed->launchReportStart, 1234.5);
    EXPECT_EQ(parsed->edition, "zh_tw");
    EXPECT_FALSE(parsed->help);
}

// A scene started from the command line skips its lock and energy: a door of developer builds only.
TEST(LaunchOptionsTests, ThePlaySceneDoorIsOnlyInDeveloperBuilds)
{
    auto parsed = LaunchOptions::parse({ "--headless", "--play-scene", "1001" });
    // The kind of build is asked at run time, so the same test holds in both: one accepts the
    // option, the other must refuse it and say why.
    if (isDeveloperBuild()) {
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed->playScene, "1001");
    } else {
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error().find("only in developer builds"), std::string::npos) << parsed.error();
    }
}

TEST(LaunchOptionsTests, DevicesByName)
{
    EXPECT_EQ(LaunchOptions::deviceNamed("ipad"), ScreenKind::Pad);
    EXPECT_EQ(LaunchOptions::deviceNamed("iphone"), ScreenKind::Phone);
    EXPECT_EQ(LaunchOptions::deviceNamed("iphone-retina"), ScreenKind::RetinaPhone);
    // An unknown name gives no value instead of falling back to some default device, which lets
    // the parser reject it.
    EXPECT_EQ(LaunchOptions::deviceNamed("android"), std::nullopt);
}

TEST(LaunchOptionsTests, WhatIsNotUnderstoodIsNamed)
{
    // Each row has to fail for a single reason: an unknown option, a missing or unusable value, a
    // flag without its partner, or a bare word that is no option.
    const std::vector<std::vector<std::string>> bad = {
        { "--frobnicate" },
        { "--device", "android" },
        { "--environment" }, // no value
        { "--play-scene" },
        { "--idle-report", "soon" },
        { "--idle-report", "-1" },
        { "--idle-at-rest" }, // without the report it belongs to
        { "--launch-report", "now" },
        { "--launch-report", "-3" },
        { "--edition", "zh_hk" },
        { "--edition" },
        { "garden.png" },
    };
    for (const auto& arguments : bad) {
        auto parsed = LaunchOptions::parse(arguments);
        ASSERT_FALSE(parsed.ok()) << arguments[0];
        // A row of two arguments must have its value named, as android for --device android; a row
        // of one must have that argument itself named.
        EXPECT_NE(parsed.error().find(arguments.size() == 2 ? arguments[1] : arguments[0]), std::string::npos);
    }
    EXPECT_TRUE(LaunchOptions::parse({ "--help" })->help);
}

// The options only the developer program has: the player's program names the first one given and
// its usage lists none of them; the developer program's usage lists them all.
TEST(LaunchOptionsTests, TheDeveloperOptionsAreNamedAndLeftOutOfThePlayersUsage)
{
    // An empty option means the arguments hold no developer option.
    struct Case {
        std::vector<std::string> arguments;
        const char* option;
    };
    // In the first row --headless comes earlier but is open to players, so --script is the answer;
    // the last row has only player options and gives an empty name. A --play-scene row would stop
    // at the assertion below in any build that is not a developer build, since parse refuses it
    // there.
    const std::vector<Case> cases = {
        { { "--headless", "--script", "run.script" }, "--script" },
        { { "--scene-viewer" }, "--scene-viewer" },
        { { "--list-steps" }, "--list-steps" },
        { { "--idle-report", "2", "--idle-at-rest" }, "--idle-at-rest" },
        { { "--headless", "--idle-report", "2", "--launch-report", "5", "--screenshot", "a.png" }, "" },
    };
    for (const auto& c : cases) {
        auto parsed = LaunchOptions::parse(c.arguments);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed->developerOption(), c.option) << c.arguments[0];
    }
    const std::string player = LaunchOptions::usage(false);
    const std::string developer = LaunchOptions::usage(true);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The space and bracket keep the name tessaly apart from tessaly-dev.
    EXPECT_EQ(player.rfind("usage: tessaly [", 0), 0u) << player;
    EXPECT_EQ(developer.rfind("usage: tessaly-dev [", 0), 0u) << developer;
    // The search covers the whole usage text, so even a passing mention of one of these options in
    // the player's help fails the test.
    for (const char* option : { "--script", "--list-steps", "--scene-viewer", "--play-scene", "--idle-at-rest" }) {
        EXPECT_EQ(player.find(option), std::string::npos) << option;
        EXPECT_NE(developer.find(option), std::string::npos) << option;
    }
    for (const char* option : { "--environment", "--screenshot", "--idle-report", "--launch-report", "--edition" }) {
        EXPECT_NE(player.find(option), std::string::npos) << option;
        EXPECT_NE(developer.find(option), std::string::npos) << option;
    }
}

} // namespace
} // namespace tessaly::test
