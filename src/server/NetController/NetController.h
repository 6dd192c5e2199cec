#pragma once

#include "foundation/Value.h"
#include "server/NetController/AMFRemotingCall.h"
#include "server/NetController/AMFRemotingCallDelegate.h"
#include "server/ServerCommands.h"
#include "server/ServerSettings.h"
#include "server/boot/StartupDone.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class IBackEndServiceManager;
class IResourceLoadDescriptor;
class NetControllerDelegate;
class RecordRegistry;
class Timer;

// The one gateway to the network. Reads the environment configuration at start, resolves the
// game server's address, asks for the server's meta data, and sends every game-server command
// as a remoting call: calls wait until the meta data has arrived, a failed call is resent twice
// (once after a time-out), and after its last failure sending stops and the connection-error
// popup is shown. A command
// that is not a plain read is never resent once it may have reached the server (ResendPolicy):
// it fails at once through the reply handler. Replies go to the reply handler (the data
// manager), the meta data to itself; a reply announcing a newer client version opens the
// forced-update popup and that reply and every later one are dropped. Also starts the asset
// pipeline's content downloads and answers the configured addresses. Main thread only.
class NetController : public AMFRemotingCallDelegate, public std::enable_shared_from_this<NetController> {
public:
    static constexpr const char* kMetaDataCommand = commandName(ServerCommand::ServiceMetaGetMetaData);
    static constexpr const char* kMetaDataCoreCommand = commandName(ServerCommand::ServiceMetaCoreGetMetaData);
    static constexpr const char* kLogClientErrorCommand = commandName(ServerCommand::ErrorLogClientError);
    // Resends of a failed call; after a time-out only the last one is made.
    static constexpr int kMaxResends = 2;
    // The hosted environment list's default address; the setting may name another.
    static constexpr const char* kHostedEnvironmentURL = ServerSettings::kDefaultHostedEnvironmentURL;
    // While the connection-error popup is up the server is asked for its meta data this often; its
    // answer closes the popup and sends the held calls.
    static constexpr double kServerProbeSeconds = 5;

    explicit NetController(ServerSettings settings = {});
    ~NetController() override;

    // The controller of the innermost server session that holds one, made on first ask with the
    // bundle's settings; tests hold their own in a session of theirs.
    static std::shared_ptr<NetController> instance();

    // Not owned.
    void setBackEndServiceManager(std::weak_ptr<IBackEndServiceManager> manager)
    {
        _backendManager = std::move(manager);
    }
    void setSettings(ServerSettings settings) { m_settings = settings; }
    const ServerSettings& settings() const { return m_settings; }
    // The record classes replies may instantiate; null: the program's shared registry.
    void setRecordRegistry(std::shared_ptr<const RecordRegistry> registry) { m_registry = std::move(registry); }

    // Start-up: stop sending, cancel everything running, and (with NO) read the configuration.
    void onDesync(bool desync);
    // The start-up's first job ends with the first meta data: `done` hears of it then.
    void reportFirstMetaData(StartupDone done) { m_firstMetaData = std::move(done); }
    void getEnvironmentConfigFile();
    void getServiceMetaData();

    // Sends a command (or holds it until the meta data). The delegate of the remoting call is
    // `delegate` or, when that is empty, the controller itself.
    void callService(std::string_view command, std::int32_t parserType, Value args,
        std::optional<objcCallback> onSuccess, std::optional<objcCallback> onFailure,
        std::weak_ptr<AMFRemotingCallDelegate> delegate = {});
    // The address of a call: the signed query, plus "initialAMFRequest=1" before the first meta data.
    std::string getParametersURL();

    // AMFRemotingCallDelegate
    void remotingCallDidFinishLoading(
        AMFRemotingCall& call, const Value& receivedObject, const std::optional<std::string>& clientVersion) override;
    void remotingCallDidFailWithError(AMFRemotingCall& call, const CallError& error) override;
    void remotingCallDidReceiveResponse(AMFRemotingCall& call, const UrlResponse& response) override;
    void remotingCallDidReceiveData(AMFRemotingCall& call, std::span<const std::uint8_t> bytes) override;

    void onMetaData(const Value& vo);
    // YES when the reply must be dropped (an update is required).
    bool CheckForupdate(const std::optional<std::string>& clientVersions);
    void onServiceCallError(const CallError* error);
    bool isDataSourceAvailable();
    void cancelAllRequests();
    void queueServiceCall(std::shared_ptr<AMFRemotingCall> call);

    // While one lives, the replies to the calls made reach their callers in the order the calls
    // were made, whatever order the server answers them in: calls sent together are handled as
    // they would be one after another. It lives in one scope, shorter than the controller's. A call that ends without a
    // reply (cancelled, or held after its last failure) lets the next ones through.
    class ReplyOrder {
    public:
        explicit ReplyOrder(NetController& net);
        ~ReplyOrder();
        ReplyOrder(const ReplyOrder&) = delete;
        ReplyOrder& operator=(const ReplyOrder&) = delete;

