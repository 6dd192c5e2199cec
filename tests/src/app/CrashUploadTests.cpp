// The record the main view controller uploads for a pending crash report: what a parsed, an
// unloadable and an unparsable report carry.

#include "app/startup/CrashReportRecord.h"
#include "foundation/FileUtils.h"
#include "services/CrashReport.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::test {
namespace {

// Turns a text into the byte vector that a successfully loaded report would hold.
std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return { text.begin(), text.end() };
}

// Builds a report in the reporter's own text form, opened by the magic line. The reason line is
// optional and comes before the backtrace; leaving it out is how a test gets a record without an
// exception message.
std::string reportText(bool withReason)
{
    std::string text = std::string(CrashReport::kMagic) + "\nProcess: 4242\nTime: 1300000000\nSignal: 11 SIGSEGV\n"
        + "Code: 1\nFault address: 0x0000000000000010\nInstruction pointer: 0x00005555deadbeef\n";
    if (withReason)
        text += "Exception reason: vector index out of range\n";
    return text + "Backtrace:\ntessaly(+0x1234) [0x5555deadbeef]\n";
}

class CrashUploadTests : public ::testing::Test {
protected:
    // Builds the record from the given report with the temporary home's caches folder, so a log
    // written to logFile() beforehand is picked up. A memory status of nullopt leaves its key out
    // of the record.
    Value recordFor(Result<std::vector<std::uint8_t>> report, std::optional<std::string> memoryStatus) const
    {
        return CrashReportRecord::build(
            { std::move(report), m_home.home().cachesFolder(), "iPad", std::move(memoryStatus) });
    }
    std::filesystem::path logFile() const { return m_home.home().cachesFolder() / "LastCrashLogfile.txt"; }
    TempHome m_home;
};

TEST_F(CrashUploadTests, AParsedReportCarriesRegisterStackPlatformAndMemoryStatus)
{
    // The log line is not ASCII, which shows that UTF-8 text reaches the stack trace unchanged.
    ASSERT_TRUE(writeFileAtomically(logFile(), std::string("最后的日志行\n")).ok());
    const Value record = recordFor(bytesOf(reportText(true)), std::string("used: 1 bytes"));
    EXPECT_EQ(record["error_code"].asString(), "114");
    // 11 characters from the first "0x" after "Crashed:".
    EXPECT_EQ(record["crash_register"].asString(), "0x00005555d");
    const std::string stack = record["stack_trace"].asString();
    EXPECT_NE(stack.find("Crashed:"), std::string::npos);
    EXPECT_NE(stack.find("\n\n\n----Perf Crash Log----\n\n\n 最后的日志行"), std::string::npos);
    // Taken from the "Exception reason:" line of the report.
    EXPECT_EQ(record["exception_message"].asString(), "vector index out of range");
    EXPECT_EQ(record["platform"].asString(), "iPad");
    EXPECT_EQ(record["MemoryStatus"].asString(), "used: 1 bytes");
}

TEST_F(CrashUploadTests, TheLogIsAttachedOnlyBelow25600Bytes)
{
    struct Case {
        std::size_t size;
        bool attached;
    };
    for (const Case& c : { Case { 25599, true }, Case { 25600, false } }) {
        SCOPED_TRACE(c.size);
        // Each round overwrites the log of the round before, so only the current size counts.
        ASSERT_TRUE(writeFileAtomically(logFile(), std::string(c.size, 'x')).ok());
        const Value record = recordFor(bytesOf(reportText(false)), std::nullopt);
        // Looks for the heading that precedes an attached log, so the comparison holds for both
        // the attached and the left out case.
        EXPECT_EQ(record["stack_trace"].asString().find("----Perf Crash Log----") != std::string::npos, c.attached);
        EXPECT_FALSE(record.contains("exception_message"));
        EXPECT_FALSE(record.contains("MemoryStatus"));
    }
}

TEST_F(CrashUploadTests, AReportThatCannotBeLoadedOrParsedIsStillReported)
{
    const Value unloadable = recordFor(Result<std::vector<std::uint8_t>>::failure("gone"), std::nullopt);
    EXPECT_EQ(unloadable["error_code"].asString(), "114");
    // The record carries a fixed message; the failure's own text "gone" does not show up in it.
    EXPECT_EQ(unloadable["exception_message"].asString(), "Could not load crash report");

    const Value unparsable = recordFor(bytesOf("garbage"), std::nullopt);
    EXPECT_EQ(unparsable["error_code"].asString(), "114");
    // A single entry means that neither a stack trace nor a message nor the platform was added
    // beside the error code.
    EXPECT_EQ(unparsable.size(), 1u);
}

} // namespace
} // namespace tessaly::test
