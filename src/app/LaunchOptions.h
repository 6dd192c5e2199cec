#pragma once

#include "foundation/DeviceInfo.h"
#include "foundation/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The command line of the `tessaly` executable.
struct LaunchOptions {
    static constexpr const char* kUsage
        = "usage: tessaly [--environment URL] [--device ipad|iphone|iphone-retina] [--headless]\n"
          "               [--screenshot FILE] [--exit-after-ready] [--home DIR] [--script FILE] [--scene-viewer]\n"
          "               [--play-scene MID] [--idle-report SECONDS [--idle-at-rest]] [--launch-report T]\n"
          "               [--edition zh_cn|zh_tw] [--help]\n"
          "  --environment URL   the local server's environment property list\n"
          "  --device NAME       the device to lay the game out for (default ipad)\n"
          "  --headless          no window, even with a display\n"
          "  --screenshot FILE   write the screen as PNG once the garden is ready\n"
          "  --exit-after-ready  end once the garden is ready (after the screenshot)\n"
          "  --home DIR          the application home (default under $XDG_DATA_HOME)\n"
          "  --script FILE       run a script of steps on a manual clock; exits 1 naming a failed line\n"
          "  --scene-viewer      start the developer scene viewer instead of the game\n"
          "  --play-scene MID    start the scene of mission MID once the garden is ready (developer\n"
          "                      builds only)\n"
          "  --idle-report S     once the garden has settled and the popups the launch opened have\n"
          "                      come in, print the CPU time used per second over S seconds, then end\n"
          "  --idle-at-rest      for the idle report: first close the popups shown by a tap on their\n"
          "                      close buttons, stop the quest banners by a tap on the top quest icon\n"
          "                      (closing what it opens), wait until the frames rest and nothing is\n"
          "                      composed for a second; fail when that does not come within 60 s\n"
          "  --launch-report T   T is the monotonic clock's reading (seconds) just before the launch;\n"
          "                      print the time from there to \"system_ready\" and the private\n"
          "                      anonymous memory once the garden has settled, then end\n"
          "  --edition NAME      zh_cn (simplified characters) or zh_tw (traditional), kept for later\n"
          "                      launches; the first launch takes it from the locale (zh_CN: zh_cn)\n"
          "  --help              this text\n"
          "exit status: 0 done; 1 a failed script step or start; 2 a bad command line; 3 no server\n"
          "             (connection error); 4 the game's data did not load; 5 a service failure;\n"
          "             6 the game asked to be restarted\n";

    std::string environmentURL;
    ScreenKind device = ScreenKind::Pad;
    std::string deviceName = "ipad";
    bool headless = false;
    std::optional<std::string> screenshot;
    bool exitAfterReady = false;
    std::optional<std::string> home;
    std::optional<std::string> script;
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
    // What can be known wrong before the game loads: a picture that could not be written because
    // its folder does not exist.
    Status checkOutputs() const;
    // "ipad", "iphone" or "iphone-retina".
    static std::optional<ScreenKind> deviceNamed(const std::string& name);
};

} // namespace tessaly
