/*
 * Runs the content server as a child process and learns its address from the first line it prints.
 * start forks with the child's standard output on a pipe, waits for that line and keeps it as the
 * base URL. stop, which the destructor also calls, ends the child and reaps it. m_pid is the
 * shared state: it is positive only while there is a child to stop.
 */
#include "LocalServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace tessaly::isoview {

namespace fs = std::filesystem;

namespace {

constexpr int kStartMs = 10000;
constexpr const char* kAddressPrefix = "http://127.0.0.1:";

// The first line the child writes, within the start time.
Result<std::string> readFirstLine(int fd)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    // Polls in slices of 100 ms, so the deadline is looked at again even when the child stays
    // silent.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        // End of file arrives when the child exits, for instance after a failed exec, so the wait
        // ends early. This relies on start having closed its own copy of the write end.
        if (got <= 0)
            break;
        if (c == '\n')
            return line;
        line.push_back(c);
    }
    return Result<std::string>::failure("the content server did not start");
}

} // namespace

LocalServer::~LocalServer()
{
    stop();
}

fs::path LocalServer::besideThisProgram()
{
    // An empty variable counts as not set.
    if (const char* given = std::getenv("TESSALY_DEVSERVER"); given && *given)
        return given;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path("tessaly-devserver") : self.parent_path() / "tessaly-devserver";
}

// The death signal set in the child follows the thread that forked, so call this from a thread
// that lives as long as the server is needed.
Status LocalServer::start(const fs::path& program, const fs::path& contentFolder)
{
    if (m_pid > 0)
        return Status::failure("the content server runs already");
    if (!fs::exists(program))
        return Status::failure(
            "no content server at " + program.string() + " (build tessaly-devserver or give --server)");
    std::vector<std::string> arguments
        = { program.string(), "--content", contentFolder.string(), "--port", "0", "--player", "demo", "--quiet" };
    // Built before the fork, since allocating is not allowed in the child. The pointers lead into
    // arguments, which must stay unchanged until exec.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int output[2];
    // Both ends close on exec, but the copy that dup2 puts on standard output does not inherit the
    // flag and stays open.
    if (::pipe2(output, O_CLOEXEC) != 0)
        return Status::failure("cannot make a pipe");
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec; the server goes when this program does.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; the changed
        // parent id reveals that.
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(output[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    if (pid < 0) {
        ::close(output[0]);
        return Status::failure("cannot start the content server");
    }
    // Stored before the wait, so that stop() can end a child whose first line is late or wrong.
    m_pid = pid;
    auto line = readFirstLine(output[0]);
    ::close(output[0]);
    // rfind with position 0 is a "starts with" test.
    if (!line || line->rfind(kAddressPrefix, 0) != 0) {
        stop();
        return Status::failure(line ? "unexpected first line from the content server: " + *line : line.error());
    }
    m_baseUrl = *line;
    while (!m_baseUrl.empty() && (m_baseUrl.back() == '/' || m_baseUrl.back() == '\r'))
        m_baseUrl.pop_back();
    return {};
}

// Does nothing without a child, so a second call or the destructor after it is harmless.
void LocalServer::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pid_t done = 0;
    // WNOHANG returns 0 while the child still runs; it gets five seconds to end by itself before
    // SIGKILL.
    while ((done = ::waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}

} // namespace tessaly::isoview
