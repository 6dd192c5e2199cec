/*
 * Turns a program's arguments into one LaunchOptions value, or into a failure naming the first
 * thing it could not accept, and writes the usage text for both programs. parse() does not know
 * which of the two programs is running; developerOption() tells the caller that a developer option
 * was given. checkOutputs() is a separate question to ask of a parsed value, as it reads the file
 * system, which parse() does not. A new option needs its branch in parse(), its lines in usage()
 * and, when it is for developers, a test in developerOption().
 */
#include "app/LaunchOptions.h"

#include "foundation/BuildInfo.h"

#include <cstdlib>
#include <filesystem>

namespace tessaly {

// Matches the exact lower-case spelling: "ipad" gives Pad, while "iPad" gives nullopt, which
// parse() turns into a failure.
std::optional<ScreenKind> LaunchOptions::deviceNamed(const std::string& name)
{
    if (name == "ipad")
        return ScreenKind::Pad;
    if (name == "iphone")
        return ScreenKind::Phone;
    if (name == "iphone-retina")
        return ScreenKind::RetinaPhone;
    return std::nullopt;
}

std::string LaunchOptions::usage(bool developerTools)
{
    const std::string program = developerTools ? kDeveloperProgram : kPlayerProgram;
    // The synopsis's lines go on under the first option.
    const std::string indent = "\n" + std::string(std::string("usage: ").size() + program.size() + 1, ' ');
    // For tessaly the indent is 7 characters for "usage: ", 7 for the name and 1 for the space, 15
    // in all; for tessaly-dev it is 19. Taking it from the name keeps the columns lined up in both
    // programs.
    std::string text = "usage: " + program + " [--environment URL] [--device ipad|iphone|iphone-retina] [--headless]"
        + indent + "[--screenshot FILE] [--exit-after-ready] [--home DIR]";
    text += developerTools ? " [--script FILE] [--list-steps] [--scene-viewer]" + indent
            + "[--play-scene MID] [--idle-report SECONDS [--idle-at-rest]]"
                           : indent + "[--idle-report SECONDS]";
    text += " [--launch-report T]" + indent + "[--edition zh_cn|zh_tw] [--help]\n";
    text += "  --environment URL   the local server's environment property list\n"
            "  --device NAME       the device to lay the game out for (default ipad)\n"
            "  --headless          no window, even with a display\n"
            "  --screenshot FILE   write the screen as PNG once the garden is ready\n"
            "  --exit-after-ready  end once the garden is ready (after the screenshot)\n"
            "  --home DIR          the application home (default under $XDG_DATA_HOME)\n";
    if (developerTools)
        text += "  --script FILE       run a script of steps on a manual clock; exits 1 naming a failed line\n"
                "  --list-steps        print every step a script may use, one usage line each, and end\n"
                "  --scene-viewer      start the developer scene viewer instead of the game\n"
                "  --play-scene MID    start the scene of mission MID once the garden is ready (developer\n"
                "                      builds only)\n";
    text += "  --idle-report S     once the garden has settled and the popups the launch opened have\n"
            "                      come in, print the CPU time used per second over S seconds, then end\n";
    if (developerTools)
        text += "  --idle-at-rest      for the idle report: first close the popups shown by a tap on their\n"
                "                      close buttons, stop the quest banners by a tap on the top quest icon\n"
                "                      (closing what it opens), wait until the frames rest and nothing is\n"
                "                      composed for a second; fail when that does not come within 60 s\n";
    text += "  --launch-report T   T is the monotonic clock's reading (seconds) just before the launch;\n"
            "                      print the time from there to \"system_ready\" and the private\n"
            "                      anonymous memory once the garden has settled, then end\n"
            "  --edition NAME      zh_cn (simplified characters) or zh_tw (traditional), kept for later\n"
            "                      launches; the first launch takes it from the locale (zh_CN: zh_cn)\n"
            "  --help              this text\n";
    text += developerTools ? "exit status: 0 done; 1 a failed script step or start; 2 a bad command line; 3 no server\n"
                           : "exit status: 0 done; 1 a failed start; 2 a bad command line; 3 no server\n";
    text += "             (connection error); 4 the game's data did not load; 5 a service failure;\n"
            "             6 the game asked to be restarted; 7 the game is already open on this home\n";
    return text;
}

// The tests run in a fixed order, not in that of the command line: "--scene-viewer --script FILE"
// answers "--script".
std::string LaunchOptions::developerOption() const
{
    if (script)
        return "--script";
    if (listSteps)
        return "--list-steps";
    if (sceneViewer)
        return "--scene-viewer";
    if (playScene)
        return "--play-scene";
    if (idleAtRest)
        return "--idle-at-rest";
    return {};
}

Status LaunchOptions::checkOutputs() const
{
    if (!screenshot)
        return {};
    // A bare name such as "shot.png" has an empty parent path and passes, as it is relative to the
    // current folder.
    const std::filesystem::path folder = std::filesystem::path(*screenshot).parent_path();
    // With an error code is_directory() does not throw; a folder that cannot be examined answers
    // false and is reported like a missing one.
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return Status::failure("--screenshot " + *screenshot + ": the folder " + folder.string() + " does not exist");
    return {};
}

// Walks the words once from left to right and stops at the first failure, so no half-filled
// options come back. A repeated option overwrites the earlier value. Help only sets its flag and
// the words after it are still checked: "--help --foo" fails.
Result<LaunchOptions> LaunchOptions::parse(const std::vector<std::string>& arguments)
{
    using R = Result<LaunchOptions>;
    LaunchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // An option that wants a value matches its branch only if another word follows, so
        // "--home" as the last word falls through to "unknown option --home". The following word
        // is taken whatever it looks like: "--home --headless" sets home to "--headless" and
        // leaves headless false. Each such branch moves i past the value with ++i.
        const bool hasValue = i + 1 < arguments.size();
        if (arg == "--environment" && hasValue) {
            options.environmentURL = arguments[++i];
        } else if (arg == "--device" && hasValue) {
            options.deviceName = arguments[++i];
            auto kind = deviceNamed(options.deviceName);
            if (!kind)
                return R::failure("unknown device " + options.deviceName);
            options.device = *kind;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = arguments[++i];
        } else if (arg == "--exit-after-ready") {
            options.exitAfterReady = true;
        } else if (arg == "--home" && hasValue) {
            options.home = arguments[++i];
        } else if (arg == "--script" && hasValue) {
            options.script = arguments[++i];
        } else if (arg == "--list-steps") {
            options.listSteps = true;
        } else if (arg == "--scene-viewer") {
            options.sceneViewer = true;
        } else if (arg == "--play-scene" && hasValue) {
            // Starts a scene past its lock and energy: a developer's door, closed in release builds.
            if (!isDeveloperBuild())
                return R::failure("--play-scene is only in developer builds");
            options.playScene = arguments[++i];
        } else if (arg == "--idle-report" && hasValue) {
            const std::string& value = arguments[++i];
            char* end = nullptr;
            // strtod() leaves end at the first character it did not use, so "10s" fails on the
            // "s". The empty string needs its own test because end then already points at the
            // terminator. Writing !(seconds > 0) rather than seconds <= 0 also refuses "nan",
            // which is not greater than anything.
            const double seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(seconds > 0) || seconds > 3600)
                return R::failure("--idle-report wants seconds between 0 and 3600, not " + value);
            options.idleReportSeconds = seconds;
        } else if (arg == "--idle-at-rest") {
            options.idleAtRest = true;
        } else if (arg == "--launch-report" && hasValue) {
            const std::string& value = arguments[++i];
            char* end = nullptr;
            const double start = std::strtod(value.c_str(), &end);
            // Unlike the idle report's length, 0 is accepted here; a negative reading and "nan"
            // both fail the test.
            if (value.empty() || *end != '\0' || !(start >= 0))
                return R::failure("--launch-report wants the monotonic clock's seconds, not " + value);
            options.launchReportStart = start;
        } else if (arg == "--edition" && hasValue) {
            options.edition = arguments[++i];
            if (*options.edition != "zh_cn" && *options.edition != "zh_tw")
                return R::failure("unknown edition " + *options.edition + " (zh_cn or zh_tw)");
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            return R::failure("unknown option " + arg);
        }
    }
    // Tested after the loop so that the two options may come in either order.
    if (options.idleAtRest && !options.idleReportSeconds)
        return R::failure("--idle-at-rest goes with --idle-report");
    return options;
}

} // namespace tessaly
