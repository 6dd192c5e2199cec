/*
 * Runs the trace logger and checks what it leaves in its in-memory ring, its rotating files and
 * its ring dump. ScopeTrace writes a line on entry and another on destruction, and raises a depth
 * shared by the whole logger in between; freeLine writes a single line at that depth. The tests
 * write lines first, then read them back through ringLines or from the temporary folder and match
 * them against one regular expression per line shape. Nothing is recorded until init has
 * succeeded. The last test covers the helpers that hide sensitive values before they are logged.
 */
#include "server/Logger/ScopeTrace.h"
#include "server/Logger/TraceLogger.h"
#include "server/Logger/TraceMasking.h"

#include "foundation/FileUtils.h"
#include "src/server/ScopedEnvironment.h"
#include "support/ConsoleCapture.h"
#include "support/ScopedManualRunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tessaly {
namespace {

namespace fs = std::filesystem;

// One expression per line template.
const std::regex kEnterLine(
    R"(^(-{0,9})\[(NONE|ERR|WARN|INFO|VERB)\]\{\((\d+)\) (\d+)us,(\d+)bytes\(delta=(-?\d+)\)\[(.*)--(.*):(\d+)\](.*)\n$)");
// An enter line opens a brace that its leave line closes, and a free line does both. The groups
// are numbered differently per shape: here 9 is the scope's name and 10 its depth, while in the
// enter line the depth is 3, the name 7 and the message 10.
const std::regex kLeaveLine(
    R"(^(-{0,9})\[(NONE|ERR|WARN|INFO|VERB)\](\d+)us,(\d+)bytes\(delta=(-?\d+), total=(-?\d+), cost=(\d+), memDelta=(-?\d+)bytes\)\[(.*)\]\((\d+)\)\}\n$)");
// This shape carries no depth, function or file, just the line number in group 6 and the message
// in group 7.
const std::regex kScopeLine(
    R"(^(-{0,9})\[(NONE|ERR|WARN|INFO|VERB)\](\d+)us,(\d+)bytes\(delta=(-?\d+)\)\[:(\d+)\](.*)\n$)");
const std::regex kFreeLine(
    R"(^(-{0,9})\[(NONE|ERR|WARN|INFO|VERB)\]\{\((\d+)\) (\d+)us,(\d+)bytes\(delta=(-?\d+), cost=(\d+)\)\[(.*)--(.*):(\d+)\](.*)\}\n$)");

// Gives each test its own folder and a logger that has not been started, so a test picks its
// options and calls init itself. The console capture is declared first and therefore outlives the
// logger.
class TraceLoggerTest : public ::testing::Test {
protected:
    TraceLoggerTest()
        : m_folder(test::uniqueTempFolder("tessaly-trace"))
        , m_logger(std::make_unique<TraceLogger>())
    {
    }
    ~TraceLoggerTest() override
    {
        // The logger goes first because its destructor still writes waiting lines to its file; the
        // folder can be removed only after that.
        m_logger.reset();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Tests that read just the ring leave the file name empty; those that pass Logfile.txt find
    // the current file as 0_Logfile.txt.
    TraceLogger::Options options(int maxLevel = kTraceVerb, std::string fileName = {})
    {
        TraceLogger::Options o;
        o.maxLevel = maxLevel;
        o.fileName = std::move(fileName);
        o.folder = m_folder;
        return o;
    }

    std::string fileText(const std::string& name) const
    {
        // A file that cannot be read yields an empty string, so a search for a text in it simply
        // finds nothing.
        auto text = readTextFile(m_folder / name);
        return text.ok() ? text.value() : std::string();
    }

    std::vector<std::string> fileLines(const std::string& name) const
    {
        std::vector<std::string> lines;
        std::istringstream in(fileText(name));
        // getline drops the newline, and it is put back because the line expressions all end in
        // one.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line + "\n");
        return lines;
    }

    test::ConsoleCapture m_console;
    fs::path m_folder;
    std::unique_ptr<TraceLogger> m_logger;
};

TEST_F(TraceLoggerTest, EachLineTemplateHasItsShape)
{
    ASSERT_TRUE(m_logger->init(options()));
    {
        // The block matters: the leave line is written when the scope is destroyed, so the ring
        // holds all four lines only after the closing brace.
        ScopeTrace scope(*m_logger, kTraceInfo, "void Shop::buy(int)", "/src/garden/Shop.cpp", 42, "count={}", 3);
        scope.log(kTraceWarn, 43, "inside {}", "scope");
        m_logger->freeLine(kTraceErr, "free()", "/a/b/c.cpp", 7, "free text");
    }
    auto lines = m_logger->ringLines();
    ASSERT_EQ(lines.size(), 4u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, kEnterLine)) << lines[0];
    EXPECT_EQ(m[1], "");
    EXPECT_EQ(m[2], "INFO");
    EXPECT_EQ(m[3], "0");
    EXPECT_EQ(m[7], "void Shop::buy(int)");
    EXPECT_EQ(m[8], "Shop.cpp");
    EXPECT_EQ(m[9], "42");
    EXPECT_EQ(m[10], "count=3");
    ASSERT_TRUE(std::regex_match(lines[1], m, kScopeLine)) << lines[1];
    EXPECT_EQ(m[2], "WARN");
    EXPECT_EQ(m[6], "43");
    EXPECT_EQ(m[7], "inside scope");
    ASSERT_TRUE(std::regex_match(lines[2], m, kFreeLine)) << lines[2];
    EXPECT_EQ(m[1], "-"); // the free line takes the common depth
    EXPECT_EQ(m[3], "1");
    EXPECT_EQ(m[9], "c.cpp");
    EXPECT_EQ(m[11], "free text");
    ASSERT_TRUE(std::regex_match(lines[3], m, kLeaveLine)) << lines[3];
    EXPECT_EQ(m[2], "INFO");
    EXPECT_EQ(m[9], "void Shop::buy(int)");
    EXPECT_EQ(m[10], "0");
    EXPECT_EQ(m_logger->depth(), 0);
}

TEST_F(TraceLoggerTest, NamesAndMessagesAreDataNeverFormats)
{
    ASSERT_TRUE(m_logger->init(options()));
    {
        // Only the first "{}" after the line number is a format. The function name, the file name
        // and the argument must come out unchanged; a second formatting pass would try to expand
        // "{:>99999}" instead of printing it. The folder /tmp/ is dropped from the file name as
        // usual.
        ScopeTrace scope(*m_logger, kTraceInfo, "f%s%n{}{0}", "/tmp/%d{}.cpp", 1, "{}", "%s%n{:>99999}");
    }
    auto lines = m_logger->ringLines();
    ASSERT_EQ(lines.size(), 2u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, kEnterLine)) << lines[0];
    EXPECT_EQ(m[7], "f%s%n{}{0}");
    EXPECT_EQ(m[8], "%d{}.cpp");
    EXPECT_EQ(m[10], "%s%n{:>99999}");
    EXPECT_NE(lines[1].find("[f%s%n{}{0}]"), std::string::npos);
}

