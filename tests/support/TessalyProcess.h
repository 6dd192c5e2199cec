#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::test {

struct ProcessRun {
    int status = -1; // the exit status; -1 when it did not exit (a signal ended it)
    int signal = 0; // the signal that ended it, 0 when it exited
    bool timedOut = false; // killed at its bound (runProcess)
    std::string out;
    std::string err;
    // From the signal of ProcessOptions::signalWhen to the child's end; -1 when none was sent.
    double secondsAfterSignal = -1;
    // The processor time every thread of the child spent from that signal to its end (user and
    // system): the work its stop did, which unlike the real time does not grow with the machine's
    // load. -1 when no signal was sent.
    double processorAfterSignal = -1;

    // How it ended, for a failure message: "status 3", "signal SIGSEGV (Segmentation fault)",
    // "signal SIGKILL (Killed) at the time bound".
    std::string ending() const;
};

struct ProcessOptions {
    // Libraries whose process-long caches the leak checker does not count as the program's leaks.
    std::vector<std::string> leakingLibraries { "libfontconfig.so" };
    // The child leads a process group of its own, so a time-out (and the signal below) ends what
    // it started as well: the game under xvfb-run, not only xvfb-run.
    bool ownGroup = false;
    // When set, asked every 20 ms while the child runs; once it holds, `signal` is sent (once).
    std::function<bool()> signalWhen;
    int signal = 15; // SIGTERM
};

// `arguments` (the program first) as a child process working in `folder`, its output kept in
// "out.txt" and "err.txt" there. Only a hung child meets its bound, whatever the machine's load:
// it is killed once it has used `seconds` of processor time (every thread) and as many seconds
// have passed, or once it used none at all for `seconds` (stuck).
// A program built beside the running test program (bin/NAME of the same build tree); the test
// programs find the game, the local server and the tools there rather than through a path compiled
// in, so one test object serves every build tree it is linked into.
std::filesystem::path siblingProgram(const std::string& name);
// Where xvfb-run is installed (a window's test runs the game on a virtual display), if it is.
std::optional<std::filesystem::path> xvfbRun();

ProcessRun runProcess(const std::filesystem::path& folder, std::vector<std::string> arguments, double seconds,
    const ProcessOptions& options = {});

// `tessaly-dev --headless ARGUMENTS` (the game with the developer tools, beside the running test's)
// as a child process working in `folder`, its output kept in files there, bounded as runProcess
// bounds it. Under the leak checker, fontconfig's process-long caches are not counted as the
// game's leaks.
ProcessRun runTessaly(const std::filesystem::path& folder, const std::vector<std::string>& arguments, double seconds,
    const ProcessOptions& options = {});

// A file's whole text ("" when it cannot be read): a run's output files and the like.
std::string readText(const std::filesystem::path& path);

// The JSON lines among a run's output (its "state", "ledger" and point lines), in order.
std::vector<nlohmann::json> jsonLines(const std::string& out);

} // namespace tessaly::test
