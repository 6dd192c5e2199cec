/*
 * Turns the server's request log into a plain list of commands that a test can compare with a JSON
 * file, and holds the fixtures that run a game against a server. A test takes a mark with
 * `lastLogSeq`, lets the game act, collects what came after the mark with `gameCommandsAfter` and
 * passes it to `matchesExpectedLog`, which leaves the comparison to `firstDifference`. The process
 * fixtures share one scratch folder and one server per test, so successive launches meet the same
 * home and the same record.
 */
#include "NewPlayerRun.h"

#include "foundation/BuildInfo.h"
#include "foundation/FileUtils.h"
#include "store/PendingReceipts.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <stdlib.h>

namespace tessaly::test::newplayer {

namespace fs = std::filesystem;

std::filesystem::path pendingReceiptsFile(const std::filesystem::path& home)
{
    // The error code keeps a missing or unreadable home from throwing: the walk ends and the empty
    // path is returned, as when nothing matches.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->path().filename() == PendingReceipts::kFileName)
            return it->path();
    return {};
}

fs::path runFolder()
{
    return TESSALY_NEWPLAYER_RUN_DIR;
}

bool sanitizedVariant(bool deviceVariant)
{
    return deviceVariant && isSanitizerBuild();
}

std::uint64_t lastLogSeq(DevServerProcess& server)
{
    auto log = server.requestLog();
    // A log that cannot be read gives 0 just as an empty one does, and `gameCommandsAfter` with 0
    // then takes in every numbered command.
    return log && !log->empty() ? log->back().value("seq", std::uint64_t { 0 }) : 0;
}

Json gameCommandsAfter(DevServerProcess& server, std::uint64_t afterSeq, CommandOrder order)
{
    Json out = Json::array();
    auto log = server.requestLog();
    if (!log)
        return out;
    std::vector<std::pair<long long, Json>> commands;
    for (const Json& entry : *log) {
        // An entry without a "seq" counts as 0, so it is dropped whatever the mark is.
        if (entry.value("seq", std::uint64_t { 0 }) <= afterSeq || !entry.contains("command"))
            continue;
        const std::string response = entry.value("response", std::string());
        // Skips the leading slash, and `atoll` stops at the first character that is no digit:
        // "/12/onResult" gives 12. A missing or one-character response gives 0 and sorts ahead of
        // the numbered ones.
        const long long number = response.size() > 1 ? std::atoll(response.c_str() + 1) : 0;
        commands.push_back(
            { number, { { "command", entry["command"] }, { "arguments", entry.value("arguments", Json()) } } });
    }
    // The sort has to be stable so that commands with equal numbers, such as those left at 0, stay
    // in the order they arrived.
    if (order == CommandOrder::Client)
        std::stable_sort(
            commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [number, command] : commands)
        out.push_back(std::move(command));
    return out;
}

std::string firstDifference(const Json& expectedLog, const Json& actualLog)
{
    // Both sides go through the same sorting, so the positions reported below count from 1 in the
    // sorted lists, not in the raw logs.
    const Json expected = withStartupCommandsSorted(expectedLog);
    const Json actual = withStartupCommandsSorted(actualLog);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i >= actual.size())
            return "request " + std::to_string(i + 1) + ": expected " + expected[i].dump() + ", the run sent no more";
        if (expected[i] != actual[i])
            return "request " + std::to_string(i + 1) + ": expected " + expected[i].dump() + "\n  but got "
                + actual[i].dump();
    }
    // The loop ends with the expected list, so surplus commands show up only here: with 3 expected
    // and 5 sent, the message names request 4.
    if (actual.size() > expected.size())
        return "request " + std::to_string(expected.size() + 1) + ": unexpected " + actual[expected.size()].dump();
    return {};
}

