// tessaly: the game. With a display it opens a window; with --headless (or no display) it runs on
// the headless driver. Against the local server: --environment URL/environment.plist.

#include "app/GameRoot.h"
#include "app/GameViewController.h"
#include "app/LaunchOptions.h"
#include "app/ProgramEntry.h"
#include "app/script/steps/GameScriptSteps.h"
#include "app/script/steps/HogSceneSteps.h"
#include "foundation/ApplicationHome.h"
#include "foundation/Clock.h"
#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "window/SdlDriver.h"
#include "window/WindowHost.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tessaly;

namespace {

constexpr double kFramesPerSecond = 20;
// Art that was asked for while the garden was built arrives within this time.
constexpr double kSettleSeconds = 1.5;

bool hasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

DeviceProfile profileFor(ScreenKind kind)
{
    switch (kind) {
    case ScreenKind::Phone: return DeviceProfile::phone();
    case ScreenKind::RetinaPhone: return DeviceProfile::phoneRetina();
    case ScreenKind::Pad: break;
    }
    return DeviceProfile::pad();
}

PixelFrame frameOf(const PixelImage* image)
{
    if (!image)
        return {};
    return { image->rgba.data(), image->width, image->height, image->width * 4, false };
}

} // namespace

int main(int argc, char** argv)
{
    auto parsed = LaunchOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::fprintf(stderr, "tessaly: %s\n%s", parsed.error().c_str(), LaunchOptions::kUsage);
        return 2;
    }
    const LaunchOptions& options = *parsed;
    if (options.help) {
        std::fputs(LaunchOptions::kUsage, stdout);
        return 0;
    }
    if (options.environmentURL.empty()) {
        std::fprintf(stderr, "tessaly: --environment URL is needed (scripts/play starts a local server)\n%s",
            LaunchOptions::kUsage);
        return 2;
    }
    const bool headless = options.headless || !hasDisplay();
    // Headless runs play no sound: keep the audio layer off the sound card.
    if (headless)
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The window only shows composed pictures; an accelerated window surface would make its own
    // GL context on the display, which clashes with the garden's EGL context.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);

    // A script runs on a manual clock: time moves only when a step moves it.
    if (options.script)
        GameScriptSteps::installManualClock();
    RunLoop& loop = RunLoop::main();
    std::unique_ptr<WindowDriver> driver;
    if (headless)
        driver = std::make_unique<HeadlessDriver>();
    else
        driver = std::make_unique<SdlDriver>();
    WindowHost host(std::move(driver), profileFor(options.device));
    if (Status opened = host.open("Tessaly"); !opened) {
        std::fprintf(stderr, "tessaly: cannot open the window: %s\n", opened.error().c_str());
        return 1;
    }

    GameRoot::Options rootOptions;
    rootOptions.environmentURL = options.environmentURL;
    rootOptions.device = options.device;
    rootOptions.sceneViewer = options.sceneViewer;
    if (options.edition)
        rootOptions.edition = *options.edition;
    if (options.home)
        rootOptions.home = *options.home;
    // Headless, nobody answers a fatal popup: it ends the process with its status at once.
    rootOptions.autoDismissFatalPopups = headless;
    GameRoot root(rootOptions);
    if (Status prepared = root.prepare(); !prepared) {
        std::fprintf(stderr, "tessaly: %s\n", prepared.error().c_str());
        return 1;
    }
    // The trace log goes to the home's caches folder.
    ProgramEntry::startTraceLog(GameRoot::kBundleIdentifier, ApplicationHome::current()->cachesFolder());
    auto controller = root.gameViewController();

    int status = 0;
    auto ready = NotificationCenter::defaultCenter().observe(
        GameViewController::kSystemReady, nullptr, [&](const Notification&) {
            if (!options.screenshot && !options.exitAfterReady)
                return;
            loop.performAfterDelay(kSettleSeconds, [&] {
                if (options.screenshot) {
                    PixelFrame frame = frameOf(controller->gardenFrame());
                    host.composeFrame(frame.pixels ? &frame : nullptr);
                    if (Status written = host.writePng(*options.screenshot); !written) {
                        std::fprintf(stderr, "tessaly: %s: %s\n", options.screenshot->c_str(), written.error().c_str());
                        status = 1;
                    } else {
                        std::printf("tessaly: wrote %s\n", options.screenshot->c_str());
                        std::fflush(stdout);
                    }
                }
                if (options.exitAfterReady)
                    loop.stop();
            });
        });

    // The developer console's scene start, once the garden is ready.
    auto playScene = NotificationCenter::defaultCenter().observe(
        GameViewController::kSystemReady, nullptr, [&](const Notification&) {
            if (!options.playScene)
                return;
            if (Status started = HogSceneSteps::playScene(*options.playScene); !started)
                std::fprintf(
                    stderr, "tessaly: --play-scene %s: %s\n", options.playScene->c_str(), started.error().c_str());
        });

    if (options.script) {
        GameScriptSteps::Parts parts;
        parts.host = &host;
        parts.environmentName = GameRoot::kLocalEnvironment;
        parts.environmentUrl = options.environmentURL;
        parts.popups = root.popups();
        parts.start = [&] {
            root.launch(host.window());
            return Status();
        };
        std::function<bool()> showFrames;
        if (!headless) {
            // The window shows what the script does, at most kFramesPerSecond of real time; closing
            // it stops the script.
            showFrames = [&, last = 0.0]() mutable {
                const double now = SystemClock::shared()->monotonic();
                if (now - last < 1 / kFramesPerSecond)
                    return !host.quitRequested();
                last = now;
                if (!host.pumpEvents())
                    return false;
                PixelFrame frame = frameOf(controller->gardenFrame());
                host.composeFrame(frame.pixels ? &frame : nullptr);
                return true;
            };
        }
        const int scriptStatus = GameScriptSteps::runFile(*options.script, std::move(parts), std::move(showFrames));
        return scriptStatus != 0 ? scriptStatus : status;
    }

    root.launch(host.window());
    host.run(
        loop,
        [&]() -> const PixelFrame* {
            static PixelFrame frame;
            frame = frameOf(controller->gardenFrame());
            return frame.pixels ? &frame : nullptr;
        },
        kFramesPerSecond);
    return status;
}
