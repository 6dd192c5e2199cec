/*
 * Pins down how script text becomes commands: one line is split into a step name and its words,
 * and a whole script into commands that remember their line. Faulty text must give an error, not a
 * shortened script.
 */
#include "script/ScriptParser.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

struct LineCase {
    // Also the suffix of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    const char* text;
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.label;
}

class ScriptLineTest : public ::testing::TestWithParam<LineCase> { };

TEST_P(ScriptLineTest, SplitsIntoNameAndWords)
{
    const auto& c = GetParam();
    auto command = ScriptParser::parseLine(c.text, 3);
    ASSERT_TRUE(command) << command.error();
    EXPECT_EQ(command->name, c.name);
    EXPECT_EQ(command->args, c.args);
    EXPECT_EQ(command->line, 3);
}

// Quotes and backslash escapes are resolved, but an argument that opens with a brace keeps its
// blanks and quotes: the JSON case yields two words, not five.
INSTANTIATE_TEST_SUITE_P(Lines, ScriptLineTest,
    ::testing::Values(LineCase { "plain", "tap id:settings", "tap", { "id:settings" } },
        LineCase { "blanks", "  wait\tnotification   system_ready  ", "wait", { "notification", "system_ready" } },
        LineCase { "quoted", R"(tap "text:确定 取消" taps 2)", "tap", { "text:确定 取消", "taps", "2" } },
        LineCase { "escapes", R"(post "a\"b\\c")", "post", { "a\"b\\c" } },
        LineCase { "json", R"(server fault {"kind": "status", "status": 503})", "server",
            { "fault", R"({"kind": "status", "status": 503})" } },
        LineCase { "nameOnly", "state", "state", {} }),
    [](const auto& info) { return info.param.label; });

TEST(ScriptParserTest, LeavesOutCommentsAndBlankLinesButCountsThem)
{
    auto script = ScriptParser::parse("# a comment\n\nstart\r\n  # indented comment\nstate garden\n");
    ASSERT_TRUE(script) << script.error();
    ASSERT_EQ(script->size(), 2u);
    EXPECT_EQ((*script)[0].line, 3);
    EXPECT_EQ((*script)[1].line, 5);
    EXPECT_EQ((*script)[1].text, "garden");
}

TEST(ScriptParserTest, AnUnclosedQuoteNamesItsLine)
{
    auto script = ScriptParser::parse("start\n\ntap \"text:OK\n");
    ASSERT_FALSE(script);
    EXPECT_EQ(script.error().rfind("line 3:", 0), 0u) << script.error();
}

TEST(ScriptParserTest, RefusesAnOversizedScript)
{
    std::string big(ScriptParser::kMaxBytes + 1, '#');
    EXPECT_FALSE(ScriptParser::parse(big));
}

TEST(ScriptParserTest, RefusesWhatIsNoScript)
{
    struct Case {
        std::string text;
        const char* says;
    };
    // The length 11 carries the NUL and what follows it; built from the bare literal, the string
    // would end after the newline.
    for (const Case& c : { Case { "", "has no steps" }, Case { "# a comment\n\n  \n", "has no steps" },
             Case { std::string("start\n\0\x01tap", 11), "is not text" }, Case { "start\n\xff\xfe\n", "is not text" },
             Case { "state \x1b[2J\n", "is not text" } }) {
        auto script = ScriptParser::parse(c.text);
        ASSERT_FALSE(script);
        EXPECT_NE(script.error().find(c.says), std::string::npos) << script.error();
    }
}

} // namespace
} // namespace tessaly
