#pragma once

#include "AmfGateway.h"
#include "ContentFolder.h"
#include "DevServerSettings.h"
#include "FacebookStandIn.h"
#include "FaultTable.h"
#include "HoldGate.h"
#include "HttpFront.h"
#include "MicroblogStandIn.h"
#include "PlayerState.h"
#include "ReplayGuard.h"
#include "RequestLog.h"
#include "SlowPeerGuard.h"
#include "StateFile.h"
#include "StoreState.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tessaly::devserver {

// The local game and content server on 127.0.0.1:
//   GET  /environment.plist    the environment configuration, pointing at this server
//   GET  /gateway?mb_sig_user= the game server's address
//   POST /amf                  the remoting gateway
//   GET  /cdn/<key>            the content folder's files (also /cdn/catalog/<key>)
//   GET  /bi/...               the studio's analytics feed; POST /itslBI/<operation> the partner's
//   /fb/...                    the Facebook stand-in (FacebookStandIn.h)
//   /store/...                 the purchase store stand-in (DevServerStore.cpp)
//   /_control/...              log, faults, holds, state and settings for tests (never logged)
// Every other request is logged and answered 404. A request whose head passes RequestHeadLimits
// (RequestHead.h) is answered 414 or 400 before any routing, and logged with "refused": why.
class DevServer {
public:
    explicit DevServer(DevServerSettings settings);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds and starts serving on its own threads.
    Status start();
    // Lets held requests go and stops; safe to call twice.
    void stop();

    int port() const { return m_port; }
    std::string baseUrl() const; // "http://127.0.0.1:<port>"
    std::string environmentUrl() const;
    // The environment property list's dictionary.
    Value environment() const;

    RequestLog& requestLog() { return m_log; }
    SlowPeerGuard& slowPeerGuard() { return m_guard; }
    FaultTable& faults() { return m_faults; }
    HoldGate& holds() { return m_holds; }
    PlayerState& playerState() { return m_state; }
    StoreState& storeState() { return m_store; }
    // Writes what changed of the state to the state file (--state); a no-op without one. A failure
    // says why the change is not on disk.
    Status persistState();
    // A change of the state answered only once it is on disk: `change` runs while no other change
    // can, then the state is written; when it cannot be, the state goes back to what it was before
    // `change` and the failure is answered, and the caller refuses the request with it (the client
    // keeps what it sent and sends it again later).
    Status commitChange(const std::function<void()>& change);

    void setServerTime(std::optional<std::int64_t> seconds);
    std::int64_t serverTime() const;
    void setClientVersions(std::optional<std::string> versions);

    static constexpr std::string_view kEnvironmentPath = "/environment.plist";
    static constexpr std::string_view kGatewayLookupPath = "/gateway";
    static constexpr std::string_view kGatewayPath = "/amf";
    static constexpr std::string_view kContentPath = "/cdn";
    static constexpr std::string_view kStudioFeedPath = "/bi/track";
    static constexpr std::string_view kPartnerFeedPrefix = "/itslBI/";
    static constexpr std::string_view kFacebookPrefix = "/fb";
    static constexpr std::string_view kMicroblogPrefix = "/mb";
    static constexpr std::string_view kStorePrefix = "/store";
    static constexpr std::size_t kThreads = 64;
    // The executable's malloc arenas for those threads (see main.cpp).
    static constexpr int kMallocArenas = 2;
    // The executable's thread stacks (see main.cpp): the workers' deepest path is a 256-level
    // remoting body, far below this; the default (the stack limit, often 8 MB) would reserve
    // half a gigabyte for 64 workers.
    static constexpr std::size_t kThreadStackBytes = std::size_t { 2 } << 20;
    // Each held request keeps a thread; the rest stay free for traffic and the control endpoint.
    static constexpr std::size_t kMaxHeld = 48;

private:
    enum class Route {
        Environment,
        GatewayLookup,
        Gateway,
        Content,
        StudioFeed,
        PartnerFeed,
        Facebook,
        Microblog,
        NotFound
    };
    struct Answer {
        int status = 200;
        std::string contentType = "text/plain; charset=utf-8";
        std::string body;
    };

    void addRoutes();
    void addControlRoutes();
    // In DevServerStore.cpp: the store endpoint, its control routes, and the state file.
    void addStoreRoutes();
    // A store route's answer under the fault rules that name its path: `carryOut` makes the answer
    // unless the fault answers in its place (a dropped connection carries out nothing).
    void answerStoreRoute(const HttpRequest& request, HttpResponse& response,
        const std::function<std::pair<int, std::string>()>& carryOut);
    // Reads the state file; `restored` tells whether it held a state.
    Status restoreState(bool& restored);
    // Seeds the player anew from the bootstrap fixture and the content's "players/NAME.json".
    Status reseedPlayer(const std::string& name);
    // After a write the disk refused: the parts the change may have touched, as the disk holds them.
    void undoUnsaved();
    void handle(const HttpRequest& request, HttpResponse& response, Route route);
    Answer answerGateway(
        const AmfRequest& amf, const std::optional<FaultRule>& fault, bool badSignature, ReplayGuard::Verdict replay);
    // Every call of a request whose change could not be saved, refused with the reason.
    Answer refuseUnsaved(const AmfRequest& amf, const std::string& reason) const;
    Answer answerContent(const HttpRequest& request);
    void deliver(HttpResponse& response, Answer answer, const std::optional<FaultRule>& fault);
    std::optional<std::string> clientVersions() const;

    DevServerSettings m_settings;
    ContentFolder m_content;
    FacebookStandIn m_facebook { m_content };
    MicroblogStandIn m_microblog;
    RequestLog m_log;
    FaultTable m_faults;
    HoldGate m_holds;
    PlayerState m_state;
    StoreState m_store;
    StateFile m_stateFile;
    std::mutex m_commitMutex; // one change and its write at a time (commitChange)
    std::uint64_t m_socialWritten = ~std::uint64_t { 0 }; // the circle's changes() when last written
    AmfGateway m_gateway;
    SlowPeerGuard m_guard;
    ReplayGuard m_replays;

    std::unique_ptr<HttpFront> m_server;
    int m_port = -1;

    mutable std::mutex m_settingsMutex;
    std::optional<std::int64_t> m_serverTime;
    std::optional<std::string> m_clientVersions;
};

} // namespace tessaly::devserver
