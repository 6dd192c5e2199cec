#include "support/TessalyProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <signal.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessaly::test {

namespace fs = std::filesystem;

namespace {

std::size_t threadCount(const fs::path& process)
{
    std::error_code error;
    std::size_t count = 0;
    for (fs::directory_iterator thread(process / "task", error), end; !error && thread != end; thread.increment(error))
        ++count;
    return count;
}

// A process's line of /proc/PID/stat, read after its name (which may hold spaces).
struct ProcessStat {
    fs::path folder;
    char state = 0;
    pid_t processGroup = 0;
    // User and system time, its ended threads and its reaped children included.
    double processorSeconds = 0;
};

std::optional<ProcessStat> readStat(const fs::path& folder)
{
    const std::string stat = readText(folder / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // After the name: the state, ppid and pgrp, then fields 6 to 13, then utime, stime, cutime and
    // cstime in clock ticks.
    std::istringstream fields(stat.substr(close + 1));
    ProcessStat read { folder };
    pid_t parent = 0;
    std::string skipped;
    fields >> read.state >> parent >> read.processGroup;
    for (int field = 6; field <= 13; ++field)
        fields >> skipped;
    unsigned long long user = 0, system = 0, childrenUser = 0, childrenSystem = 0;
    if (!(fields >> user >> system >> childrenUser >> childrenSystem))
        return std::nullopt;
    read.processorSeconds = double(user + system + childrenUser + childrenSystem) / double(sysconf(_SC_CLK_TCK));
    return read;
}

// Every process's stat; processes come and go during the walk, and one that vanished is left out.
std::vector<ProcessStat> processStats()
{
    std::vector<ProcessStat> stats;
    std::error_code error;
    for (fs::directory_iterator entry("/proc", fs::directory_options::skip_permission_denied, error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (auto stat = readStat(entry->path()))
            stats.push_back(std::move(*stat));
    }
    return stats;
}

// The processor time `pid` has spent so far, or every process of its group when `group`; 0 for
// what cannot be read.
double processorSeconds(pid_t pid, bool group)
{
    if (!group) {
        const auto stat = readStat(fs::path("/proc") / std::to_string(pid));
        return stat ? stat->processorSeconds : 0;
    }
    double total = 0;
    for (const ProcessStat& stat : processStats())
        if (stat.processGroup == pid)
            total += stat.processorSeconds;
    return total;
}

// Whether a process of the group still runs (a zombie waiting for its reaper does not count).
bool groupRuns(pid_t group)
{
    for (const ProcessStat& stat : processStats())
        // A killed program's first thread may be a zombie while its others are still ending, and
        // what they hold (the home's lock) goes only with the last of them.
        if (stat.processGroup == group && (stat.state != 'Z' || threadCount(stat.folder) > 1))
            return true;
    return false;
}

} // namespace

std::string ProcessRun::ending() const
{
    if (signal == 0)
        return "status " + std::to_string(status);
    const char* abbreviation = sigabbrev_np(signal);
    std::string text = "signal " + (abbreviation ? "SIG" + std::string(abbreviation) : std::to_string(signal)) + " ("
        + strsignal(signal) + ")";
    return timedOut ? text + " at the time bound" : text;
}

ProcessRun runProcess(
    const fs::path& folder, std::vector<std::string> args, double seconds, const ProcessOptions& options)
{
    const fs::path suppressions = folder / "lsan.supp";
    {
        std::ofstream file(suppressions);
        for (const auto& library : options.leakingLibraries)
            file << "leak:" << library << "\n";
    }
    // The test's own leak checker options (cmake/Tessaly.cmake) carry over; a later flag wins, so
    // this suppressions file replaces the test's.
    const char* inherited = std::getenv("LSAN_OPTIONS");
    std::string lsanOptions = "LSAN_OPTIONS=" + std::string(inherited ? inherited : "")
        + ":suppressions=" + suppressions.string() + ":print_suppressions=0";
    const fs::path out = folder / "out.txt";
    const fs::path err = folder / "err.txt";
    ProcessRun result;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        if (options.ownGroup)
            setpgid(0, 0);
        putenv(lsanOptions.data());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return result;
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const auto bound = std::chrono::duration<double>(seconds);
    int status = 0;
    std::optional<Clock::time_point> signalled;
    std::optional<double> processorAtSignal;
    struct rusage usage { };
    // The bound is on the child's work, not on the machine's load: the run itself is on the
    // child's own clock, and on a busy machine a working child gets only a share of a core. It is
    // killed once it has spent the bound in processor time and in real time, or once it spent none
    // at all for the bound's real time (stuck on a lock, or on a peer that never answers).
    double processor = 0;
    auto lastWork = started;
    auto nextLook = started;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (options.signalWhen && !signalled && options.signalWhen()) {
            processorAtSignal = processorSeconds(pid, false);
            kill(options.ownGroup ? -pid : pid, options.signal);
            signalled = Clock::now();
        }
        const auto wall = Clock::now();
        if (wall >= nextLook) {
            nextLook = wall + std::chrono::milliseconds(250);
            if (const double spent = processorSeconds(pid, options.ownGroup); spent > processor) {
                processor = spent;
                lastWork = wall;
            }
        }
        if ((wall - started > bound && processor > seconds) || wall - lastWork > bound) {
            kill(options.ownGroup ? -pid : pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The child's end is not its group's: the game under xvfb-run may still be going (its home's
    // lock held) when xvfb-run is gone. The next run may start only once the whole group has.
    if (options.ownGroup) {
        const auto groupDeadline = Clock::now() + std::chrono::seconds(30);
        while (groupRuns(pid) && Clock::now() < groupDeadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    if (signalled)
        result.secondsAfterSignal
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - *signalled).count();
    if (processorAtSignal)
        result.processorAfterSignal = std::max(0.0,
            double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6 - *processorAtSignal);
    result.out = readText(out);
    result.err = readText(err);
    return result;
}

std::optional<fs::path> xvfbRun()
{
    for (const char* folder : { "/usr/bin", "/usr/local/bin", "/bin" })
        if (fs::exists(fs::path(folder) / "xvfb-run"))
            return fs::path(folder) / "xvfb-run";
    return std::nullopt;
}

fs::path siblingProgram(const std::string& name)
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return (error ? fs::current_path() : self.parent_path()) / name;
}

ProcessRun runTessaly(
    const fs::path& folder, const std::vector<std::string>& arguments, double seconds, const ProcessOptions& options)
{
    std::vector<std::string> args { siblingProgram("tessaly-dev").string(), "--headless" };
    args.insert(args.end(), arguments.begin(), arguments.end());
    return runProcess(folder, std::move(args), seconds, options);
}

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<nlohmann::json> jsonLines(const std::string& out)
{
    std::vector<nlohmann::json> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() != '{')
            continue;
        nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_discarded())
            found.push_back(std::move(parsed));
    }
    return found;
}

} // namespace tessaly::test
