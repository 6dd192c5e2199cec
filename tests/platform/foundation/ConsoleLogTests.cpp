/*
 * Exercises the console log and its two taps, the capture hook and the recorder. Both are
 * process-wide settings whose setters return the previous one, so a test that installs its own
 * must put the old one back. Both may log from inside their own call.
 */
#include "foundation/ConsoleLog.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace tessaly;

TEST(ConsoleLogTest, CaptureSeesEveryLevelAndNestsBack)
{
    // The strictest level is set on purpose: the captures must still receive info and debug lines.
    ConsoleLog::setMaximumLevel(LogLevel::Error);
    test::ConsoleCapture outer;
    ConsoleLog::info("outer line");
    {
        // Takes over from outer until the end of this block, so outer ends up with just "outer
        // line" and "after".
        test::ConsoleCapture inner;
        ConsoleLog::debug("detail");
        ConsoleLog::error("===>file not found:text_manager_ui.xml");
        ASSERT_EQ(inner.lines().size(), 2u);
        EXPECT_EQ(inner.lines()[0].level, LogLevel::Debug);
        EXPECT_TRUE(inner.contains(LogLevel::Error, "file not found"));
        EXPECT_FALSE(outer.contains("detail"));
    }
    ConsoleLog::warning("after");
    EXPECT_EQ(outer.lines().size(), 2u);
    EXPECT_TRUE(outer.contains(LogLevel::Warning, "after"));
    ConsoleLog::setMaximumLevel(LogLevel::Info);
}

TEST(ConsoleLogTest, AHookMayLogWithoutDeadlock)
{
    test::ConsoleCapture capture;
    auto previous = ConsoleLog::setCaptureHook([](LogLevel level, const std::string& text) {
        // Ends the recursion should the hook be called for its own line.
        if (text != "echo")
            ConsoleLog::write(level, "echo");
    });
    ConsoleLog::info("first");
    ConsoleLog::setCaptureHook(previous);
    ConsoleLog::info("second");
    EXPECT_TRUE(capture.contains("second"));
}

TEST(ConsoleLogTest, TheRecorderGetsEveryLevelButNotItsOwnLines)
{
    test::ConsoleCapture capture;
    std::vector<std::pair<LogLevel, std::string>> recorded;
    auto previous = ConsoleLog::setRecorder([&](LogLevel level, const std::string& text) {
        recorded.emplace_back(level, text);
        ConsoleLog::debug("recorded: " + text);
    });
    const std::pair<LogLevel, std::string> lines[] = {
        { LogLevel::Error, "an error" },
        { LogLevel::Warning, "a warning" },
        { LogLevel::Info, "start-up" },
        { LogLevel::Debug, "detail" },
    };
    for (const auto& [level, text] : lines)
        ConsoleLog::write(level, text);
    // Must come before "after" is logged, or recorded would hold a fifth line and no longer equal
    // expected.
    ConsoleLog::setRecorder(previous);
    ConsoleLog::info("after");
    const std::vector<std::pair<LogLevel, std::string>> expected(std::begin(lines), std::end(lines));
    EXPECT_EQ(recorded, expected);
    EXPECT_TRUE(capture.contains(LogLevel::Debug, "recorded: detail"));
    EXPECT_TRUE(capture.contains("after"));
}
