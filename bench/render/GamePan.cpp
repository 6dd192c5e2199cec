#include "GamePan.h"

#include "app/GameRoot.h"
#include "app/GameViewController.h"
#include "app/ProgramEntry.h"
#include "foundation/ApplicationHome.h"
#include "foundation/ConsoleLog.h"
#include "foundation/RunLoop.h"
#include "isoEngine/World.h"
#include "isoEngine/isoRenderer/View.h"
#include "shell/gestures/GardenGestures.h"
#include "support/GameSession.h"
#include "ui/Window.h"
#include "window/WindowHost.h"

#include "Alternating.h"
#include "LanternGarden.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace tessaly::bench {

namespace {

// The ground a player's garden grows to, and the two gardens on it.
constexpr int kGroundSide = 80;
constexpr int kSmallGarden = 8;
constexpr int kBigGarden = 4000;
// A finger's drag: this many pixels a frame, to and fro over twice the reach.
constexpr float kFingerStep = 6;
constexpr float kFingerReach = 240;
// A display-link frame of the game: every third refresh at 60 Hz.
constexpr double kFrameSeconds = 3.0 / 60.0;

// The garden a player pans, as measured from outside the game: the demo garden as the server
// sends it against 4,000 buildings on 70 x 70 cells, panned by six drags of a finger on the
// window, 40 moves each, with a frame after each move. The drags' lengths are a finger's, not
// whole multiples of their steps: most frames move the picture by a fraction of a pixel.
constexpr int kPlayerGroundSide = 70;
constexpr int kPlayerDragSteps = 40;
struct Drag {
    double dx, dy;
};
constexpr Drag kPlayerDrags[] = { { 300, 0 }, { -300, 0 }, { 0, 220 }, { 0, -220 }, { 260, 140 }, { -260, -140 } };
constexpr int kPlayerDragCount = int(sizeof kPlayerDrags / sizeof kPlayerDrags[0]);

// The main thread's processor time, and the whole process's: the GL driver rasterises on threads
// of its own, and what it does there a frame is the player's as much as what the main thread does.
// The minor page faults count the fresh memory a frame touches (the driver's copies among it).
struct Clocks {
    double wall = 0;
    double cpu = 0;
    double processCpu = 0;
    double minorFaults = 0;
    static Clocks now()
    {
        timespec process {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return { std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
            threadCpuSeconds(), double(process.tv_sec) + double(process.tv_nsec) / 1e9, double(usage.ru_minflt) };
    }
    Clocks operator-(const Clocks& other) const
    {
        return { wall - other.wall, cpu - other.cpu, processCpu - other.processCpu, minorFaults - other.minorFaults };
    }
};

void reply(std::FILE* out, const char* kind, Clocks clocks)
{
    std::fprintf(out, "%s %.9f %.9f\n", kind, clocks.wall, clocks.cpu);
    std::fflush(out);
}

int failed(std::FILE* out, const std::string& what)
{
    std::string line = what;
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    std::fprintf(out, "error %s\n", line.c_str());
    std::fflush(out);
    return 1;
}

} // namespace

int runGamePanChild(int argc, char** argv)
{
    if (argc < 7)
        return 2;
    const int buildings = std::atoi(argv[2]);
    // 0: the demo garden as the server sends it.
    const int side = std::atoi(argv[3]);
    const bool fingerDrags = std::string(argv[4]) == "drags";
    std::FILE* in = fdopen(std::atoi(argv[5]), "r");
    std::FILE* out = fdopen(std::atoi(argv[6]), "w");
    if (!in || !out)
        return 2;

    // The start's last phase begins with its line on the console and ends at "system_ready".
    std::mutex lock;
    Clocks gardenPhaseStart;
    bool gardenPhaseSeen = false;
    ConsoleLog::setCaptureHook([&](LogLevel, const std::string& text) {
        if (text.find(": the garden") == std::string::npos)
            return;
        std::lock_guard<std::mutex> held(lock);
        gardenPhaseStart = Clocks::now();
        gardenPhaseSeen = true;
    });

    test::GameSessionOptions options;
    options.closeStartPopups = false;
    test::GameSession session(options);
    if (Status booted = session.boot(); !booted)
        return failed(out, booted.error());
    // The trace log as the shipped program keeps it: every building placed writes its lines.
    ProgramEntry::startTraceLog(GameRoot::kBundleIdentifier, ApplicationHome::current()->cachesFolder());
    if (side > 0)
        if (Status written = session.server().writeReply("bootstrap.load", lanternGardenBootstrap(side, buildings));
            !written)
            return failed(out, written.error());
    if (auto ready = session.runToReady(); !ready)
        return failed(out, ready.error());
    const Clocks ready = Clocks::now();
    Clocks phase;
    {
        std::lock_guard<std::mutex> held(lock);
        if (!gardenPhaseSeen)
            return failed(out, "the start never reached its garden phase");
        phase = ready - gardenPhaseStart;
    }
    for (const char* line : { "close-start-popups", "advance 2" })
        if (Status done = session.step(line); !done)
            return failed(out, std::string(line) + ": " + done.error());
    World* world = GameViewController::sharedInstance()->collaborators().world;
    GardenGestures* gestures = GameViewController::sharedInstance()->gardenGestures();
    if (!world || !gestures || !world->getMainView())
        return failed(out, "no garden to pan");
    if (world->buildingControllers().size() < std::size_t(buildings))
        return failed(out,
            "the garden holds " + std::to_string(world->buildingControllers().size()) + " buildings, not "
                + std::to_string(buildings));
    reply(out, "phase", phase);

    // The frame as the main thread takes it (the drag's move and the game's frame), and the frame
    // to its picture in the window: the compose reads the garden back, so the rasteriser threads
    // have finished it by then.
    const auto frameDone = [&](const Clocks& before) {
        const Clocks took = Clocks::now() - before;
        const PixelFrame garden = GameViewController::sharedInstance()->gardenFrame();
        session.host().composeFrameIfChanged(garden.readBox ? &garden : nullptr);
        const Clocks presented = Clocks::now() - before;
        const iso::View& view = *world->getMainView();
        std::fprintf(out, "frame %.9f %.9f %.9f %.9f %.0f %zu %zu %zu\n", took.wall, took.cpu, presented.wall,
            presented.processCpu, presented.minorFaults, view.drawOrder().size(), view.lastRedrawnPixels(),
            view.lastDrawCalls());
        std::fflush(out);
    };
    char order[16];
    if (fingerDrags) {
        // A finger on the window, through its hit test and the garden's gestures: down in the
        // middle, 40 moves, up, and the next drag from where it ended, round the six in turn.
        Window& window = session.host().window();
        Point at = window.bounds().center();
        int drag = 0;
        int moved = 0;
        constexpr int kFinger = 7;
        while (std::fgets(order, sizeof order, in) && order[0] == 'f') {
            if (moved == 0)
                window.touchDown(kFinger, at);
            const Drag& d = kPlayerDrags[drag];
            ++moved;
            const Point to { at.x + d.dx / kPlayerDragSteps, at.y + d.dy / kPlayerDragSteps };
            const Clocks before = Clocks::now();
            window.touchMove(kFinger, to);
            session.loop().advance(kFrameSeconds);
            frameDone(before);
            at = to;
            if (moved == kPlayerDragSteps) {
                window.touchUp(kFinger, at);
                moved = 0;
                drag = (drag + 1) % kPlayerDragCount;
            }
        }
        if (moved > 0)
            window.touchUp(kFinger, at);
    } else {
        // The finger goes down in the middle of the garden's view and drags to and fro.
        const Rectangle& viewport = world->getMainView()->viewport();
        const Point centre { double(viewport.w / 2), double(viewport.h / 2) };
        gestures->panGesture(GestureRecognizer::State::Began, centre);
        float finger = 0;
        float step = kFingerStep;
        while (std::fgets(order, sizeof order, in) && order[0] == 'f') {
            if (std::abs(finger + step) > kFingerReach)
                step = -step;
            finger += step;
            const Clocks before = Clocks::now();
            // The drag's move, then the run loop's frame as the display link asks for it.
            gestures->panGesture(GestureRecognizer::State::Changed, Point { centre.x + double(finger), centre.y });
            session.loop().advance(kFrameSeconds);
            frameDone(before);
        }
        gestures->panGesture(GestureRecognizer::State::Ended, Point { centre.x + double(finger), centre.y });
    }
    std::fclose(out);
    std::fclose(in);
    return 0;
}

namespace {

// One copy of this program running a garden, spoken to through two pipes.
class Copy {
public:
    Copy(const char* self, int buildings, int side, const char* moves)
    {
        int orders[2];
        int figures[2];
        if (pipe(orders) != 0 || pipe(figures) != 0) {
            m_error = "no pipe";
            return;
        }
        const std::string count = std::to_string(buildings);
        const std::string sideText = std::to_string(side);
        const std::string readFd = std::to_string(orders[0]);
        const std::string writeFd = std::to_string(figures[1]);
        std::vector<char*> args { const_cast<char*>(self), const_cast<char*>(kGamePanChildFlag),
            const_cast<char*>(count.c_str()), const_cast<char*>(sideText.c_str()), const_cast<char*>(moves),
            const_cast<char*>(readFd.c_str()), const_cast<char*>(writeFd.c_str()), nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, orders[1]);
        posix_spawn_file_actions_addclose(&actions, figures[0]);
        const int spawned = posix_spawn(&m_pid, self, &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(orders[0]);
        close(figures[1]);
        m_orders = fdopen(orders[1], "w");
        m_figures = fdopen(figures[0], "r");
        if (spawned != 0)
            m_error = std::string("cannot start a copy: ") + std::strerror(spawned);
    }

    ~Copy()
    {
        if (m_orders)
            std::fclose(m_orders);
        if (m_figures)
            std::fclose(m_figures);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }

    // The next line of figures, of the kind expected.
    bool read(const char* kind, Timing& timing)
    {
        if (!m_error.empty())
            return false;
        char line[512];
        if (!std::fgets(line, sizeof line, m_figures)) {
            m_error = "the copy ended";
            return false;
        }
        const std::size_t kindLength = std::strlen(kind);
        if (std::strncmp(line, kind, kindLength) != 0 || line[kindLength] != ' ') {
            m_error = line;
            while (!m_error.empty() && m_error.back() == '\n')
                m_error.pop_back();
            return false;
        }
        if (std::strcmp(kind, "frame") != 0)
            return std::sscanf(line + kindLength, "%lf %lf", &timing.wall, &timing.cpu) == 2;
        return std::sscanf(line + kindLength, "%lf %lf %lf %lf %lf %zu %zu %zu", &timing.wall, &timing.cpu,
                   &m_presented.wall, &m_presented.cpu, &m_faults, &m_drawn, &m_redrawn, &m_draws)
            == 8;
    }

    bool frame(Timing& timing)
    {
        if (!m_error.empty())
            return false;
        std::fputs("f\n", m_orders);
        std::fflush(m_orders);
        return read("frame", timing);
    }

    // The last frame to its picture in the window: wall, and every thread's processor time.
    const Timing& presented() const { return m_presented; }
    // The minor page faults of the last frame to its picture, every thread's.
    double faults() const { return m_faults; }

    const std::string& error() const { return m_error; }
    // What the copy's garden view did in its last frame: quads in its draw order, pixels drawn
    // (the whole view, or the strips a moved picture uncovered), draws.
    std::size_t drawn() const { return m_drawn; }
    std::size_t redrawn() const { return m_redrawn; }
    std::size_t draws() const { return m_draws; }

private:
    Timing m_presented;
    double m_faults = 0;
    std::size_t m_drawn = 0;
    std::size_t m_redrawn = 0;
    std::size_t m_draws = 0;
    pid_t m_pid = -1;
    std::FILE* m_orders = nullptr;
    std::FILE* m_figures = nullptr;
    std::string m_error;
};

// The frames of one copy: the main thread's frame, and the frame to its picture.
struct FrameSamples {
    std::vector<double> wall, cpu, presentedWall, processCpu, faults;
    void add(const Timing& frame, const Copy& copy)
    {
        wall.push_back(frame.wall);
        cpu.push_back(frame.cpu);
        presentedWall.push_back(copy.presented().wall);
        processCpu.push_back(copy.presented().cpu);
        faults.push_back(copy.faults());
    }
};

double meanOf(const std::vector<double>& values)
{
    double sum = 0;
    for (const double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

// The medians of both copies' frames, side by side with their ratios.
void printFrames(const FrameSamples& big, const FrameSamples& small, const char* names)
{
    const auto line = [&](const std::string& what, const std::vector<double>& b, const std::vector<double>& s,
                          double scale, const char* unit) {
        const double mb = medianOf(b), ms = medianOf(s);
        std::printf("  %-44s %8.2f %s %8.2f %s   ratio %.2f\n", (what + ", " + names + ":").c_str(), mb * scale, unit,
            ms * scale, unit, ms > 0 ? mb / ms : 0);
    };
    line("wall, main thread's frame", big.wall, small.wall, 1e3, "ms");
    line("main cpu", big.cpu, small.cpu, 1e3, "ms");
    line("wall to the picture", big.presentedWall, small.presentedWall, 1e3, "ms");
    line("process cpu to the picture (every thread)", big.processCpu, small.processCpu, 1e3, "ms");
    std::printf("  %-44s %8.1f    %8.1f      (medians; means %.1f / %.1f)\n",
        (std::string("minor page faults a frame, ") + names + ":").c_str(), medianOf(big.faults),
        medianOf(small.faults), meanOf(big.faults), meanOf(small.faults));
    // What the pan costs a player is the whole of it: a frame in ten or twenty is drawn whole (the
    // pan left the cull margin) and costs many moved ones, which a median does not see.
    const auto whole = [&](const std::string& what, const std::vector<double>& b, const std::vector<double>& s,
                           double scale, const char* unit) {
        const double mb = meanOf(b), ms = meanOf(s);
        std::printf("  %-44s %8.2f %s %8.2f %s   ratio %.2f\n", (what + ", " + names + ":").c_str(), mb * scale, unit,
            ms * scale, unit, ms > 0 ? mb / ms : 0);
    };
    std::printf("  over the whole pan, per frame (its total over its frames):\n");
    whole("wall to the picture", big.presentedWall, small.presentedWall, 1e3, "ms");
    whole("process cpu to the picture (every thread)", big.processCpu, small.processCpu, 1e3, "ms");
    whole("main cpu", big.cpu, small.cpu, 1e3, "ms");
    std::printf("  %-44s %8.1f    %8.1f\n", (std::string("minor page faults, ") + names + ":").c_str(),
        meanOf(big.faults), meanOf(small.faults));
}

} // namespace

bool printGamePan(int rounds)
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';

    // The start, a copy at a time so neither slows the other's, big and small in turns.
    std::vector<double> bigPhaseWall, bigPhaseCpu, smallPhaseWall, smallPhaseCpu;
    for (int i = 0, n = bench::rounds(3); i < n; ++i)
        for (const int buildings : { kBigGarden, kSmallGarden }) {
            Copy copy(path, buildings, kGroundSide, "steps");
            Timing phase;
            if (!copy.read("phase", phase)) {
                std::fprintf(stderr, "the game's garden of %d did not start: %s\n", buildings, copy.error().c_str());
                return false;
            }
            (buildings == kBigGarden ? bigPhaseWall : smallPhaseWall).push_back(phase.wall);
            (buildings == kBigGarden ? bigPhaseCpu : smallPhaseCpu).push_back(phase.cpu);
        }
    const double bpw = medianOf(bigPhaseWall), spw = medianOf(smallPhaseWall), bpc = medianOf(bigPhaseCpu),
                 spc = medianOf(smallPhaseCpu);
    std::printf("\nthe game's start, its last phase (\"the garden\") to \"system_ready\", %d against %d buildings, "
                "medians of %zu starts of each taken in turns (goal <= 2):\n",
        kBigGarden, kSmallGarden, bigPhaseWall.size());
    std::printf("  %-30s %7.1f ms %7.1f ms   ratio %.2f\n", "wall, big / small:", bpw * 1e3, spw * 1e3,
        spw > 0 ? bpw / spw : 0);
    std::printf("  %-30s %7.1f ms %7.1f ms   ratio %.2f\n", "main cpu, big / small:", bpc * 1e3, spc * 1e3,
        spc > 0 ? bpc / spc : 0);

    Copy big(path, kBigGarden, kGroundSide, "steps");
    Timing started;
    if (!big.read("phase", started)) {
        std::fprintf(stderr, "the game's big garden did not start: %s\n", big.error().c_str());
        return false;
    }
    Copy small(path, kSmallGarden, kGroundSide, "steps");
    if (!small.read("phase", started)) {
        std::fprintf(stderr, "the game's small garden did not start: %s\n", small.error().c_str());
        return false;
    }

    // A few frames first: the drag's first moves load what the pan uncovers.
    FrameSamples bigFrames, smallFrames;
    const int warm = smoke() ? 1 : 10;
    for (int i = 0, n = bench::rounds(rounds) + warm; i < n; ++i) {
        Timing b, s;
        if (!big.frame(b) || !small.frame(s)) {
            std::fprintf(stderr, "a panning frame failed: %s%s\n", big.error().c_str(), small.error().c_str());
            return false;
        }
        if (i < warm)
            continue;
        bigFrames.add(b, big);
        smallFrames.add(s, small);
    }
    std::printf("\nthe game's frame panning its garden (%d x %d cells) by a finger's drag of %.0f pixels a frame, "
                "%d against %d buildings, medians of %zu alternating frames (goal <= 1.3):\n",
        kGroundSide, kGroundSide, double(kFingerStep), kBigGarden, kSmallGarden, bigFrames.wall.size());
    printFrames(bigFrames, smallFrames, "big / small");
    std::printf("  the last frame: %zu / %zu quads in the draw order, %zu / %zu pixels drawn, %zu / %zu draws\n",
        big.drawn(), small.drawn(), big.redrawn(), small.redrawn(), big.draws(), small.draws());
    return printPlayerPan();
}

bool printPlayerPan()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    Copy big(path, kBigGarden, kPlayerGroundSide, "drags");
    Timing started;
    if (!big.read("phase", started)) {
        std::fprintf(stderr, "the game's garden of %d on %d x %d did not start: %s\n", kBigGarden, kPlayerGroundSide,
            kPlayerGroundSide, big.error().c_str());
        return false;
    }
    Copy demo(path, 0, 0, "drags");
    if (!demo.read("phase", started)) {
        std::fprintf(stderr, "the game's demo garden did not start: %s\n", demo.error().c_str());
        return false;
    }
    // The first drag loads what the pans uncover; the six after it are measured.
    const int warm = smoke() ? 1 : kPlayerDragSteps;
    const int measured = smoke() ? 2 : kPlayerDragCount * kPlayerDragSteps;
    FrameSamples bigFrames, demoFrames;
    for (int i = 0; i < warm + measured; ++i) {
        Timing b, d;
        if (!big.frame(b) || !demo.frame(d)) {
            std::fprintf(stderr, "a dragged frame failed: %s%s\n", big.error().c_str(), demo.error().c_str());
            return false;
        }
        if (i < warm)
            continue;
        bigFrames.add(b, big);
        demoFrames.add(d, demo);
    }
    std::printf("\nthe game's frame under a player's drags (%d drags of %d moves on the window), %d buildings on "
                "%d x %d cells against the demo garden, medians of %zu alternating frames (goal <= 1.3, the "
                "process's processor and the wall to the picture included):\n",
        kPlayerDragCount, kPlayerDragSteps, kBigGarden, kPlayerGroundSide, kPlayerGroundSide, bigFrames.wall.size());
    printFrames(bigFrames, demoFrames, "big / demo");
    std::printf("  the last frame: %zu / %zu quads in the draw order, %zu / %zu pixels drawn, %zu / %zu draws\n",
        big.drawn(), demo.drawn(), big.redrawn(), demo.redrawn(), big.draws(), demo.draws());
    return true;
}

} // namespace tessaly::bench