::testing::AssertionResult matchesExpectedLog(const fs::path& file, const Json& actual, bool& rewritten)
{
    rewritten = false;
    if (rewriteExpectedRequested()) {
        std::ofstream out(file);
        out << actual.dump(2) << "\n";
        if (!out)
            return ::testing::AssertionFailure() << "cannot write " << file;
        rewritten = true;
        return ::testing::AssertionSuccess() << "wrote " << file;
    }
    const Json expected = readJsonFile(file);
    if (!expected.is_array())
        return ::testing::AssertionFailure() << file << " is no JSON list (run with --rewrite-expected to write it)";
    const std::string difference = firstDifference(expected, actual);
    if (!difference.empty())
        return ::testing::AssertionFailure() << file.filename() << ", " << difference;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult noUnknownCommands(DevServerProcess& server)
{
    auto unknown = server.unknownCommands();
    if (!unknown)
        return ::testing::AssertionFailure() << unknown.error();
    if (unknown->empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "the server had no answer (unknown command) for:";
    for (const std::string& command : *unknown)
        failure << " " << command;
    return failure;
}

// Text is read up to its first non-digit, so "20" gives 20 and an empty string 0, while null, a
// list or an object gives -1.
long long numberOf(const Json& value)
{
    if (value.is_number())
        return value.get<long long>();
    if (value.is_string())
        return std::atoll(value.get<std::string>().c_str());
    return -1;
}

ScratchFolder::ScratchFolder()
{
    // `mkdtemp` writes the chosen name over the X's, hence the writable string. The path is set
    // only on success; an empty one marks the failure, which `ProcessRunFixture::SetUp` asserts on
    // and the destructor skips.
    std::string pattern = (fs::temp_directory_path() / "tessaly-newplayer-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    if (!m_path.empty())
        removePath(m_path);
}

Json lastState(const std::string& out, const std::string& name)
{
    Json found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("{\"line\":", 0) != 0)
            continue;
        // Parsing without exceptions turns a line cut short by a kill into a discarded value,
        // which is no object and is passed over.
        Json state = Json::parse(line, nullptr, false);
        if (state.is_object() && state.contains(name))
            found = state[name];
    }
    return found;
}

void ProcessRunFixture::SetUp()
{
    ASSERT_FALSE(m_scratch.path().empty());
    // `serverOptions()` is virtual, so it is called here and not in a constructor, where a derived
    // fixture's override would not be reached yet.
    m_server = std::make_unique<DevServerProcess>(serverOptions());
    const Status started = m_server->start();
    ASSERT_TRUE(started.ok()) << started.error();
    std::filesystem::create_directories(home());
}

void ProcessRunFixture::TearDown()
{
    // The server is absent if `SetUp` stopped early, and not running if the test killed it; the
    // exit status is checked only for one stopped here.
    if (m_server && m_server->isRunning()) {
        m_server->stop();
        EXPECT_EQ(m_server->exitStatus(), 0) << m_server->serverOutput();
    }
}

void MarkedSessionFixture::SetUp()
{
    // Before the game's own observers of "system_ready", which the session's boot registers.
    m_ready = std::make_unique<ReadyMark>([this] { return lastLogSeq(server()); });
    GameSessionFixture::SetUp();
}

void MarkedSessionFixture::TearDown()
{
    // The reverse of `SetUp`: the mark stays in place until the session is down.
    GameSessionFixture::TearDown();
    m_ready.reset();
}

DevServerOptions PaidRunFixture::serverOptions() const
{
    DevServerOptions options;
    options.stateFile = m_scratch.path() / "server-state.json";
    return options;
}

long long PaidRunFixture::serverGold()
{
    auto player = m_server->playerState();
    return player && player->is_object() ? numberOf((*player)["user"]["real_cash"]) : -1;
}

std::map<std::string, bool> PaidRunFixture::serverReceipts()
{
    std::map<std::string, bool> issued;
    auto reply = m_server->controlGet("/_control/store");
    const Json store = reply ? Json::parse(*reply, nullptr, false) : Json();
    for (const Json& entry : store.value("receipts", Json::array()))
        issued[entry.value("transaction", "")] = entry.value("credited", false);
    return issued;
}

ProcessRun PaidRunFixture::launch(
    const std::string& name, const char* script, const ProcessOptions& options, const char* edition)
{
    // A headless run draws every tick on the software GL driver; the bound only meets a hung run.
    constexpr double kRunSeconds = 600;
    const std::filesystem::path folder = m_scratch.path() / name;
    std::filesystem::create_directories(folder);
    return runTessaly(folder,
        { "--environment", m_server->environmentUrl(), "--home", home().string(), "--edition", edition, "--script",
            (runFolder() / script).string() },
        kRunSeconds, options);
}

} // namespace tessaly::test::newplayer
