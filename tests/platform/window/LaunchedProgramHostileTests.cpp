// Programs the game launches (the desktop's opener) against what they could be handed: the
// game's own descriptors (the trace log open for writing, sockets, an open sound) and an address
// from a hostile server that holds a newline, a NUL or another control character.

#include "foundation/ProgramLauncher.h"
#include "support/ConsoleCapture.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"
#include "window/DesktopOpener.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

// Descriptors opened as careless code opens them, without close-on-exec.
class LeakyDescriptors {
public:
    // Opens four descriptors, the log file, a socket and both ends of a pipe. Since none is marked
    // close-on-exec, a plain fork and exec would hand them all to the new program.
    explicit LeakyDescriptors(const fs::path& folder)
    {
        m_fds.push_back(::open((folder / "trace.log").c_str(), O_WRONLY | O_CREAT, 0600));
        m_fds.push_back(::socket(AF_INET, SOCK_STREAM, 0));
        int pipe[2] = { -1, -1 };
        // A failed pipe adds nothing, which leaves the list at two entries and makes allOpen()
        // false.
        if (::pipe(pipe) == 0)
            m_fds.insert(m_fds.end(), { pipe[0], pipe[1] });
    }
    ~LeakyDescriptors()
    {
        for (int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }
    bool allOpen() const
    {
        // Above 2 rules out both a failed open, kept as -1, and a descriptor that landed on one of
        // the console's numbers 0 to 2, which the lister would be expected to hold anyway.
        return m_fds.size() == 4 && std::ranges::all_of(m_fds, [](int fd) { return fd > 2; });
    }

private:
    std::vector<int> m_fds;
};

// Reads the lister's report through a FIFO: the test waits for the program to write it, with wall
// time only as a guard against a program that never does.
std::string readReport(const fs::path& fifo)
{
    // Opening a FIFO for reading with O_NONBLOCK returns at once even when no writer is there yet.
    // The lister's own open for writing blocks until this reader exists, so the program may be
    // launched first.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "cannot open the report";
    std::string text;
    bool writerSeen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wanted { fd, POLLIN, 0 };
        // Waits at most 100 ms a turn, so the deadline is looked at again even when nothing
        // arrives.
        if (::poll(&wanted, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            // Reading a FIFO that has no writer also gives 0, so end of file counts only once some
            // bytes have come. Without this flag an early read could end the report before the
            // lister had opened it.
            writerSeen = true;
        } else if (n == 0 && writerSeen) {
            break;
        }
    }
    ::close(fd);
    return text;
}

// The descriptors the report lists, with what they refer to, after the address line.
std::vector<std::string> descriptorLines(const std::string& report)
{
    std::vector<std::string> lines;
    // Starts at the newline closing the address line. For "direct\n0 /dev/null\n" start is 6 and
    // end is 18, so 11 characters from position 7 are taken; start then becomes the last character
    // and the loop stops.
    std::size_t start = report.find('\n');
    while (start != std::string::npos && start + 1 < report.size()) {
        const std::size_t end = report.find('\n', start + 1);
        lines.push_back(report.substr(start + 1, end - start - 1));
        start = end;
    }
    return lines;
}

class LaunchedProgramHostile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lister opens its report without O_CREAT, so the FIFO has to exist before a program
        // is launched.
        ASSERT_EQ(::mkfifo(report().c_str(), 0600), 0);
        // The opener is found on PATH: here it is the lister.
        fs::create_directories(bin());
        fs::create_symlink(TESSALY_FD_LISTER, bin() / DesktopOpener::kProgram);
    }
    fs::path report() const { return m_home.root() / "report"; }
    fs::path bin() const { return m_home.root() / "bin"; }
    static void expectOnlyTheConsole(const std::string& report)
    {
        const std::vector<std::string> lines = descriptorLines(report);
        // The lister leaves out the descriptor it reads the folder with and opens the report only
        // after listing, so exactly 0, 1 and 2 may remain. A failure here leaves only this helper,
        // not the calling test.
        ASSERT_EQ(lines.size(), 3u) << report;
        EXPECT_EQ(lines[0], "0 /dev/null") << "standard input reads nothing of the game's";
        EXPECT_EQ(lines[1].substr(0, 2), "1 ");
        EXPECT_EQ(lines[2].substr(0, 2), "2 ");
    }

    // Must stay the first member: report() and bin() read it while the two variables below are
    // being initialised.
    TempHome m_home;
    ScopedVariable m_report { "TESSALY_FD_REPORT", report().string() };
    // PATH holds this one folder alone, so the desktop's real opener cannot be found and started
    // by a test.
    ScopedVariable m_path { "PATH", bin().string() };
};