TEST_F(TraceLoggerTest, FilteredScopesStillCountDepth)
{
    ASSERT_TRUE(m_logger->init(options(kTraceInfo)));
    {
        // The outer scope is above the level limit and writes nothing, yet it raises the depth to
        // 1. So the inner scope's two lines show one dash and depth 1, and after both are gone the
        // depth is back to 0.
        ScopeTrace verbose(*m_logger, kTraceVerb, "outer", "o.cpp", 1, "hidden");
        ScopeTrace inner(*m_logger, kTraceInfo, "inner", "i.cpp", 2, "shown");
        m_logger->freeLine(kTraceVerb, "free", "f.cpp", 3, "hidden too");
    }
    auto lines = m_logger->ringLines();
    ASSERT_EQ(lines.size(), 2u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, kEnterLine));
    EXPECT_EQ(m[1], "-");
    EXPECT_EQ(m[3], "1");
    ASSERT_TRUE(std::regex_match(lines[1], m, kLeaveLine));
    EXPECT_EQ(m[1], "-");
    EXPECT_EQ(m[10], "1");
    EXPECT_EQ(m_logger->depth(), 0);
}

TEST_F(TraceLoggerTest, IndentStopsAtNineWhileTheDepthGoesOn)
{
    ASSERT_TRUE(m_logger->init(options()));
    std::vector<std::unique_ptr<ScopeTrace>> scopes;
    // Eleven nested scopes take the depths 0 to 10. The last enter line therefore reports depth 10
    // behind nine dashes, while the fourth has three dashes for depth 3.
    for (int i = 0; i < 11; ++i)
        scopes.push_back(
            std::unique_ptr<ScopeTrace>(new ScopeTrace(*m_logger, kTraceInfo, "f", "f.cpp", i, "level {}", i)));
    auto lines = m_logger->ringLines();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[10], m, kEnterLine));
    EXPECT_EQ(m[1], "---------");
    EXPECT_EQ(m[3], "10");
    ASSERT_TRUE(std::regex_match(lines[3], m, kEnterLine));
    EXPECT_EQ(m[1], "---");
    // Scopes are closed from the innermost outwards, as nested blocks would do it. Letting the
    // vector destroy them would leave the order open, since the standard does not fix it.
    while (!scopes.empty())
        scopes.pop_back();
    EXPECT_EQ(m_logger->depth(), 0);
    // A negative depth gives no indent at all.
    EXPECT_EQ(TraceLogger::indent(-3), "");
}

