#include "NewPlayerRun.h"

#include "foundation/NotificationCenter.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace tessaly::test::newplayer {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemReady = "system_ready";

} // namespace

fs::path runFolder()
{
    return TESSALY_NEWPLAYER_RUN_DIR;
}

std::uint64_t lastLogSeq(DevServerProcess& server)
{
    auto log = server.requestLog();
    return log && !log->empty() ? log->back().value("seq", std::uint64_t { 0 }) : 0;
}

Json gameCommandsAfter(DevServerProcess& server, std::uint64_t afterSeq)
{
    Json out = Json::array();
    auto log = server.requestLog();
    if (!log)
        return out;
    for (const Json& entry : *log) {
        if (entry.value("seq", std::uint64_t { 0 }) <= afterSeq || !entry.contains("command"))
            continue;
        out.push_back({ { "command", entry["command"] }, { "arguments", entry.value("arguments", Json()) } });
    }
    return out;
}

std::string firstDifference(const Json& expected, const Json& actual)
{
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i >= actual.size())
            return "request " + std::to_string(i + 1) + ": expected " + expected[i].dump() + ", the run sent no more";
        if (expected[i] != actual[i])
            return "request " + std::to_string(i + 1) + ": expected " + expected[i].dump() + "\n  but got "
                + actual[i].dump();
    }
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

long long numberOf(const Json& value)
{
    if (value.is_number())
        return value.get<long long>();
    if (value.is_string())
        return std::atoll(value.get<std::string>().c_str());
    return -1;
}

ReadyMark::ReadyMark(std::function<std::uint64_t()> newestSeq)
{
    auto seq = m_seq;
    auto posted = m_posted;
    NotificationCenter::defaultCenter().addObserver(kSystemReady, nullptr, std::weak_ptr<const void>(m_owner),
        [newestSeq = std::move(newestSeq), seq, posted](const Notification&) {
            if (*posted)
                return;
            *posted = true;
            *seq = newestSeq();
        });
}

ReadyMark::~ReadyMark()
{
    NotificationCenter::defaultCenter().removeObserver(m_owner.get());
}

} // namespace tessaly::test::newplayer
