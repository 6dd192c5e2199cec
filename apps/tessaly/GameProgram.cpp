// The game's program, shared by `tessaly` and `tessaly-dev`. With a display it opens a window; with
// --headless (or no display) it runs on the headless driver. Against the local server:
// --environment URL/environment.plist.

#include "GameProgram.h"

#include "app/GameRoot.h"
#include "app/GameViewController.h"
#include "app/LaunchOptions.h"
#include "app/ProgramEntry.h"
#include "app/startup/LaunchLocale.h"
#include "audio/MixerAudioBackend.h"
#include "foundation/ApplicationHome.h"
#include "foundation/Clock.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileLock.h"
#include "foundation/FileUtils.h"
#include "foundation/HeapSettings.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UrlSession.h"
#include "isoEngine/World.h"
#include "services/CrashReporter.h"
#include "social/InviteTileManager.h"
#include "store/PaymentTransactionObserver.h"
#include "store/ProductIDCollection.h"
#include "ui/Layer.h"
#include "window/Application.h"
#include "window/DesktopOpener.h"
#include "window/SdlDriver.h"
#include "window/WindowHost.h"

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

namespace {

// How often the wait for the garden's art asks whether it has all come in.
constexpr double kSettleCheckSeconds = 0.05;
// How long the launch report waits past the settled garden for the live tile's first record, and
// how long at least before it reads the memory (what the launch opened has finished opening).
constexpr double kLaunchTileWaitSeconds = 10;
constexpr double kLaunchMemoryHoldSeconds = 2;
// The idle report: how often it looks whether the garden has come to rest, how long it must have
// been quiet before the report starts, and how long it waits for that at most.
constexpr double kRestCheckSeconds = 0.1;
constexpr double kRestQuietSeconds = 1;
// At rest the quiet must also outlast what a garden does once it stops drawing: a second after its
// last frame it gives the frame's memory back, at its next rest frame (one a second).
constexpr double kAtRestQuietSeconds = GameViewController::kStillGardenSeconds + 2;
constexpr double kRestBoundSeconds = 60;

// One game per home: a second one would answer the first one's calls as replays and rewrite the
// files the first one keeps. The lock file sits in the home's root, beside its folders.
constexpr const char* kHomeLockName = "game.lock";
// What a second launch on an open home says before it ends, in the edition's words.
constexpr const char* kAlreadyOpenTitle[] = { "提示", "提示" };
constexpr const char* kAlreadyOpenText[]
    = { "游戏已经打开了，请回到已经打开的游戏。", "遊戲已經開啟了，請回到已經開啟的遊戲。" };

constexpr int kAlreadyOpenStatus = 7;

enum class HomeClaim { Claimed, AlreadyOpen, Failed };

// Takes the home for this game. When another game has it, says so in the edition's words (on the
// desktop too when there is one) and the launch ends without touching anything in the home.
HomeClaim claimHome(
    const std::filesystem::path& root, const std::optional<std::string>& edition, bool headless, FileLock& lock)
{
    std::error_code error;
    std::filesystem::create_directories(root, error);
    std::optional<pid_t> holder;
    auto taken = FileLock::acquire(root / kHomeLockName, &holder);
    if (taken) {
        lock = std::move(taken).value();
        // The home is this game's alone from here: a temporary file in it is a killed write's.
        removeInterruptedWritesUnder(root);
        return HomeClaim::Claimed;
    }
    if (!holder) {
        std::fprintf(stderr, "tessaly: %s\n", taken.error().c_str());
        return HomeClaim::Failed;
    }
    // The edition asked for, else the installation's own (its marker in the caches folder).
    const bool traditional = edition
        ? *edition == "zh_tw"
        : std::filesystem::exists(ApplicationHome(root).cachesFolder() / LaunchLocale::kMarkerTW, error);
    const int words = traditional ? 1 : 0;
    std::fprintf(stderr, "tessaly: %s (%s)\n", kAlreadyOpenText[words], taken.error().c_str());
    if (!headless)
        if (Status shown = SdlDriver::showNotice(kAlreadyOpenTitle[words], kAlreadyOpenText[words]); !shown)
            std::fprintf(stderr, "tessaly: %s\n", shown.error().c_str());
    return HomeClaim::AlreadyOpen;
}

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

// The garden's frame as the window composes it; its serial is the count of garden frames drawn.
PixelFrame frameOf(const PixelImage* image, std::uint64_t serial)
{
    if (!image)
        return {};
    return { image->rgba.data(), image->width, image->height, image->width * 4, false, serial };
}

// The monotonic clock as the launcher read it (not the game's clock, which a script may hold still).
double monotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A field of /proc/self/smaps_rollup ("Anonymous:", "Rss:") in MiB; -1 when it cannot be read.
double rollupMebibytes(const char* field)
{
    FILE* rollup = std::fopen("/proc/self/smaps_rollup", "re");
    if (!rollup)
        return -1;
    char line[256];
    double mebibytes = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, rollup))
        if (std::strncmp(line, field, length) == 0)
            mebibytes = std::strtod(line + length, nullptr) / 1024.0;
    std::fclose(rollup);
    return mebibytes;
}