TEST_F(TraceLoggerTest, LongLinesAreCutInTheRingOnlyAndUtf8GoesWhole)
{
    ASSERT_TRUE(m_logger->init(options(kTraceVerb, "Logfile.txt")));
    std::string long600(600, 'x');
    m_logger->freeLine(kTraceInfo, "f", "f.cpp", 1, long600);
    m_logger->freeLine(kTraceInfo, "f", "f.cpp", 2, "时光机 ✓");
    auto ring = m_logger->ringLines();
    ASSERT_EQ(ring.size(), 2u);
    // The 600-character message makes a line longer than a ring entry holds, so the ring keeps its
    // first 511 bytes, whereas the file gets the whole line with its closing brace.
    EXPECT_EQ(ring[0].size(), 511u);
    auto file = fileLines("0_Logfile.txt");
    ASSERT_EQ(file.size(), 4u); // the header (two lines: ctime ends in a newline) and two lines
    EXPECT_NE(file[2].find(long600 + "}"), std::string::npos);
    EXPECT_GT(file[2].size(), 600u);
    EXPECT_NE(file[3].find("时光机 ✓}"), std::string::npos);
}

TEST_F(TraceLoggerTest, FilesRotateAtTheThresholdAndKeepTheNewestThree)
{
    // Lines written at once or waiting for the loop's turn: the files part at the same lines.
    std::vector<std::string> partings;
    for (const bool atTheTurn : { false, true }) {
        SCOPED_TRACE(atTheTurn ? "at the loop's turn" : "each line at once");
        test::ScopedManualRunLoop loop;
        // The second pass starts from an empty folder and a new logger, so both passes see the
        // same starting state and their results can be compared.
        for (const auto& entry : fs::directory_iterator(m_folder))
            fs::remove(entry.path());
        m_logger = std::make_unique<TraceLogger>();
        ASSERT_TRUE(writeFileAtomically(m_folder / "0_Logfile.txt", "previous run\n").ok());
        auto o = options(kTraceVerb, "Logfile.txt");
        o.bytesPerFile = 400; // about two lines per file
        if (atTheTurn)
            o.flushOnTurnOf = loop.loopShared();
        ASSERT_TRUE(m_logger->init(o));
        // The start shifts the previous run's file down.
        EXPECT_NE(fileText("1_Logfile.txt").find("previous run"), std::string::npos);

        for (int i = 0; i < 9; ++i)
            m_logger->freeLine(kTraceInfo, "f", "f.cpp", i, fmt::format("line-{}-{}", i, std::string(150, '.')));
        loop.loop().pump();
        EXPECT_FALSE(fs::exists(m_folder / "3_Logfile.txt"));
        std::string newest = fileText("0_Logfile.txt");
        std::string middle = fileText("1_Logfile.txt");
        std::string oldest = fileText("2_Logfile.txt");
        int opened = m_logger->filesOpened();
        EXPECT_GE(opened, 4);
        // Each header carries the running count of opened files. If five were opened, files 0, 1
        // and 2 carry 5, 4 and 3, which proves that these are the newest three in order.
        EXPECT_NE(newest.find("TotalLogFiles=" + std::to_string(opened) + "*"), std::string::npos);
        EXPECT_NE(middle.find("TotalLogFiles=" + std::to_string(opened - 1) + "*"), std::string::npos);
        EXPECT_NE(oldest.find("TotalLogFiles=" + std::to_string(opened - 2) + "*"), std::string::npos);
        EXPECT_NE(newest.find("line-8-"), std::string::npos);
        std::string parting;
        for (const std::string* file : { &oldest, &middle, &newest }) {
            for (int i = 0; i < 9; ++i)
                if (file->find(fmt::format("line-{}-", i)) != std::string::npos)
                    parting += std::to_string(i);
            parting += '|';
        }
        partings.push_back(parting);
        EXPECT_EQ(newest.find("line-0-"), std::string::npos);
        EXPECT_EQ(oldest.find("previous run"), std::string::npos);
        EXPECT_TRUE(m_console.contains("Opening Log file path="));
        // Headers end in ctime's own newline.
        EXPECT_TRUE(std::regex_search(
            newest, std::regex(R"(^\*\*\*\*\*\*Localtime=.*\n\*\*\*\*\*\*\*TotalLogFiles=\d+\*{9}\n)")));
    }
    // Equal fingerprints mean that waiting lines count towards the file size just as written ones
    // do; otherwise a flush of many lines at once would move the file boundaries.
    EXPECT_EQ(partings[0], partings[1]);
}

