/*
 * Runs the development server as a child process and talks to it over HTTP on the loopback
 * address. start() prepares a temporary folder, forks and execs the program, reads the address it
 * prints and pings it until it answers. The port learned on the way is what control() and the URLs
 * use. The calls for faults, held requests, the log and state turn control() answers into results.
 * Folder and port outlive a process, so restart() can carry on with them, while the process id
 * tells whether one is running. The fixture at the end ties one server to each test.
 */
#include "support/DevServerFixture.h"

#include "foundation/FileUtils.h"
#include "foundation/RunLoop.h"
#include "support/TessalyProcess.h"

#include <httplib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tessaly::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHost = "127.0.0.1";
// start() grants this span twice, once for the printed address and again for the first ping, so a
// slow start may take about twice as long before it fails.
constexpr double kStartSeconds = 20;
constexpr double kStopSeconds = 10;

// Reads the child's first line (its address) within the time limit.
Result<std::string> readFirstLine(int fd, double seconds)
{
    std::string line;
    // Time here is real and monotonic: neither the tests' manual clock nor a change of the system
    // clock moves the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waiting { fd, POLLIN, 0 };
        // Waiting in slices of 100 ms brings the loop back to its deadline check even when the
        // child stays silent.
        const int ready = ::poll(&waiting, 1, 100);
        if (ready < 0 && errno != EINTR)
            break;
        // Covers both an empty slice (0) and a poll cut short by a signal (-1 with EINTR); neither
        // ends the wait.
        if (ready <= 0)
            continue;
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        // End of file means that no process holds the write end any more, for instance because
        // exec failed and the child exited. A partial line is dropped, since an address without
        // its newline may be cut off.
        if (n <= 0)
            return Result<std::string>::failure("the server ended before printing its address");
        if (c == '\n')
            return line;
        line += c;
    }
    return Result<std::string>::failure("the server printed no address in time");
}

// Splits newline-separated JSON, skipping empty lines. For "1\n\n2" the ends found are 1, 2 and 4:
// the middle piece has start 2 and end 2 and is skipped, and the last one ends at the text's end.
// Parsing does not throw; a line that is no JSON becomes a discarded value in the list.
std::vector<DevServerProcess::Json> parseLines(const std::string& text)
{
    std::vector<DevServerProcess::Json> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            entries.push_back(DevServerProcess::Json::parse(text.substr(start, end - start), nullptr, false));
        start = end + 1;
    }
    return entries;
}

} // namespace

DevServerProcess::DevServerProcess(DevServerOptions options)
    : m_options(std::move(options))
{
}

DevServerProcess::~DevServerProcess()
{
    // The process must be gone before its folder is removed, because its standard error goes to a
    // file in there. The folder name is empty if start() never made one.
    stop();
    if (!m_folder.empty())
        removePath(m_folder);
}

fs::path DevServerProcess::executable()
{
    // An empty variable counts as unset.
    if (const char* given = std::getenv("TESSALY_DEVSERVER"); given && *given)
        return given;
    return siblingProgram("tessaly-devserver");
}

// Runs the program a second time in its dump mode and parses what it prints, so it needs no
// running server and touches no member state.
Result<nlohmann::json> DevServerProcess::savedState(const fs::path& stateFile)
{
    using Answer = Result<Json>;
    int output[2];
    // Close-on-exec keeps both pipe ends out of the exec'd program; the copy that dup2 makes on
    // standard output does not carry the flag and stays open.
    if (::pipe2(output, O_CLOEXEC) != 0)
        return Answer::failure("cannot make a pipe");
    // These strings own the memory argv points into, so they are built before the fork and must
    // live until the exec.
    std::string program = executable().string();
    std::string option = "--dump-state";
    std::string file = stateFile.string();
    char* argv[] = { program.data(), option.data(), file.data(), nullptr };
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(output[1]);
    // The write end is closed above in either case: while the parent held it, the read loop below
    // would never see end of file.
    if (pid < 0) {
        ::close(output[0]);
        return Answer::failure("cannot start " + program);
    }
    std::string text;
    char buffer[65536];
    // The pipe is drained before waitpid. The other way round, a child with more output than the
    // pipe holds would block on its write while the parent waited for its exit.
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // Also catches a failed exec, which ends the child with status 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Answer::failure("tessaly-devserver --dump-state " + file + " failed");
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        return Answer::failure("tessaly-devserver --dump-state " + file + " printed no JSON");
    return json;
}