TEST_F(LaunchedProgramHostile, ALaunchedProgramHoldsNothingButTheConsole)
{
    LeakyDescriptors leaky(m_home.root());
    ASSERT_TRUE(leaky.allOpen());
    auto launched = ProgramLauncher::launch(TESSALY_FD_LISTER, { "direct" });
    ASSERT_TRUE(launched) << launched.error();
    // The report is read before the wait because the lister blocks on the FIFO until a reader
    // opens it; the other way round both sides would wait for each other.
    const std::string text = readReport(report());
    EXPECT_EQ(ProgramLauncher::wait(*launched), 0);
    EXPECT_EQ(text.substr(0, text.find('\n')), "direct");
    expectOnlyTheConsole(text);
}

TEST_F(LaunchedProgramHostile, TheDesktopOpenerGetsTheAddressAndNoneOfTheGamesFiles)
{
    LeakyDescriptors leaky(m_home.root());
    ASSERT_TRUE(leaky.allOpen());
    // The query holds quotes, a command substitution, a space, a semicolon and a pipe. A shell
    // would split or run these, so the first line matches only if the address went through as one
    // untouched argument.
    const std::string address = "https://example.com/help?a=1&b='$(x)' ;|";
    ConsoleCapture console;
    ASSERT_TRUE(DesktopOpener::open(address));
    const std::string text = readReport(report());
    EXPECT_EQ(text.substr(0, text.find('\n')), address) << "one argument, no shell";
    expectOnlyTheConsole(text);
}

TEST_F(LaunchedProgramHostile, AnAddressWithAControlCharacterIsRefusedAndLoggedOnOneLine)
{
    using namespace std::string_literals;
    // The address is a std::string built with the s suffix, which keeps the whole literal; taken
    // as a plain C string, the NUL case would end at "a" and test nothing.
    const struct {
        const char* label;
        std::string address;
        const char* shown;
    } cases[] = {
        { "a newline forging a line", "https://example.com/a\n2026-01-01 ERROR: forged"s, "a\\n2026-01-01" },
        { "a carriage return", "https://example.com/a\rb"s, "a\\rb" },
        { "a NUL", "https://example.com/a\0b"s, "a\\x00b" },
        { "an escape sequence", "https://example.com/\x1b[31mred"s, "\\x1b[31mred" },
        { "a tab", "https://example.com/a\tb"s, "a\\tb" },
        { "DEL", "https://example.com/a\x7f"s, "a\\x7f" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture for each case, so the count of one line below covers this address alone.
        ConsoleCapture console;
        EXPECT_FALSE(DesktopOpener::open(c.address));
        const auto lines = console.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_NE(lines[0].text.find(c.shown), std::string::npos) << lines[0].text;
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
        // taken for control characters.
        for (char ch : lines[0].text)
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << "the line stays one line";
        // The launcher is asked directly as well, so the refusal is shown to hold without the
        // opener in front of it.
        EXPECT_FALSE(ProgramLauncher::launch(TESSALY_FD_LISTER, { c.address }));
    }
}

} // namespace
} // namespace tessaly::test
