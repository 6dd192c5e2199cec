#include "app/LaunchOptions.h"

#include "foundation/BuildInfo.h"

#include <cstdlib>
#include <filesystem>

namespace tessaly {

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

Status LaunchOptions::checkOutputs() const
{
    if (!screenshot)
        return {};
    const std::filesystem::path folder = std::filesystem::path(*screenshot).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return Status::failure("--screenshot " + *screenshot + ": the folder " + folder.string() + " does not exist");
    return {};
}

Result<LaunchOptions> LaunchOptions::parse(const std::vector<std::string>& arguments)
{
    using R = Result<LaunchOptions>;
    LaunchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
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
    if (options.idleAtRest && !options.idleReportSeconds)
        return R::failure("--idle-at-rest goes with --idle-report");
    return options;
}

} // namespace tessaly
