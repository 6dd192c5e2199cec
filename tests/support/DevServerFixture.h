#pragma once

#include "foundation/Result.h"
#include "support/ManualClockFixture.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly {
class RunLoop;
}

namespace tessaly::test {

struct DevServerOptions {
    // Lay the generated demo content under the temporary folder (replies, texts, catalogue).
    bool demoContent = true;
    // Check request signatures with this salt (handed over in a file, never on the command line).
    std::string salt;
    std::optional<std::string> clientVersions;
    std::optional<std::int64_t> serverTime; // a fixed server clock
    std::vector<std::string> extraArguments;
    // The server's address space, as `ulimit -v` sets it (kilobytes); none: the test's own.
    std::optional<std::uint64_t> addressLimitKb;
    // The file the server keeps its state in ("--state"), so a restart carries on where the last
    // process stopped; empty: the state lives in memory only.
    std::filesystem::path stateFile;
    // Who a fresh state plays ("--player"): the demo garden, a level-3 player whose tutorial is
    // done, unless a test asks for a player of the content ("tutorial": a new player).
    std::string player = "demo";
};

// The local game and content server, the built tessaly-devserver, as a child process on a free
// port, serving a temporary content folder laid over the generated demo content. Everything the
// server records or can be told goes through its control endpoint.
//
// The executable is found beside the test binary (both land in the build's bin folder) or at
// $TESSALY_DEVSERVER; the demo content in the build's "content" folder or $TESSALY_DEMO_CONTENT.
// A test target that uses this must depend on tessaly-devserver and tessaly_demo_content.
class DevServerProcess {
public:
    using Json = nlohmann::json;

    explicit DevServerProcess(DevServerOptions options = {});
    // Stops the server and removes the temporary folder.
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // Starts the server and returns once it answers.
    Status start();
    // Asks the server to stop and waits for it (then kills it if it hangs). Safe to call twice.
    void stop();
    // Ends the server at once (SIGKILL), as a crash or a pulled plug would: held requests are
    // never released and nothing is written on the way out. The content folder, the state file
    // and the port stay for restart(). Safe to call when it is not running.
    void kill();
    // Starts a new server process on the same content folder, state file and port as the last
    // one, and returns once it answers. The request log, faults and holds start empty.
    Status restart();
    bool isRunning() const { return m_pid > 0; }
    // The server's process id (for its processor time), -1 when it is not running.
    pid_t pid() const { return m_pid; }
    // Bounds the size of every file the running server writes (RLIMIT_FSIZE), as a full disk
    // would: a write past it fails. None lifts the bound. The next start has none.
    Status limitFileSize(std::optional<std::uint64_t> bytes);
    // The child's exit status after stop(), -1 before or when it did not exit normally.
    int exitStatus() const { return m_exitStatus; }

    int port() const { return m_port; }
    std::string baseUrl() const; // "http://127.0.0.1:<port>"
    std::string url(std::string_view pathAndQuery) const;
    std::string environmentUrl() const { return url("/environment.plist"); }
    std::string gatewayUrl() const { return url("/amf"); }
    // What the server wrote on its standard error, for failure messages.
    std::string serverOutput() const;

    // The temporary content folder, searched before the demo content: fixtures and files written
    // here answer from the next request on.
    const std::filesystem::path& contentFolder() const { return m_content; }
    Status writeReply(std::string_view command, std::string_view json);
    Status writeContentFile(std::string_view key, std::string_view bytes);

    // Faults (see apps/devserver/FaultRule.h for the JSON form).
    Result<int> addFault(const Json& rule);
    Status clearFaults();
    // Lets `count` held requests go; answers how many were.
    Result<std::size_t> release(std::size_t count = 1);
    Result<std::size_t> releaseAll();
    Result<std::size_t> heldCount();
    // Runs `loop` (so the client's request gets out) until `count` requests are held.
    bool waitForHeld(RunLoop& loop, std::size_t count = 1, double timeoutSeconds = 10);

    // The request log: one object per request (method, path, query, headers, and for the gateway
    // command, arguments, amfHeaders, signature; "fault" when one applied), oldest first.
    Result<std::vector<Json>> requestLog();
    // The log entries of one game-server command, or of one path.
    Result<std::vector<Json>> requestsFor(std::string_view command);
    Result<std::vector<Json>> requestsTo(std::string_view path);
    Status clearLog();
    // A POST to a control endpoint of the server's own stand-ins ("/_control/...").
    Status postControl(std::string_view path)
    {
        return control("POST", path).ok() ? Status() : Status::failure(std::string(path));
    }

    // A control request with a JSON body (POST) or none (GET); the answer's body.
    Result<std::string> controlJson(std::string_view path, const Json& body)
    {
        return control("POST", path, body.dump());
    }
    Result<std::string> controlGet(std::string_view path) { return control("GET", path); }

    // The player's state as the server keeps it (user, placed buildings, inventory), in the JSON
    // form of AMF values.
    Result<Json> playerState();
    Status resetPlayerState();
    // The social circle as the server keeps it: neighbours, requests, inbox, likes, gifts sent.
    Result<Json> socialState();
    // The game-server commands the server answered "unknown command", oldest first.
    Result<std::vector<std::string>> unknownCommands();
    Status setClientVersions(std::optional<std::string> versions);
    Status setServerTime(std::optional<std::int64_t> seconds);

    static std::filesystem::path executable();
    static std::filesystem::path demoContentFolder();
    // The state a --state file holds, as the JSON `tessaly-devserver --dump-state FILE` prints
    // ({"player", "social", "store"}); the file may be in use by a running server.
    static Result<Json> savedState(const std::filesystem::path& stateFile);

private:
    Result<std::string> control(std::string_view method, std::string_view path, const std::string& body = {});

    DevServerOptions m_options;
    std::filesystem::path m_folder; // temporary: content, salt, server output
    std::filesystem::path m_content;
    pid_t m_pid = -1;
    int m_port = -1;
    int m_exitStatus = -1;
};

// A test on a manual-clock main run loop with a running local server, started before the test
// and stopped after it. Override serverOptions() to start it differently.
class DevServerFixture : public ManualClockFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual DevServerOptions serverOptions() const { return {}; }

    DevServerProcess& server() { return *m_server; }

private:
    std::unique_ptr<DevServerProcess> m_server;
};

} // namespace tessaly::test
