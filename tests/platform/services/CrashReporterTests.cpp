/*
 * Crashes a forked child on purpose and checks the report it leaves behind. The child enables the
 * reporter and dies by a fault, an abort or an unhandled exception; the parent, which never
 * enables it, plays the next start by finding, parsing and purging the report. Both sides share
 * the reports folder and the marker path because these are set before the fork. A separate test
 * feeds the parser incomplete reports.
 */
#include "services/CrashReport.h"
#include "services/CrashReporter.h"

#include "foundation/FileUtils.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaly {
namespace {

const char* g_callbackMarker = nullptr;
// Mapped during static initialisation, before any fork, so the child faults at the same address
// that the parent later expects in the report.
void* const g_noAccessPage = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

// The program's callback runs inside the handler: open/close only.
void touchMarker(void*)
{
    // The file's existence is the whole message. The path is a ready C string because a signal
    // handler must not allocate memory.
    int fd = ::open(g_callbackMarker, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0)
        ::close(fd);
}

enum class Crash { FaultingWrite, Abort, UncaughtException };

const char* crashName(Crash crash)
{
    switch (crash) {
    case Crash::FaultingWrite: return "FaultingWrite";
    case Crash::Abort: return "Abort";
    case Crash::UncaughtException: return "UncaughtException";
    }
    return "Other";
}

struct CrashCase {
    Crash crash;
    int signal;
};

// Found by the test framework through argument-dependent lookup, so a failure prints the crash's
// name instead of raw bytes.
void PrintTo(const CrashCase& c, std::ostream* os)
{
    *os << crashName(c.crash);
}

class CrashReporterTest : public ::testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override
    {
        m_marker = (m_home.root() / "callback-ran").string();
        // The reporter is shared and outlives the test, so TearDown takes this folder away from it
        // again before m_home is destroyed.
        CrashReporter::sharedReporter().setReportsFolder(m_home.home().cachesFolder());
    }
    void TearDown() override { CrashReporter::sharedReporter().setReportsFolder({}); }

    // Runs `crash` in a child with the reporter enabled and answers the signal that ended it.
    int crashChild(Crash crash)
    {
        // Flushes first, or output still buffered here would be copied into the child and could be
        // printed twice.
        std::fflush(nullptr);
        pid_t pid = ::fork();
        if (pid == 0) {
            g_callbackMarker = m_marker.c_str();
            CrashReporter& reporter = CrashReporter::sharedReporter();
            reporter.setCrashCallback(touchMarker, nullptr);
            // Exit codes 90 and 91 tell a reporter that would not start from a crash that did not
            // end the child. _exit skips the exit handlers inherited from the test program.
            if (!reporter.enable())
                ::_exit(90);
            switch (crash) {
            case Crash::FaultingWrite: {
                // A page with no access: a real fault that the sanitizers do not stop first.
                *static_cast<volatile int*>(g_noAccessPage) = 1;
                break;
            }
            case Crash::Abort: std::abort();
            case Crash::UncaughtException:
                // The test framework would catch a plain throw; end as an unhandled one does.
                try {
                    throw std::runtime_error("garden state lost");
                } catch (...) {
                    // Called inside the catch block, where the exception is still the current one,
                    // so a terminate handler can read its message.
                    std::terminate();
                }
            }
            ::_exit(91);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Signals come back positive and exit codes negative: a fault gives SIGSEGV, a failed
        // enable gives -90. An ordinary exit can therefore never match an expected signal.
        return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    }

    test::TempHome m_home;
    std::string m_marker;
};

TEST_P(CrashReporterTest, ChildCrashLeavesAReportThatTheNextStartReadsAndPurges)
{
    auto [crash, expectedSignal] = GetParam();
    CrashReporter& reporter = CrashReporter::sharedReporter();
    ASSERT_FALSE(reporter.hasPendingCrashReport());

    EXPECT_EQ(crashChild(crash), expectedSignal);

    ASSERT_TRUE(reporter.hasPendingCrashReport());
    EXPECT_TRUE(fileExists(m_marker)) << "the program's crash callback did not run";
    auto data = reporter.loadPendingCrashReportData();
    ASSERT_TRUE(data.ok());
    auto report = CrashReport::parse(*data);
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_EQ(report->signalNumber, expectedSignal);
    EXPECT_EQ(report->signalName, expectedSignal == SIGSEGV ? "SIGSEGV" : "SIGABRT");
    EXPECT_GT(report->processId, 0);
    EXPECT_FALSE(report->backtrace.empty());
    if (crash == Crash::FaultingWrite) {
        char expected[32];
        // The write hits the page's first byte, so the fault address is the page's own, padded to
        // 16 hex digits: 0x7f12a0000000 reads 0x00007f12a0000000.
        std::snprintf(expected, sizeof(expected), "0x%016llx",
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(g_noAccessPage)));
        EXPECT_EQ(report->faultAddress, expected);
    }
    if (crash == Crash::UncaughtException)
        EXPECT_EQ(report->exceptionReason, "garden state lost");
    else
        EXPECT_FALSE(report->exceptionReason);

    std::string text = report->text();
    EXPECT_NE(text.find("Crashed:"), std::string::npos);
    EXPECT_NE(text.find(report->instructionPointer), std::string::npos);

    ASSERT_TRUE(reporter.purgePendingCrashReport());
    EXPECT_FALSE(reporter.hasPendingCrashReport());
}

// The last argument names each case, and the framework accepts only letters, digits and
// underscores there, which crashName keeps to.
INSTANTIATE_TEST_SUITE_P(Crashes, CrashReporterTest,
    ::testing::Values(CrashCase { Crash::FaultingWrite, SIGSEGV }, CrashCase { Crash::Abort, SIGABRT },
        CrashCase { Crash::UncaughtException, SIGABRT }),
    [](const auto& info) { return std::string(crashName(info.param.crash)); });

TEST(CrashReportParse, RefusesWhatIsNotACompleteReport)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each entry breaks one thing: the second has a good signal line but lacks the magic first
    // line, the third has the magic but no signal, and the fourth has a signal that is not a
    // number.
    const Case cases[] = {
        { "empty", "" },
        { "other file", "hello\nSignal: 11 SIGSEGV\n" },
        { "no signal", std::string(CrashReport::kMagic) + "\nProcess: 12\nBacktrace:\n" },
        { "bad signal", std::string(CrashReport::kMagic) + "\nSignal: eleven\n" },
    };
    for (const Case& c : cases) {
        std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_FALSE(CrashReport::parse(bytes).ok()) << c.name;
    }
}

} // namespace
} // namespace tessaly
