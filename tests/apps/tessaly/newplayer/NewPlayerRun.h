#pragma once

// What the new player's runs share: the game-server commands a run sent as the server logged them,
// their comparison with an expected log beside the tests (the first difference printed, the file
// rewritten on request), and the reads of the server's state through its control endpoint.

#include "support/DevServerFixture.h"
#include "support/ExpectedFiles.h"
#include "support/GameSession.h"
#include "support/ReadyMark.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test::newplayer {

using Json = nlohmann::json;

// The folder of the runs: their expected logs and scripts.
std::filesystem::path runFolder();

// True for a device variant of a long walk in the sanitizer build, which the walk then skips: the
// variants run the iPad walk's code with the small screens' layouts, and the sanitizers already see
// that code in the iPad walks (headless and windowed) and the layouts in the phone session tests,
// while each variant costs minutes of a sanitized game. The plain build runs every variant.
bool sanitizedVariant(bool deviceVariant);

// The pending receipts file wherever the home keeps it (empty when there is none).
std::filesystem::path pendingReceiptsFile(const std::filesystem::path& home);

// The sequence number of the server's newest log entry (0 for an empty log).
std::uint64_t lastLogSeq(DevServerProcess& server);

// In which order the commands are listed: as they reached the server, or as one client process
// made them (its remoting response numbers "/N"), which two calls started in the same turn keep
// however their requests race to the server.
enum class CommandOrder { Arrival, Client };

// The game-server commands the server logged after entry `afterSeq`, oldest first, each as
// {"command", "arguments"}: headers, signatures and nonces are left out.
Json gameCommandsAfter(DevServerProcess& server, std::uint64_t afterSeq, CommandOrder order = CommandOrder::Arrival);

// Empty when the two logs agree (the independent start-up commands in either order); otherwise the
// first difference, by its position.
std::string firstDifference(const Json& expected, const Json& actual);

// Compares `actual` with the expected log in `file`, or writes it there when a rewrite was asked
// for (then `rewritten` is set and the caller skips the rest of the comparison).
::testing::AssertionResult matchesExpectedLog(const std::filesystem::path& file, const Json& actual, bool& rewritten);

// Every command the server answered had an answer of its own: none met "unknown command".
::testing::AssertionResult noUnknownCommands(DevServerProcess& server);

// A number as the server keeps it (AMF values often carry numbers as strings).
long long numberOf(const Json& value);

// A temporary folder for the processes' homes and outputs, removed with it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The last printed state of `name` among a script's state lines (each begins with its "line"), or null.
Json lastState(const std::string& out, const std::string& name);

// Real processes on one home against a server of their own: the server starts before each case
// (with `serverOptions()`) and must have stopped cleanly after it.
class ProcessRunFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual DevServerOptions serverOptions() const { return {}; }
    std::filesystem::path home() const { return m_scratch.path() / "home"; }

    ScratchFolder m_scratch;
    std::unique_ptr<DevServerProcess> m_server;
};

// The runs of a paying player: the server keeps its state on disk ("server-state.json" in the
// scratch folder), so it can be killed and started again on what it answered.
class PaidRunFixture : public ProcessRunFixture {
protected:
    DevServerOptions serverOptions() const override;
    // The player's gold on the server's record; -1 when it cannot be read.
    long long serverGold();
    // The receipts the server issued, by transaction: whether each was credited.
    std::map<std::string, bool> serverReceipts();
    // The game running `script` on the shared home, working in the folder `name` of its own;
    // `options` may signal it. Real time bounds only a hung run.
    ProcessRun launch(
        const std::string& name, const char* script, const ProcessOptions& options = {}, const char* edition = "zh_cn");
};

// A game session in this process whose server log is marked at "system_ready" (`m_ready`).
class MarkedSessionFixture : public GameSessionFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<ReadyMark> m_ready;
};

} // namespace tessaly::test::newplayer