TEST_F(TraceLoggerTest, LinesWaitingForTheLoopsTurnReachTheFileInOrder)
{
    test::ScopedManualRunLoop loop;
    auto o = options(kTraceVerb, "Logfile.txt");
    o.flushOnTurnOf = loop.loopShared();
    ASSERT_TRUE(m_logger->init(o));
    // Reads the file anew on each call, so it shows what has been written by that moment and not
    // what the logger still holds.
    auto inFile = [&](const std::string& text) { return fileText("0_Logfile.txt").find(text) != std::string::npos; };

    struct Case {
        const char* name;
        int level;
        bool atOnce;
        std::function<void()> then; // what writes the line when it waited
    };
    // Warnings and errors are written at once; other levels wait for the loop's turn, a crash
    // flush or the logger's destruction. The last row destroys the logger, so it has to stay last:
    // a row after it would have none to write to.
    const Case cases[] = {
        { "info", kTraceInfo, false, [&] { loop.loop().pump(); } },
        { "verbose", kTraceVerb, false, [&] { m_logger->flushInCrash(); } },
        { "warning", kTraceWarn, true, nullptr },
        { "error", kTraceErr, true, nullptr },
        { "before-the-end", kTraceInfo, false, [&] { m_logger.reset(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_logger->freeLine(kTraceVerb, "f", "f.cpp", 1, fmt::format("{}-before", c.name));
        m_logger->freeLine(c.level, "f", "f.cpp", 2, fmt::format("{}-line", c.name));
        // This check comes before the row's own trigger runs, so it tells a line that is still
        // waiting from one that went straight to the file.
        EXPECT_EQ(inFile(fmt::format("{}-line", c.name)), c.atOnce);
        // A line that goes at once takes the ones waiting before it.
        EXPECT_EQ(inFile(fmt::format("{}-before", c.name)), c.atOnce);
        if (c.then)
            c.then();
        EXPECT_TRUE(inFile(fmt::format("{}-line", c.name)));
        const std::string text = fileText("0_Logfile.txt");
        EXPECT_LT(text.find(fmt::format("{}-before", c.name)), text.find(fmt::format("{}-line", c.name)));
    }
    // The turn asked for by a logger that is gone does nothing.
    loop.loop().pump();

    // A full block is written before the line that would overflow it, the turn or not.
    m_logger = std::make_unique<TraceLogger>();
    ASSERT_TRUE(m_logger->init(o));
    const std::string filler(200, '.');
    int lines = 0;
    // Stops at the first count whose fillers alone add up to kPendingBytes plus one more filler of
    // 200 bytes. With the line prefixes on top, the block must overflow at least once, whatever
    // its size.
    for (; std::size_t(lines) * filler.size() < TraceLogger::kPendingBytes + filler.size(); ++lines)
        m_logger->freeLine(kTraceInfo, "f", "f.cpp", lines, fmt::format("block-{}-{}", lines, filler));
    EXPECT_TRUE(inFile("block-0-"));
    EXPECT_FALSE(inFile(fmt::format("block-{}-", lines - 1)));
}

TEST_F(TraceLoggerTest, DumpWritesNewestFirstWithinItsBudget)
{
    ASSERT_TRUE(m_logger->init(options()));
    for (int i = 0; i < 10; ++i)
        m_logger->freeLine(kTraceInfo, "f", "f.cpp", i, fmt::format("n{} {}", i, std::string(237, 'd')));
    auto ring = m_logger->ringLines();
    // These bounds make the expected count certain: three such lines take at most 927 bytes and
    // four at least 1164, so a budget of 1000 runs out within the fourth.
    ASSERT_GT(ring.back().size(), 290u);
    ASSERT_LT(ring.back().size(), 310u);

    // Budget 1000 over lines of about 300 bytes: the header and four lines (the fourth passes).
    fs::path dump = m_folder / "LastCrashLogfile.txt";
    m_logger->dumpRing(1000, dump);
    auto bytes = readFile(dump);
    ASSERT_TRUE(bytes.ok());
    // Built from iterators because the dump ends each line with a zero byte, where a C string
    // would stop.
    std::string text(bytes->begin(), bytes->end());
    auto headerEnd = text.find("microsec*********\n");
    ASSERT_NE(headerEnd, std::string::npos);
    // The header's closing text is 18 characters long: 8 letters, 9 asterisks and the newline.
    std::string body = text.substr(headerEnd + 18);
    std::vector<std::string> dumped;
    for (std::size_t start = 0; start < body.size();) {
        auto zero = body.find('\0', start);
        ASSERT_NE(zero, std::string::npos);
        dumped.push_back(body.substr(start, zero - start));
        start = zero + 1;
    }
    ASSERT_EQ(dumped.size(), 4u);
    EXPECT_EQ(dumped[0], ring[9]);
    EXPECT_EQ(dumped[3], ring[6]);

    // A budget of 512 or less writes nothing at all.
    fs::path none = m_folder / "none.txt";
    m_logger->dumpRing(512, none);
    EXPECT_FALSE(fs::exists(none));
}

TEST_F(TraceLoggerTest, DumpAfterTheRingWrappedStartsWithTheLastLine)
{
    ASSERT_TRUE(m_logger->init(options()));
    for (int i = 0; i < 1500; ++i)
        m_logger->freeLine(kTraceInfo, "f", "f.cpp", i, fmt::format("n{}", i));
    EXPECT_EQ(m_logger->linesWritten(), 1500u);
    fs::path dump = m_folder / "dump.txt";
    m_logger->dumpRing(1 << 20, dump);
    auto bytes = readFile(dump);
    ASSERT_TRUE(bytes.ok());
    std::string text(bytes->begin(), bytes->end());
    std::size_t zeros = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\0'));
    // One zero byte per line makes this the ring's capacity. Of 1500 lines the last 1024 survive,
    // n476 to n1499, so n475 is the newest one lost.
    EXPECT_EQ(zeros, 1024u);
    auto first = text.find("microsec*********\n") + 18;
    EXPECT_NE(text.substr(first, 200).find("n1499}"), std::string::npos);
    EXPECT_NE(text.rfind("n476}"), std::string::npos);
    EXPECT_EQ(text.find("n475}"), std::string::npos);
}

TEST_F(TraceLoggerTest, FourThreadsNeverInterleave)
{
    ASSERT_TRUE(m_logger->init(options(kTraceVerb, "Logfile.txt")));
    constexpr int kPerThread = 250;
    std::vector<std::thread> threads;
    // Each thread fills its messages with its own letter, a for thread 0 up to d for thread 3, so
    // a line mixed from two threads would show foreign letters or break its shape.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                ScopeTrace scope(
                    *m_logger, kTraceInfo, "worker", "w.cpp", t, "T{}-{}-{}", t, i, std::string(64, 'a' + t));
                scope.log(kTraceInfo, i, "T{}-{}-inner-{}", t, i, std::string(64, 'a' + t));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    auto lines = fileLines("0_Logfile.txt");
    // Each round writes an enter, an inner and a leave line: 4 threads times 250 rounds times 3 is
    // 3000, plus the two header lines.
    ASSERT_EQ(lines.size(), 2u + 4 * kPerThread * 3); // the header takes two lines
    std::set<std::string> seen;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const auto& line = lines[i];
        std::smatch m;
        if (std::regex_match(line, m, kEnterLine) || std::regex_match(line, m, kScopeLine)) {
            // The message is the last group in both shapes, though it is number 10 in one and 7 in
            // the other.
            std::string message = m[m.size() - 1];
            std::smatch parts;
            ASSERT_TRUE(std::regex_match(message, parts, std::regex(R"(T(\d)-(\d+)-(inner-)?([a-d]{64}))"))) << line;
            EXPECT_EQ(parts[4].str(), std::string(64, 'a' + std::stoi(parts[1])));
            EXPECT_TRUE(seen.insert(message).second);
        } else {
            EXPECT_TRUE(std::regex_match(line, kLeaveLine)) << line;
        }
    }
    // Every message names its thread and round, so 2000 different ones show that none was lost or
    // written twice.
    EXPECT_EQ(seen.size(), 4u * kPerThread * 2);
    EXPECT_EQ(m_logger->depth(), 0);
}

TEST_F(TraceLoggerTest, StartsOnceAndIgnoresLinesBeforeTheStart)
{
    {
        // A scope opened before init stays unfilled and writes nothing, neither on entry nor on
        // leaving.
        ScopeTrace early(*m_logger, kTraceInfo, "early", "e.cpp", 1, "before start");
        EXPECT_FALSE(early.record().filled);
    }
    EXPECT_EQ(m_logger->linesWritten(), 0u);
    ASSERT_TRUE(m_logger->init(options(kTraceWarn)));
    // A second init is refused and changes nothing: the level stays at warnings, so the info line
    // below is filtered, and the other file is never created.
    EXPECT_FALSE(m_logger->init(options(kTraceVerb, "Other.txt")));
    m_logger->freeLine(kTraceInfo, "f", "f.cpp", 1, "filtered by the first start's level");
    EXPECT_EQ(m_logger->linesWritten(), 0u);
    EXPECT_FALSE(fs::exists(m_folder / "0_Other.txt"));
}

TEST(TraceMaskingTest, MasksIdentifiersAndSignatureOnly)
{
    // A masked value ends at the next "&" or "#", and the names and the order of the parameters
    // stay. mb_sig_time remains readable although its neighbours mb_sig_nonce and mb_sig_user are
    // hidden.
    EXPECT_EQ(maskSensitiveQuery("http://h/g?apn_cert_type=200&device_id=abc&locale=zh_cn/&mb_sig_nonce=ff&"
                                 "mb_sig_time=1&mb_sig_user=123&sn_type=fbm&tz=0&initialAMFRequest=1"),
        "http://h/g?apn_cert_type=200&device_id=***&locale=zh_cn/&mb_sig_nonce=***&mb_sig_time=1&mb_sig_user=***&"
        "sn_type=fbm&tz=0&initialAMFRequest=1");
    EXPECT_EQ(maskSensitiveQuery("http://h/g"), "http://h/g");
    EXPECT_EQ(maskSensitiveQuery("http://h/g?mb_sig_user=x#frag"), "http://h/g?mb_sig_user=***#frag");
    // The shape gives just the type and the size, so neither keys nor contents reach the log.
    EXPECT_EQ(describeShape(Value::dictionary({ { "device_id", "secret" } })), "dictionary{1}");
    EXPECT_EQ(describeShape(Value::array({ 1, "secret" })), "array[2]");
    EXPECT_EQ(describeShape(Value("secret")), "string(6 bytes)");
    EXPECT_EQ(describeShape(Value::object("ErrorVO", Dictionary { { "errCode", 1 } })), "object ErrorVO{1}");
}

} // namespace
} // namespace tessaly
