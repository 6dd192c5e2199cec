#pragma once

#include "foundation/DeviceInfo.h"
#include "foundation/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The command line of the game's programs (`tessaly`, and `tessaly-dev` with the developer tools).
struct LaunchOptions {
    // The program a player runs, and the same game with the developer tools (the script player
    // and its steps, the stand-ins they drive, the scene viewer) that the tests and scripts drive.
    static constexpr const char* kPlayerProgram = "tessaly";
    static constexpr const char* kDeveloperProgram = "tessaly-dev";

    // The usage text of either program: the developer program's also lists its own options.
    static std::string usage(bool developerTools);

    std::string environmentURL;
    ScreenKind device = ScreenKind::Pad;
    std::string deviceName = "ipad";
    bool headless = false;
    std::optional<std::string> screenshot;
    bool exitAfterReady = false;
    std::optional<std::string> home;
    std::optional<std::string> script;
    // Print the script steps' usage lines instead of starting the game.
    bool listSteps = false;
    // The Info.plist switch "SceneTestApp": the scene viewer instead of the game.
    bool sceneViewer = false;
    std::optional<std::string> playScene;
    // Seconds of a still garden to measure the processor time of.
    std::optional<double> idleReportSeconds;
    // The idle report measures the garden with nothing animating at all.
    bool idleAtRest = false;
    // The monotonic clock's reading (seconds) just before the process was started, for the launch
    // report.
    std::optional<double> launchReportStart;
    // "zh_cn" or "zh_tw"; none keeps the installation's edition.
    std::optional<std::string> edition;
    bool help = false;

    // A failure names the argument that was not understood.
    static Result<LaunchOptions> parse(const std::vector<std::string>& arguments);
    // The first option given that only the developer program has (--script, --list-steps, --scene-viewer,
    // --play-scene, --idle-at-rest), or "" when none is.
    std::string developerOption() const;
    // What can be known wrong before the game loads: a picture that could not be written because
    // its folder does not exist.
    Status checkOutputs() const;
    // "ipad", "iphone" or "iphone-retina".
    static std::optional<ScreenKind> deviceNamed(const std::string& name);
};

} // namespace tessaly