// Derived from the test binary's place and not from executable(), so pointing TESSALY_DEVSERVER
// elsewhere leaves the demo content where it was. With the program at build/bin/tessaly-devserver
// the answer is build/content.
fs::path DevServerProcess::demoContentFolder()
{
    if (const char* given = std::getenv("TESSALY_DEMO_CONTENT"); given && *given)
        return given;
    // bin/ and content/ are folders of the same build tree.
    return siblingProgram("tessaly-devserver").parent_path().parent_path() / "content";
}

std::string DevServerProcess::baseUrl() const
{
    return "http://" + std::string(kHost) + ":" + std::to_string(m_port);
}

std::string DevServerProcess::url(std::string_view pathAndQuery) const
{
    return baseUrl() + std::string(pathAndQuery);
}

// Each start truncates the file, so this is the output of the latest process only. An unreadable
// file gives an empty string.
std::string DevServerProcess::serverOutput() const
{
    auto text = readTextFile(m_folder / "server.err");
    return text ? *text : std::string();
}

// Every failure after the fork goes through stop(), so a failed start leaves no child behind and
// isRunning() is false.
Status DevServerProcess::start()
{
    if (m_pid > 0)
        return Status::failure("the server is running already");
    const fs::path program = executable();
    if (!fs::exists(program))
        return Status::failure("no server executable at " + program.string() + " (build tessaly-devserver)");
    // Only the first start makes the folder; later ones find the replies and content files that
    // the test has written.
    if (m_folder.empty()) {
        // mkdtemp replaces the six X in place, so the string holds the real folder name
        // afterwards.
        std::string pattern = (fs::temp_directory_path() / "tessaly-devserver-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return Status::failure("cannot make a temporary folder");
        m_folder = pattern;
        m_content = m_folder / "content";
        if (Status made = createFolder(m_content / "replies"); !made)
            return made;
        if (Status made = createFolder(m_content / "cdn"); !made)
            return made;
    }

    std::vector<std::string> arguments = { program.string(), "--content", m_content.string() };
    if (m_options.demoContent) {
        const fs::path demo = demoContentFolder();
        if (!fs::is_directory(demo))
            return Status::failure("no demo content at " + demo.string() + " (build tessaly_demo_content)");
        arguments.insert(arguments.end(), { "--content", demo.string() });
    }
    // A restart takes the port of the last process, so a client's addresses stay good.
    arguments.insert(arguments.end(), { "--port", m_port > 0 ? std::to_string(m_port) : "0", "--quiet" });
    if (!m_options.stateFile.empty())
        arguments.insert(arguments.end(), { "--state", m_options.stateFile.string() });
    arguments.insert(arguments.end(), { "--player", m_options.player });
    if (!m_options.salt.empty()) {
        const fs::path saltFile = m_folder / "salt";
        if (Status written = writeFileAtomically(saltFile, m_options.salt); !written)
            return written;
        arguments.insert(arguments.end(), { "--salt-file", saltFile.string() });
    }
    if (m_options.clientVersions)
        arguments.insert(arguments.end(), { "--client-versions", *m_options.clientVersions });
    if (m_options.serverTime)
        arguments.insert(arguments.end(), { "--server-time", std::to_string(*m_options.serverTime) });
    // Added last, after the arguments made from the other options.
    arguments.insert(arguments.end(), m_options.extraArguments.begin(), m_options.extraArguments.end());

    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return Status::failure("cannot make a pipe");
    const int errors = ::open((m_folder / "server.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The pointers refer to the strings in `arguments`, which must not change from here on. The
    // array is built before the fork because allocating memory in the child could deadlock on a
    // lock another thread held.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::optional<rlim_t> limit;
    // Kilobytes to bytes: 2048 becomes 2097152.
    if (m_options.addressLimitKb)
        limit = rlim_t(*m_options.addressLimitKb) * 1024;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec. The server goes when the test does.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died between the fork and prctl, its death signal would never come. The
        // child then has another parent already, so it exits by itself.
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(output[1], STDOUT_FILENO);
        if (errors >= 0)
            ::dup2(errors, STDERR_FILENO);
        sigset_t none;
        // A blocked-signal mask survives fork and exec. Clearing it makes sure that the SIGTERM
        // from stop() can reach the server even if the test's thread blocks signals.
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (limit) {
            // Soft and hard bound are set alike, so the server cannot raise its own limit without
            // privilege. It is set last before the exec and applies to the server's whole life.
            const rlimit bound { *limit, *limit };
            if (::setrlimit(RLIMIT_AS, &bound) != 0)
                ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    if (errors >= 0)
        ::close(errors);
    if (pid < 0) {
        ::close(output[0]);
        return Status::failure("cannot start the server");
    }
    // Set before the first line is read, because stop() on the failure paths needs it to find the
    // child.
    m_pid = pid;
    m_exitStatus = -1;

    auto line = readFirstLine(output[0], kStartSeconds);
    ::close(output[0]);
    if (!line) {
        stop();
        return Status::failure(line.error() + "; server said: " + serverOutput());
    }
    const std::string prefix = "http://" + std::string(kHost) + ":";
    // A match at position 0 only: the line has to begin with the prefix.
    if (line->rfind(prefix, 0) != 0) {
        stop();
        return Status::failure("unexpected first line from the server: " + *line);
    }
    m_port = std::atoi(line->c_str() + prefix.size());

    // Listening is not the same as answering: wait for the first real answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // A refused connection or another answer just means another try after 10 ms.
        if (auto pong = control("GET", "/_control/ping"); pong && *pong == "ok")
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    return Status::failure("the server does not answer; it said: " + serverOutput());
}

// Leaves m_port and the folder alone, so that restart() can use them again.
void DevServerProcess::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStopSeconds);
    // With WNOHANG, waitpid answers 0 while the child still runs, its id once it has been reaped,
    // and -1 on an error.
    while ((done = ::waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Still running after kStopSeconds: SIGKILL cannot be ignored, so the blocking wait that
    // follows comes to an end.
    if (done == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
        m_exitStatus = -1;
    } else {
        // Only a normal exit has a status of its own. A server ended by a signal, SIGTERM
        // included, gives -1.
        m_exitStatus = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    m_pid = -1;
}

Status DevServerProcess::limitFileSize(std::optional<std::uint64_t> bytes)
{
    if (m_pid <= 0)
        return Status::failure("the server is not running");
    // Only the soft bound moves: lifting it again needs no privilege.
    rlimit bound {};
    if (::prlimit(m_pid, RLIMIT_FSIZE, nullptr, &bound) != 0)
        return Status::failure(std::string("cannot read the server's file size bound: ") + std::strerror(errno));
    // A soft bound above the hard one would be refused, so the value is cut to it. With a hard
    // bound of 1000, asking for 4096 sets 1000, and passing none sets 1000 too.
    bound.rlim_cur = bytes ? std::min(rlim_t(*bytes), bound.rlim_max) : bound.rlim_max;
    if (::prlimit(m_pid, RLIMIT_FSIZE, &bound, nullptr) != 0)
        return Status::failure(std::string("cannot bound the server's file size: ") + std::strerror(errno));
    return {};
}

void DevServerProcess::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    // Waiting reaps the child, so it is really gone when this returns and a restart can follow
    // directly.
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_exitStatus = -1;
    m_pid = -1;
}

Status DevServerProcess::restart()
{
    if (m_pid > 0)
        return Status::failure("the server is running already");
    // No folder means that there is neither content nor a port to carry over.
    if (m_folder.empty())
        return Status::failure("the server never started: nothing to restart");
    return start();
}

// The one path to the control endpoint. Each call uses a fresh client, so no connection is carried
// over a restart. Any method but "GET" is sent as a POST, and any status but 200 is a failure that
// quotes the answer's body.
Result<std::string> DevServerProcess::control(std::string_view method, std::string_view path, const std::string& body)
{
    // The port stays set after stop() and kill(), so this catches a server that never gave its
    // address; with a stopped one the request itself fails.
    if (m_port <= 0)
        return Result<std::string>::failure("the server is not running");
    httplib::Client client(kHost, m_port);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(10, 0);
    client.set_write_timeout(10, 0);
    const std::string target(path);
    auto reply = method == "GET" ? client.Get(target) : client.Post(target, body, "application/json");
    if (!reply)
        return Result<std::string>::failure(
            "control request " + target + " failed: " + httplib::to_string(reply.error()));
    if (reply->status != 200)
        return Result<std::string>::failure(
            "control request " + target + " answered " + std::to_string(reply->status) + ": " + reply->body);
    return reply->body;
}

Status DevServerProcess::writeReply(std::string_view command, std::string_view json)
{
    return writeFileAtomically(m_content / "replies" / (std::string(command) + ".json"), json);
}

Status DevServerProcess::writeContentFile(std::string_view key, std::string_view bytes)
{
    // A key that safeJoin refuses ends here, before any folder is made.
    auto target = safeJoin(m_content / "cdn", key);
    if (!target)
        return Status::failure(target.error());
    // A key may name subfolders that do not exist yet.
    if (Status made = createFolder(target->parent_path()); !made)
        return made;
    return writeFileAtomically(*target, bytes);
}

Result<int> DevServerProcess::addFault(const Json& rule)
{
    auto reply = control("POST", "/_control/fault", rule.dump());
    if (!reply)
        return Result<int>::failure(reply.error());
    const Json answer = Json::parse(*reply, nullptr, false);
    // The order matters: text that is no JSON is not an object, and back() below needs a list with
    // at least one element.
    if (!answer.is_object() || !answer.contains("ids") || answer["ids"].empty())
        return Result<int>::failure("unexpected answer: " + *reply);
    // If the answer lists several ids the last one is returned: {"ids":[3,4]} gives 4.
    return answer["ids"].back().get<int>();
}

Status DevServerProcess::clearFaults()
{
    auto reply = control("POST", "/_control/faults/clear");
    return reply ? Status() : Status::failure(reply.error());
}

Result<std::size_t> DevServerProcess::release(std::size_t count)
{
    auto reply = control("POST", "/_control/release", Json({ { "count", count } }).dump());
    if (!reply)
        return Result<std::size_t>::failure(reply.error());
    // An object without the "released" key counts as 0.
    return Json::parse(*reply, nullptr, false).value("released", std::size_t { 0 });
}

Result<std::size_t> DevServerProcess::releaseAll()
{
    auto reply = control("POST", "/_control/release", Json({ { "all", true } }).dump());
    if (!reply)
        return Result<std::size_t>::failure(reply.error());
    return Json::parse(*reply, nullptr, false).value("released", std::size_t { 0 });
}

Result<std::size_t> DevServerProcess::heldCount()
{
    auto reply = control("GET", "/_control/held");
    if (!reply)
        return Result<std::size_t>::failure(reply.error());
    return Json::parse(*reply, nullptr, false).value("held", std::size_t { 0 });
}

bool DevServerProcess::waitForHeld(RunLoop& loop, std::size_t count, double timeoutSeconds)
{
    return loop.runUntil(
        [&] {
            // A failed control request counts as "not yet" and is tried again until the timeout.
            auto held = heldCount();
            return held && *held >= count;
        },
        timeoutSeconds);
}

Result<std::vector<DevServerProcess::Json>> DevServerProcess::requestLog()
{
    auto reply = control("GET", "/_control/log");
    if (!reply)
        return Result<std::vector<Json>>::failure(reply.error());
    return parseLines(*reply);
}

Result<std::vector<DevServerProcess::Json>> DevServerProcess::requestsFor(std::string_view command)
{
    auto log = requestLog();
    if (!log)
        return log;
    std::vector<Json> matching;
    for (const Json& entry : *log)
        if (entry.value("command", std::string()) == command)
            matching.push_back(entry);
    return matching;
}

Result<std::vector<DevServerProcess::Json>> DevServerProcess::requestsTo(std::string_view path)
{
    auto log = requestLog();
    if (!log)
        return log;
    std::vector<Json> matching;
    for (const Json& entry : *log)
        if (entry.value("path", std::string()) == path)
            matching.push_back(entry);
    return matching;
}

Status DevServerProcess::clearLog()
{
    auto reply = control("POST", "/_control/log/clear");
    return reply ? Status() : Status::failure(reply.error());
}

Result<DevServerProcess::Json> DevServerProcess::playerState()
{
    auto reply = control("GET", "/_control/state");
    if (!reply)
        return Result<Json>::failure(reply.error());
    return Json::parse(*reply, nullptr, false);
}

Result<DevServerProcess::Json> DevServerProcess::socialState()
{
    auto reply = control("GET", "/_control/social");
    if (!reply)
        return Result<Json>::failure(reply.error());
    return Json::parse(*reply, nullptr, false);
}

Result<std::vector<std::string>> DevServerProcess::unknownCommands()
{
    auto reply = control("GET", "/_control/unknown");
    if (!reply)
        return Result<std::vector<std::string>>::failure(reply.error());
    const Json answer = Json::parse(*reply, nullptr, false);
    // A missing "commands" key reads as null, which is no array, and so ends in the same failure
    // as a wrong type.
    if (!answer.is_object() || !answer.value("commands", Json()).is_array())
        return Result<std::vector<std::string>>::failure("unexpected answer: " + *reply);
    return answer["commands"].get<std::vector<std::string>>();
}

Status DevServerProcess::resetPlayerState()
{
    auto reply = control("POST", "/_control/reset");
    return reply ? Status() : Status::failure(reply.error());
}

Status DevServerProcess::setClientVersions(std::optional<std::string> versions)
{
    // None is sent as an explicit null, {"clientVersions":null}, and the key is not left out.
    const Json body = { { "clientVersions", versions ? Json(*versions) : Json() } };
    auto reply = control("POST", "/_control/settings", body.dump());
    return reply ? Status() : Status::failure(reply.error());
}

Status DevServerProcess::setServerTime(std::optional<std::int64_t> seconds)
{
    // As with the client versions, none becomes an explicit null.
    const Json body = { { "serverTime", seconds ? Json(*seconds) : Json() } };
    auto reply = control("POST", "/_control/settings", body.dump());
    return reply ? Status() : Status::failure(reply.error());
}

void DevServerFixture::SetUp()
{
    ManualClockFixture::SetUp();
    m_server = std::make_unique<DevServerProcess>(serverOptions());
    const Status started = m_server->start();
    // A failure here makes GoogleTest skip the test body but still call TearDown().
    ASSERT_TRUE(started.ok()) << started.error();
}

void DevServerFixture::TearDown()
{
    // False after a failed start, and also when the test itself stopped or killed the server, so
    // the exit status is checked only for a server that ran to the end of the test.
    if (m_server && m_server->isRunning()) {
        m_server->stop();
        // A server that crashed or leaked during the test says so here.
        EXPECT_EQ(m_server->exitStatus(), 0) << m_server->serverOutput();
    }
    ManualClockFixture::TearDown();
}

} // namespace tessaly::test