// The process's processor time, all threads, user and system.
double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The process's processor time and the loops' counts at one instant.
struct IdleSample {
    double wall = 0;
    double cpu = 0;
    std::uint64_t drawn = 0;
    std::uint64_t composed = 0;
    std::uint64_t composedPixels = 0;
    std::uint64_t ticks = 0;
    std::uint64_t windowOnlyTicks = 0;
    // Times a thread went to sleep of its own accord: the main thread's (taken on it), all threads'.
    long mainSleeps = 0;
    long sleeps = 0;

    static IdleSample now(const GameViewController& controller, const WindowHost& host)
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        rusage mainThread {};
        getrusage(RUSAGE_THREAD, &mainThread);
        auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return { SystemClock::shared()->monotonic(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
            controller.framesDrawn(), host.framesComposed(), host.pixelsComposed(), controller.ticks(),
            controller.windowOnlyTicks(), mainThread.ru_nvcsw, usage.ru_nvcsw };
    }
};

} // namespace

int runGameProgram(int argc, char** argv, DeveloperTools* tools)
{
    // For the launch report: how long the program's loading (its libraries and their static
    // initialisers) took before its first line.
    const double mainEntered = monotonicSeconds();
    // Before anything large is allocated: freed heap stays for reuse instead of going back to the
    // system after every decoded reply or picture.
    HeapSettings::keepFreedHeapForReuse();
    const std::string usage = LaunchOptions::usage(tools != nullptr);
    auto parsed = LaunchOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::fprintf(stderr, "tessaly: %s\n%s", parsed.error().c_str(), usage.c_str());
        return 2;
    }
    const LaunchOptions& options = *parsed;
    if (options.help) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    // The program a player runs carries no script player, scene viewer or test finger.
    if (const std::string option = options.developerOption(); !option.empty() && !tools) {
        std::fprintf(stderr, "tessaly: %s is an option of the developer program, %s\n%s", option.c_str(),
            LaunchOptions::kDeveloperProgram, usage.c_str());
        return 2;
    }
    if (options.listSteps) {
        std::fputs(tools->stepUsage().c_str(), stdout);
        return 0;
    }
    if (options.environmentURL.empty()) {
        std::fprintf(
            stderr, "tessaly: --environment URL is needed (scripts/play starts a local server)\n%s", usage.c_str());
        return 2;
    }
    if (Status outputs = options.checkOutputs(); !outputs) {
        std::fprintf(stderr, "tessaly: %s\n", outputs.error().c_str());
        return 2;
    }
    const bool headless = options.headless || !hasDisplay();

    const std::filesystem::path homeRoot
        = options.home ? std::filesystem::path(*options.home) : ApplicationHome::defaultRoot();
    FileLock homeLock;
    if (const HomeClaim claim = claimHome(homeRoot, options.edition, headless, homeLock); claim != HomeClaim::Claimed)
        return claim == HomeClaim::AlreadyOpen ? kAlreadyOpenStatus : 1;
    // Before any thread loads a library: loaded later, the crash reporter's unwinder waits for the
    // loader's lock while the graphics driver loads, holding back the launch's main thread.
    CrashReporter::loadUnwinder();
    // The start's first job is a request: its library loads beside the window and the GL.
    UrlSession::loadLibraryInBackground();
    // The window only shows composed pictures; an accelerated window surface would make its own
    // GL context on the display, which clashes with the garden's EGL context.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);

    // A script runs on a manual clock: time moves only when a step moves it.
    if (options.script)
        tools->installManualClock();
    RunLoop& loop = RunLoop::main();
    std::unique_ptr<WindowDriver> driver;
    if (headless)
        driver = std::make_unique<HeadlessDriver>();
    else
        driver = std::make_unique<SdlDriver>();
    // A window on the desktop opens web addresses with the desktop's opener; headless runs only
    // record them.
    if (!headless)
        Application::shared().setURLOpener(&DesktopOpener::open);
    WindowHost host(std::move(driver), profileFor(options.device));
    if (Status opened = host.open("Tessaly"); !opened) {
        std::fprintf(stderr, "tessaly: cannot open the window: %s\n", opened.error().c_str());
        return 1;
    }
    // SIGTERM and SIGINT end the game as closing its window does.
    host.stopOnSignals(loop);

    GameRoot::Options rootOptions;
    rootOptions.environmentURL = options.environmentURL;
    rootOptions.device = options.device;
    rootOptions.sceneViewer = options.sceneViewer;
    if (tools)
        rootOptions.showSceneViewer
            = [tools](Window& window) -> std::shared_ptr<ViewController> { return tools->showSceneViewer(window); };
    if (options.edition)
        rootOptions.edition = *options.edition;
    if (options.home)
        rootOptions.home = *options.home;
    // Headless, nobody answers a fatal popup: it ends the process with its status at once. A
    // script has a finger of its own: it answers the popup, or pictures it first.
    rootOptions.autoDismissFatalPopups = headless && !options.script;
    // Headless, or without a sound device, nobody hears the game: no device is opened and no
    // thread mixes sound.
    rootOptions.audible = !headless && MixerAudioBackend::soundDeviceAvailable();
    GameRoot root(rootOptions);
    const double rootMade = monotonicSeconds();
    if (Status prepared = root.prepare(); !prepared) {
        std::fprintf(stderr, "tessaly: %s\n", prepared.error().c_str());
        return 1;
    }
    // The trace log goes to the home's caches folder.
    ProgramEntry::startTraceLog(GameRoot::kBundleIdentifier, ApplicationHome::current()->cachesFolder());
    auto controller = root.gameViewController();

    int status = 0;
    auto ready = NotificationCenter::defaultCenter().observe(
        PaymentTransactionObserver::kSystemReady, nullptr, [&](const Notification&) {
            if (!options.screenshot && !options.exitAfterReady)
                return;
            // The picture is taken once the art the garden asked for has come in and been drawn:
            // the first frame after the stream manager fell idle.
            auto settled = std::make_shared<bool>(false);
            loop.scheduleTimer(kSettleCheckSeconds, true, [&, settled](Timer& timer) {
                if (!*settled) {
                    *settled = root.isArtSettled();
                    return;
                }
                timer.invalidate();
                if (options.screenshot) {
                    // A picture shows this instant: the garden is drawn for it.
                    const PixelImage* garden = controller->drawGardenFrame();
                    PixelFrame frame = frameOf(garden, controller->framesDrawn());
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

    // The window polls and composes right after the game's frames, on their wakes.
    TimerRef beatJoin;
    auto joinBeats = NotificationCenter::defaultCenter().observe(
        PaymentTransactionObserver::kSystemReady, nullptr, [&](const Notification&) {
            beatJoin = loop.performAfterDelay(0, [&] {
                if (auto next = controller->nextFrameDate())
                    host.followBeat(*next);
            });
            // At rest the game's frames slow down and the window's beat with them; a running
            // animation the window shows keeps the full rate. (A script keeps every frame: its
            // steps move the game's clock themselves.)
            if (options.script)
                return;
            controller->setWindowAnimating([&] { return host.compositor().showsAnimation(); });
            controller->setWindowNextChange([&]() -> std::optional<double> {
                const double now = Layer::currentTime();
                const auto next = host.compositor().nextContentChangeAfter(now);
                return next ? std::optional<double>(*next - now) : std::nullopt;
            });
            controller->setPaceObserver([&](double next, double interval) { host.followBeat(next, interval); });
            host.setInputObserver([&] { controller->wake(); });
        });

    // The idle report: once the garden has settled, the processor time of a still garden.
    TimerRef idleWatch;
    TimerRef idleEnd;
    auto idleReport = NotificationCenter::defaultCenter().observe(
        PaymentTransactionObserver::kSystemReady, nullptr, [&](const Notification&) {
            if (!options.idleReportSeconds)
                return;
            const double seconds = *options.idleReportSeconds;
            idleWatch = loop.scheduleTimer(kRestCheckSeconds, true,
                [&, seconds, firstCheck = -1.0, quietSince = 0.0, lastPixels = std::uint64_t(0),
                    lastDrawn = std::uint64_t(0)](Timer& watch) mutable {
                    if (!controller->isGardenSettled())
                        return;
                    const double now = SystemClock::shared()->monotonic();
                    if (firstCheck < 0)
                        firstCheck = quietSince = now;
                    // At rest: a player's taps close what the launch opened and stop the quest
                    // banners, and the game's frames have slowed to their rest (nothing drawn,
                    // no view changed, nothing the window shows moving).
                    if (options.idleAtRest && (tools->tapTowardsRest(host.window()) || !controller->isResting()))
                        quietSince = now;
                    // The report starts once what the launch opened has finished coming in: a second
                    // without a pixel composed (at rest) or without half the screen composed in one
                    // look (a popup's entrance).
                    const std::uint64_t pixels = host.pixelsComposed();
                    const auto screen
                        = std::uint64_t(host.compositor().width()) * std::uint64_t(host.compositor().height());
                    // At rest a frame animation's next picture (a bar's shimmer) is still composed when
                    // due: only what is composed at the full rate is movement.
                    if (options.idleAtRest ? pixels != lastPixels && !controller->isResting()
                                           : pixels - lastPixels >= screen / 2)
                        quietSince = now;
                    lastPixels = pixels;
                    if (options.idleAtRest && controller->framesDrawn() != lastDrawn)
                        quietSince = now;
                    lastDrawn = controller->framesDrawn();
                    const bool quiet
                        = now - quietSince >= (options.idleAtRest ? kAtRestQuietSeconds : kRestQuietSeconds);
                    if (!quiet && now - firstCheck < kRestBoundSeconds)
                        return;
                    watch.invalidate();
                    if (options.idleAtRest && !quiet) {
                        // A figure of a garden still moving would pass for one at rest.
                        const std::string waiting = tools->waitingForTaps(host.window());
                        std::fprintf(stderr,
                            "tessaly: the garden did not come to rest within %.0f s of settling (%s; frames %s); "
                            "no idle report\n",
                            kRestBoundSeconds, waiting.empty() ? "nothing left to tap" : waiting.c_str(),
                            controller->isResting() ? "resting" : "at full rate");
                        status = 1;
                        loop.stop();
                        return;
                    }
                    const IdleSample start = IdleSample::now(*controller, host);
                    idleEnd = loop.performAfterDelay(seconds, [&, start] {
                        const IdleSample end = IdleSample::now(*controller, host);
                        const double wall = end.wall - start.wall;
                        std::printf("tessaly: idle %.5f CPU s per wall s over %.1f s (%llu garden frames drawn, %llu "
                                    "composed of %.2f Mpixels, %llu ticks, %llu of them for the window alone; "
                                    "wakes a second: %.1f on the main thread, %.1f on the others)\n",
                            wall > 0 ? (end.cpu - start.cpu) / wall : 0.0, wall,
                            static_cast<unsigned long long>(end.drawn - start.drawn),
                            static_cast<unsigned long long>(end.composed - start.composed),
                            double(end.composedPixels - start.composedPixels) / 1e6,
                            static_cast<unsigned long long>(end.ticks - start.ticks),
                            static_cast<unsigned long long>(end.windowOnlyTicks - start.windowOnlyTicks),
                            wall > 0 ? double(end.mainSleeps - start.mainSleeps) / wall : 0.0,
                            wall > 0 ? double((end.sleeps - start.sleeps) - (end.mainSleeps - start.mainSleeps)) / wall
                                     : 0.0);
                        std::fflush(stdout);
                        loop.stop();
                    });
                });
        });

    // The launch report: the time from the launcher's reading to "system_ready", then, once the
    // garden has settled and drawn again, the memory the process holds.
    TimerRef launchWatch;
    bool launchWatched = false;
    auto launchReport = NotificationCenter::defaultCenter().observe(
        PaymentTransactionObserver::kSystemReady, nullptr, [&](const Notification&) {
            if (!options.launchReportStart || launchWatched)
                return;
            launchWatched = true;
            const double ready = monotonicSeconds() - *options.launchReportStart;
            // Every thread's processor time to here: what the launch costs a machine busy with
            // other work, where the threads' overlap buys nothing.
            const double readyProcessor = processorSeconds();
            const std::uint64_t drawnAtReady = controller->framesDrawn();
            launchWatch = loop.scheduleTimer(kSettleCheckSeconds, true,
                [&, ready, drawnAtReady, readyProcessor, settled = -1.0](Timer& watch) mutable {
                    const double now = monotonicSeconds() - *options.launchReportStart;
                    if (settled < 0) {
                        if (!controller->isGardenSettled() || !root.isArtSettled()
                            || controller->framesDrawn() <= drawnAtReady)
                            return;
                        settled = now;
                    }
                    // The live tile draws its first record on the garden's first ticks; what the
                    // launch opened over the garden (the newspaper's curl) ends meanwhile.
                    auto tile = InviteTileManager::existingInstance();
                    const Value tileState = tile ? tile->state() : Value();
                    const bool tileRecord = tileState["record"].isKeyed() && !tileState["record"].entries().empty();
                    if (now < settled + kLaunchMemoryHoldSeconds
                        || (!tileRecord && now < settled + kLaunchTileWaitSeconds))
                        return;
                    watch.invalidate();
                    auto products = ProductIDCollection::readCache();
                    World* world = controller->collaborators().world;
                    std::printf(
                        "tessaly: launch %.6f s to system_ready; settled at %.6f s; anonymous %.3f MiB, "
                        "resident %.3f MiB; %zu products, live tile record %d, %zu buildings; main at "
                        "%.6f s, composition root at %.6f s; waited %.6f s for the GL context; processor %.6f s "
                        "to system_ready\n",
                        ready, settled, rollupMebibytes("Anonymous:"), rollupMebibytes("Rss:"),
                        products ? products->size() : std::size_t(0), tileRecord ? 1 : 0,
                        world ? world->buildingControllers().size() : std::size_t(0),
                        mainEntered - *options.launchReportStart, rootMade - *options.launchReportStart,
                        root.glContextWaitSeconds(), readyProcessor);
                    std::fflush(stdout);
                    loop.stop();
                });
        });

    // The developer console's scene start, once the garden is ready.
    auto playScene = NotificationCenter::defaultCenter().observe(
        PaymentTransactionObserver::kSystemReady, nullptr, [&](const Notification&) {
            if (!options.playScene)
                return;
            if (Status started = tools->playScene(*options.playScene); !started)
                std::fprintf(
                    stderr, "tessaly: --play-scene %s: %s\n", options.playScene->c_str(), started.error().c_str());
        });

    if (options.script) {
        const int scriptStatus = tools->runScript({ *options.script, host, root, options.environmentURL, headless });
        Application::shared().terminate();
        return scriptStatus != 0 ? scriptStatus : status;
    }

    root.launch(host.window());
    // Closing the window, SIGTERM and SIGINT all end here: the program terminates as the system
    // ends it, its user defaults saved.
    host.run(
        loop,
        [&]() -> const PixelFrame* {
            static PixelFrame frame;
            frame = controller->gardenFrame();
            return frame.readBox ? &frame : nullptr;
        },
        kGameFramesPerSecond);
    Application::shared().terminate();
    return status;
}

} // namespace tessaly