    private:
        NetController& m_net;
    };
    // Replies that arrived ahead of an earlier call's and wait for it.
    std::size_t waitingReplyCount() const { return m_parkedReplies.size(); }

    // Content downloads: never held; starting one lets calls made afterwards go out at once.
    void makeRequest(const std::string& url, std::weak_ptr<IResourceLoadDescriptor> descriptor);
    void resourceLoadCompleteOrFailed(NetControllerDelegate* download);

    // Configured addresses and values.
    std::string getGatewayURL() const;
    std::string getCDNBaseURL() const;
    std::string getCDNCatalogURL() const;
    std::int32_t getCDNCatalogAssetsVersion() const { return _catalogAssetsVersion; }
    std::string getCDNCatalogAssetsXMLURL() const;
    std::string getCDNInAppPurchaseURL() const;
    std::string getInAppPurchaseVersion() const;
    std::string getBIURL() const;
    std::string getBILangCode() const;
    std::string getBIAppTag() const;
    // The Facebook service and application of this environment; "" when it has none.
    std::string getFacebookURL() const;
    std::string getFacebookAppId() const;
    std::string getMicroblogURL() const;
    // The purchase store of this environment; "" when it has none.
    std::string getStoreURL() const;
    std::int32_t getBILogThreshold() const;
    bool readLocal() const;
    std::int32_t gameVersion() const { return _gameVersion; }
    std::int32_t catalogVersion() const { return _catalogVersion; }

    // State, for the developer console and tests.
    bool canSend() const { return _canSend; }
    bool initialLoginRequest() const { return _initialLoginRequest; }
    bool updateRequired() const { return m_updateRequired; }
    bool isProbingServer() const { return m_serverProbe != nullptr; }
    const Value& configDictionary() const { return _configDictionary; }
    std::size_t runningCallCount() const { return _requests.size(); }
    std::size_t runningDownloadCount() const { return m_downloads.size(); }
    std::size_t heldCallCount() const { return _queuedServiceRequests.size(); }
    const std::vector<std::shared_ptr<AMFRemotingCall>>& runningCalls() const { return _requests; }
    const std::vector<std::shared_ptr<AMFRemotingCall>>& heldCalls() const { return _queuedServiceRequests; }

    // The connection-error text for reachability, in simplified or traditional characters.
    static std::string connectionErrorText(bool reachable, bool simplified);

private:
    std::shared_ptr<AMFRemotingCall> takeRunning(AMFRemotingCall& call);
    void addRunning(const std::shared_ptr<AMFRemotingCall>& call);
    void prepare(AMFRemotingCall& call);
    void setVersionHeaders(AMFRemotingCall& call, bool all);
    std::string configString(std::string_view key) const;
    // A write that may have reached the server fails at once through the reply handler.
    void failUnconfirmedWrite(AMFRemotingCall& call, const CallError& error);
    // The reply of a call in a reply order is handed on now when every earlier call of the order
    // has been, else kept until then; `deliver` is empty for a call that ends without a reply.
    void deliverInOrder(const AMFRemotingCall& call, std::function<void()> deliver);
    void finishLoading(
        AMFRemotingCall& call, const Value& receivedObject, const std::optional<std::string>& clientVersion);
    void startServerProbe();
    void stopServerProbe();
    void probeServer();

    ServerSettings m_settings;
    std::shared_ptr<const RecordRegistry> m_registry;
    bool _canSend = false;
    std::int32_t _gameVersion = -1;
    std::int32_t _catalogVersion = -1;
    std::int32_t _catalogAssetsVersion = 0;
    std::int32_t _clientSSTS = -1;
    bool _initialLoginRequest = true;
    StartupDone m_firstMetaData;
    std::optional<std::string> _cdnInAppPurchaseVersion;
    std::optional<std::string> _cdnInAppPurchaseOsterlinVersion;
    std::vector<std::shared_ptr<AMFRemotingCall>> _requests;
    std::vector<std::shared_ptr<NetControllerDelegate>> m_downloads;
    std::vector<std::shared_ptr<AMFRemotingCall>> _queuedServiceRequests;
    Value _configDictionary = Value::dictionary();
    std::weak_ptr<IBackEndServiceManager> _backendManager;
    bool m_updateRequired = false;
    std::shared_ptr<Timer> m_serverProbe;
    // Reply orders open, the tickets of the calls made in one, the next ticket to hand on, and
    // the replies that wait for an earlier one (empty: a call that ended without a reply).
    int m_replyOrders = 0;
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_deliverTicket = 0;
    std::map<const AMFRemotingCall*, std::uint64_t> m_tickets;
    std::map<std::uint64_t, std::function<void()>> m_parkedReplies;
    bool m_delivering = false;
};

} // namespace tessaly
