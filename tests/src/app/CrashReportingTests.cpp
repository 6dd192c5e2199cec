/*
 * Crashes a forked child for real and checks what it leaves behind for the next start: the pending
 * report, the trace log and the marker that asks for logging. The parent and the child share only
 * the files in the temporary caches folder, so the parent points its own reporter at that folder
 * before it reads. The pending report then goes through CrashReportRecord to become the record for
 * upload. Further tests feed that record builder unreadable reports, register texts and log files
 * of chosen sizes directly.
 */
#include "app/ProgramEntry.h"
#include "app/startup/CrashCallback.h"
#include "app/startup/CrashReportRecord.h"
#include "foundation/FileUtils.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/vo/GameRulesVO.h"
#include "services/CrashReport.h"
#include "services/CrashReporter.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaly {
namespace {

constexpr const char* kLastLine = "planting the last tulip before the crash";

class CrashReportingTest : public ::testing::Test {
protected:
    std::filesystem::path caches() const { return m_home.home().cachesFolder(); }

    // A child that starts the logger, prepares the crash callback as the delegate does (the user
    // default read before the crash), traces a line and dies of SIGSEGV. Answers its signal.
    int crashChild(bool enableLoggingForCrash)
    {
        auto defaults = UserDefaults::standardUserDefaults();
        // Set before the fork, so the child starts with the value already in its copy of the
        // defaults.
        defaults->setBool(enableLoggingForCrash, GameRulesVO::kEnableLoggingForCrashKey);
        // Buffered output would otherwise be copied into the child by the fork and could be
        // printed twice.
        std::fflush(nullptr);
        pid_t pid = ::fork();
        if (pid == 0) {
            TraceLogInit(kTraceVerb, false, nullptr, 1, 1);
            CrashReporter& reporter = CrashReporter::sharedReporter();
            reporter.setReportsFolder(caches());
            CrashCallback::install(reporter, caches());
            CrashCallback::refresh(*defaults);
            // The child leaves with _exit, which skips the exit handlers and static destructors it
            // inherited from the test process.
            if (!reporter.enable())
                ::_exit(90);
            TRACE_LINE(kTraceErr, "{}", kLastLine);
            // A page with no access: a real fault that the sanitizers do not stop first.
            void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 42;
            ::_exit(91);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A normal exit is answered as a negative number, so it cannot be taken for a signal: -90
        // means the reporter could not be enabled, -91 that the write to the page did not kill the
        // child.
        return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    }

    CrashReportRecord::Inputs inputsFromPendingReport()
    {
        CrashReporter& reporter = CrashReporter::sharedReporter();
        reporter.setReportsFolder(caches());
        return { reporter.loadPendingCrashReportData(), caches(), "iPad 2", std::string("used: 1 bytes") };
    }

    // The shared reporter outlives the test, so it must not keep pointing into the temporary home,
    // which is removed with the fixture.
    void TearDown() override { CrashReporter::sharedReporter().setReportsFolder({}); }

    test::TempHome m_home;
};

TEST_F(CrashReportingTest, ACrashedChildLeavesItsReportLogAndMarkerForTheNextStart)
{
    ASSERT_EQ(crashChild(true), SIGSEGV);

    CrashReporter::sharedReporter().setReportsFolder(caches());
    ASSERT_TRUE(CrashReporter::sharedReporter().hasPendingCrashReport());
    EXPECT_TRUE(fileExists(caches() / CrashCallback::kStartLoggingMarker));
    auto log = readTextFile(caches() / CrashCallback::kCrashLogFileName);
    ASSERT_TRUE(log.ok());
    EXPECT_NE(log->find(kLastLine), std::string::npos);

    Value record = CrashReportRecord::build(inputsFromPendingReport());
    EXPECT_EQ(record["error_code"], Value("114"));
    const std::string& reg = record["crash_register"].asString();
    // 11 characters are "0x" and nine hex digits, so a 16-digit address is cut short.
    EXPECT_EQ(reg.size(), 11u);
    EXPECT_EQ(reg.substr(0, 2), "0x");
    const std::string& trace = record["stack_trace"].asString();
    EXPECT_NE(trace.find("SIGSEGV"), std::string::npos);
    EXPECT_NE(trace.find(" \n\n\n----Perf Crash Log----\n\n\n "), std::string::npos);
    EXPECT_NE(trace.find(kLastLine), std::string::npos);
    EXPECT_FALSE(record.contains("exception_message"));
    EXPECT_EQ(record["platform"], Value("iPad 2"));
    EXPECT_EQ(record["MemoryStatus"], Value("used: 1 bytes"));

    // The next start with the placeholder identity logs once, because of the marker.
    EXPECT_TRUE(ProgramEntry::startTraceLog(ProgramEntry::kPlaceholderBundleId, caches()));
    // The first start uses the marker up, which is why the second call with the same arguments
    // answers false.
    EXPECT_FALSE(fileExists(caches() / CrashCallback::kStartLoggingMarker));
    EXPECT_FALSE(ProgramEntry::startTraceLog(ProgramEntry::kPlaceholderBundleId, caches()));
}

TEST_F(CrashReportingTest, WithoutCrashLoggingNoMarkerIsLeft)
{
    ASSERT_EQ(crashChild(false), SIGSEGV);
    EXPECT_FALSE(fileExists(caches() / CrashCallback::kStartLoggingMarker));
    // The log file is written either way; only the marker depends on the user default.
    EXPECT_TRUE(fileExists(caches() / CrashCallback::kCrashLogFileName));
}

TEST_F(CrashReportingTest, ReportsThatCannotBeReadSendTheirErrorCodeOnly)
{
    auto unreadable = CrashReportRecord::build(
        { Result<std::vector<std::uint8_t>>::failure("gone"), caches(), "iPad", std::nullopt });
    EXPECT_EQ(unreadable,
        Value::dictionary({ { "error_code", "114" }, { "exception_message", "Could not load crash report" } }));

    std::string junk = "not a report";
    // These bytes load but do not parse, so the record has no exception message, and the memory
    // status passed in is dropped as well.
    auto unparsable = CrashReportRecord::build(
        { std::vector<std::uint8_t>(junk.begin(), junk.end()), caches(), "iPad", std::string("used") });
    EXPECT_EQ(unparsable, Value::dictionary({ { "error_code", "114" } }));
}

TEST(CrashReportRecordRules, CrashedRegisterIsCutAsTheRuleSays)
{
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    // The search starts at "Crashed:", so an address without that word before it gives nothing.
    // From the first "0x" at most 11 characters are taken, and "0x12" simply ends with the text.
    // Without any "0x" the result starts at the fourth character of "Crashed:" and runs to the
    // end, 21 characters here.
    const Case cases[] = {
        { "no crash here 0x1234", std::nullopt },
        { "Crashed: Thread 0\n  pc: 0x00005555deadbeef", "0x00005555d" },
        { "Crashed: Thread 0 no hex", "shed: Thread 0 no hex" },
        { "Crashed: 0x12", "0x12" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashReportRecord::crashRegister(c.text), c.expected) << c.text;
}

TEST_F(CrashReportingTest, OnlyACrashLogUnderTheLimitIsAttached)
{
    std::filesystem::path log = caches() / CrashCallback::kCrashLogFileName;
    // The limit is exclusive: 25599 bytes are attached to the report text, 25600 leave it
    // unchanged.
    ASSERT_TRUE(writeFileAtomically(log, std::string(25599, 'a')));
    EXPECT_GT(CrashReportRecord::stackTrace("report", caches()).size(), 25599u);
    ASSERT_TRUE(writeFileAtomically(log, std::string(25600, 'a')));
    EXPECT_EQ(CrashReportRecord::stackTrace("report", caches()), "report");
    // Small enough, but not valid UTF-8, so the log is left out. The length counts the two raw
    // bytes and the four characters of " bad".
    ASSERT_TRUE(writeFileAtomically(log, std::string("\xff\xfe bad", 6)));
    EXPECT_EQ(CrashReportRecord::stackTrace("report", caches()), "report");
}

} // namespace
} // namespace tessaly
