#include "server/NetController/NetController.h"

#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/DeviceInfo.h"
#include "foundation/Reachability.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "foundation/UrlSession.h"
#include "server/Backend/IBackEndServiceManager.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/ErrorVO.h"
#include "server/Logger/TraceLog.h"
#include "server/Logger/TraceMasking.h"
#include "server/NetController/IErrorTracker.h"
#include "server/NetController/IServerParametersSource.h"
#include "server/NetController/NetControllerDelegate.h"
#include "server/NetController/ResendPolicy.h"
#include "server/ProgramRegion.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/modelInterface/IGameModelClock.h"

#include <fmt/format.h>

#include <algorithm>

namespace tessaly {

namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string trimAsciiWhitespace(std::string_view text)
{
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool isHttpAddress(std::string_view text)
{
    return hasPrefix(text, "http://") || hasPrefix(text, "https://");
}

// "http://host:port/path?query" gives "host".
std::string hostOf(std::string_view url)
{
    auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[')
        return std::string(rest.substr(1, rest.find(']') - 1));
    return std::string(rest.substr(0, rest.find(':')));
}

struct VersionPair {
    int major = 0;
    int minor = 0;
};

// "1.2.5" gives 1 and 2; a missing part reads 0.
VersionPair versionOf(std::string_view text)
{
    auto parts = split(text, ".");
    VersionPair version;
    if (!parts.empty())
        version.major = intValue(parts[0]);
    if (parts.size() > 1)
        version.minor = intValue(parts[1]);
    return version;
}

const void* ptr(const void* p)
{
    return p;
}

} // namespace

NetController::NetController(ServerSettings settings)
    : m_settings(settings)
{
}

NetController::~NetController()
{
    stopServerProbe();
    for (auto& call : _requests)
        call->cancel();
}

std::shared_ptr<NetController> NetController::instance()
{
    return ServerSession::netController();
}

void NetController::onDesync(bool desync)
{
    _canSend = false;
    cancelAllRequests();
    if (!desync)
        getEnvironmentConfigFile();
}

void NetController::cancelAllRequests()
{
    // Calls on the wire stop silently and leave the list (a cancelled call is never started
    // again); held calls have not gone out yet and stay held for the next meta data.
    std::vector<std::shared_ptr<AMFRemotingCall>> cancelled;
    std::erase_if(_requests, [&](const auto& call) {
        if (!call->isLoading())
            return false;
        cancelled.push_back(call);
        return true;
    });
    for (auto& call : cancelled) {
        call->cancel();
        deliverInOrder(*call, nullptr);
    }
    auto downloads = m_downloads; // each cancel leaves the list
    for (auto& download : downloads)
        download->cancel();
}

std::string NetController::configString(std::string_view key) const
{
    const Value* value = _configDictionary.find(key);
    return value ? stringValueOf(*value) : std::string();
}

void NetController::getEnvironmentConfigFile()
{
    auto bundle = Bundle::mainBundle();
    std::string environment = bundle->infoString("tsl_env");
    ConsoleLog::debug("The value is : " + environment);
    std::string address
        = environment == "local" ? bundle->infoString("local_plist_url") : m_settings.hostedEnvironmentURL;

    _configDictionary = Value::dictionary();
    auto config = UrlSession::propertyListFromUrl(
        address, m_settings.startupReadTimeoutSeconds, m_settings.startupMaxReplyBytes);
    if (!config.ok() || !config->isDictionary()) {
        ConsoleLog::error("NETCONTROLLER: environment configuration unreadable: "
            + (config.ok() ? std::string("not a dictionary") : config.error()));
        onServiceCallError(nullptr);
        return;
    }
    _configDictionary = config.value();

    std::string gateway = configString("gatewayURL");
    if (gateway.empty()) {
        ConsoleLog::error("NETCONTROLLER: the environment configuration names no gatewayURL");
        onServiceCallError(nullptr);
        return;
    }
    auto reply = UrlSession::fetchSynchronously(gateway + "?mb_sig_user=" + DeviceInfo::current()->uniqueIdentifier(),
        m_settings.startupReadTimeoutSeconds, m_settings.startupMaxReplyBytes);
    std::string body;
    if (reply.ok() && reply->status == 200)
        body = trimAsciiWhitespace(
            std::string_view(reinterpret_cast<const char*>(reply->body.data()), reply->body.size()));
    if (!isHttpAddress(body)) {
        ConsoleLog::error(reply.ok()
                ? fmt::format("NETCONTROLLER: gateway lookup answered status {} without an address", reply->status)
                : "NETCONTROLLER: gateway lookup failed: " + reply.error());
        onServiceCallError(nullptr);
        return;
    }
    _configDictionary.set("gatewayURL", body); // from now on the game server's own address
    ConsoleLog::info("game server " + body + " (environment \"" + environment + "\", " + address + ")");
    getServiceMetaData();
}

void NetController::getServiceMetaData()
{
    _catalogVersion = -1;
    _gameVersion = -1;
    callService(kMetaDataCommand, kParserTypeRecords, Value(), std::nullopt, std::nullopt);
}

void NetController::setVersionHeaders(AMFRemotingCall& call, bool all)
{
    call.setValueForAMFHeaderField(std::to_string(_gameVersion), "gameVersion", false);
    call.setValueForAMFHeaderField(std::to_string(_catalogVersion), "catalogVersion", false);
    call.setValueForAMFHeaderField(std::to_string(_clientSSTS), "clientSSTS", false);
    if (!all)
        return;
    auto device = DeviceInfo::current();
    call.setValueForAMFHeaderField(Bundle::mainBundle()->infoString("CFBundleVersion"), "appVersion", false);
    call.setValueForAMFHeaderField(device->machine(), "deviceType", false);
    call.setValueForAMFHeaderField(device->systemVersion(), "osVersion", false);
}

void NetController::prepare(AMFRemotingCall& call)
{
    call.setTimeoutSeconds(m_settings.remotingTimeoutSeconds);
    call.setReplySeconds(m_settings.remotingReplySeconds);
    call.setMaxReplyBytes(m_settings.remotingMaxReplyBytes);
    call.setRecordRegistry(m_registry);
}

void NetController::addRunning(const std::shared_ptr<AMFRemotingCall>& call)
{
    if (std::find(_requests.begin(), _requests.end(), call) == _requests.end())
        _requests.push_back(call);
}

std::shared_ptr<AMFRemotingCall> NetController::takeRunning(AMFRemotingCall& call)
{
    auto it = std::find_if(_requests.begin(), _requests.end(), [&](const auto& entry) { return entry.get() == &call; });
    if (it == _requests.end())
        return call.shared_from_this();
    auto kept = std::move(*it);
    _requests.erase(it);
    return kept;
}

void NetController::callService(std::string_view command, std::int32_t parserType, Value args,
    std::optional<objcCallback> onSuccess, std::optional<objcCallback> onFailure,
    std::weak_ptr<AMFRemotingCallDelegate> delegate)
{
    TRACE_LINE(kTraceVerb, "self={}, command={}, successFunction={}, failureFunction={}, delegate={},_canSend={}",
        ptr(this), command, onSuccess.has_value(), onFailure.has_value(), ptr(delegate.lock().get()), _canSend);
    auto call = AMFRemotingCall::create();
    if (delegate.lock())
        call->setDelegate(std::move(delegate));
    else
        call->setDelegate(weak_from_this());
    call->setSuccessFunc(std::move(onSuccess));
    call->setFailureFunc(std::move(onFailure));
    call->setParserType(parserType);
    addRunning(call);
    if (m_replyOrders > 0)
        m_tickets[call.get()] = m_nextTicket++;
    call->setCommand(std::string(command));
    if (!args.isNull())
        call->setArguments(std::move(args));
    setVersionHeaders(*call, true);
    prepare(*call);

    if (!_canSend && command != kMetaDataCommand) {
        TRACE_LINE(kTraceVerb, "queueServiceCall");
        queueServiceCall(call);
        return; // keeps the headers of this moment
    }
    call->setURL(getParametersURL());
    TRACE_LINE(kTraceVerb, "remotingCall start");
    call->start();
}

void NetController::queueServiceCall(std::shared_ptr<AMFRemotingCall> call)
{
    _queuedServiceRequests.push_back(std::move(call));
}

std::string NetController::getParametersURL()
{
    auto source = ServerServices::current().parameters;
    std::string url = source ? source->getParametersURL(getGatewayURL()) : getGatewayURL();
    if (_initialLoginRequest)
        url += (url.find('?') == std::string::npos ? "?" : "&") + std::string("initialAMFRequest=1");
    return url;
}

void NetController::remotingCallDidReceiveResponse(AMFRemotingCall& call, const UrlResponse& response)
{
    TRACE_LINE(kTraceVerb, "remotingCall={}, command={}, expected content length={}", ptr(&call), call.command(),
        response.expectedContentLength());
}

void NetController::remotingCallDidReceiveData(AMFRemotingCall& call, std::span<const std::uint8_t> bytes)
{
    TRACE_LINE(kTraceVerb, "remotingCall={}, command={}, datalen={} bytes", ptr(&call), call.command(), bytes.size());
}

NetController::ReplyOrder::ReplyOrder(NetController& net)
    : m_net(net)
{
    ++m_net.m_replyOrders;
}

NetController::ReplyOrder::~ReplyOrder()
{
    --m_net.m_replyOrders;
}

void NetController::deliverInOrder(const AMFRemotingCall& call, std::function<void()> deliver)
{
    auto ticket = m_tickets.find(&call);
    if (ticket == m_tickets.end()) {
        if (deliver)
            deliver();
        return;
    }
    m_parkedReplies[ticket->second] = deliver ? std::move(deliver) : [] {};
    m_tickets.erase(ticket);
    if (m_delivering)
        return; // the loop below hands it on in its turn
    // A reply's handler may end the session that holds this controller.
    const auto keepAlive = weak_from_this().lock();
    m_delivering = true;
    for (auto next = m_parkedReplies.find(m_deliverTicket); next != m_parkedReplies.end();
         next = m_parkedReplies.find(m_deliverTicket)) {
        auto handOn = std::move(next->second);
        m_parkedReplies.erase(next);
        ++m_deliverTicket;
        handOn();
    }
    m_delivering = false;
}

void NetController::remotingCallDidFinishLoading(
    AMFRemotingCall& call, const Value& receivedObject, const std::optional<std::string>& clientVersion)
{
    auto kept = takeRunning(call); // released once handed on, with its hold on the caller
    deliverInOrder(
        call, [this, kept, receivedObject, clientVersion] { finishLoading(*kept, receivedObject, clientVersion); });
}

void NetController::finishLoading(
    AMFRemotingCall& call, const Value& receivedObject, const std::optional<std::string>& clientVersion)
{
    if (!receivedObject.isKeyed())
        return;
    // Arguments and replies may carry identifiers: their shape only.
    ConsoleLog::debug(fmt::format("command={}, url={}, arguments={}, reply={}", call.command(),
        maskSensitiveQuery(call.URL()), describeShape(call.arguments()), describeShape(receivedObject)));
    if (CheckForupdate(clientVersion))
        return;
    if (call.command() == kMetaDataCommand) {
        onMetaData(receivedObject);
    } else if (call.command() == kLogClientErrorCommand) {
        // Nothing answers a client error report.
    } else if (auto backend = _backendManager.lock()) {
        auto& success = call.successFunc();
        auto& failure = call.failureFunc();
        backend->handleServiceReply(
            receivedObject, success ? &*success : nullptr, failure ? &*failure : nullptr, call.parserType());
    }
}

void NetController::remotingCallDidFailWithError(AMFRemotingCall& call, const CallError& error)
{
    TRACE_LINE(kTraceErr, "remotingCall={}, command={}, numRetries={}, error={}", ptr(&call), call.command(),
        call.numRetries(), error.text());
    auto kept = takeRunning(call);
    if (!ResendPolicy::mayResend(call.command(), error)) {
        deliverInOrder(call, [this, kept, error] { failUnconfirmedWrite(*kept, error); });
        return;
    }
    if (call.numRetries() < kMaxResends) {
        auto retry = AMFRemotingCall::create();
        retry->setDelegate(call.weakDelegate());
        retry->setSuccessFunc(call.successFunc());
        retry->setFailureFunc(call.failureFunc());
        retry->setURL(call.URL());
        retry->setCommand(call.command());
        retry->setArguments(call.arguments());
        // A server that let a try time out is likely to let the next one time out too: that one is
        // the last, so the player hears of it after two time-outs rather than three.
        const bool timedOut = error.domain == AMFRemotingCall::kTransportErrorDomain
            && error.code == static_cast<int>(UrlError::Kind::TimedOut);
        retry->setNumRetries(timedOut ? kMaxResends : call.numRetries() + 1);
        retry->setParserType(call.parserType()); // a resend decodes its reply as the first try would
        setVersionHeaders(*retry, false); // a resend carries only the three version headers
        prepare(*retry);
        addRunning(retry); // so that cancelling reaches it
        // The resend keeps the first try's place in its reply order.
        if (auto ticket = m_tickets.find(&call); ticket != m_tickets.end()) {
            m_tickets[retry.get()] = ticket->second;
            m_tickets.erase(ticket);
        }
        retry->start();
        return;
    }
    deliverInOrder(call, nullptr);
    _canSend = false;
    const bool metaData = call.command() == kMetaDataCommand || call.command() == kMetaDataCoreCommand;
    if (!metaData)
        queueServiceCall(kept);
    if (metaData && m_serverProbe)
        return; // a probe that found no server: the popup is up, the next probe follows
    onServiceCallError(&error);
    startServerProbe();
}

void NetController::startServerProbe()
{
    // The server may come back (a restart, the network again): nothing held is lost, so the game
    // goes on once it answers rather than only offering to quit.
    if (m_serverProbe || m_updateRequired)
        return;
    std::weak_ptr<NetController> weak = weak_from_this();
    m_serverProbe = RunLoop::main().scheduleTimer(kServerProbeSeconds, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->probeServer();
    });
}

void NetController::stopServerProbe()
{
    if (m_serverProbe)
        m_serverProbe->invalidate();
    m_serverProbe.reset();
}

void NetController::probeServer()
{
    const bool asking = std::any_of(_requests.begin(), _requests.end(),
        [](const auto& call) { return call->command() == kMetaDataCommand && call->isLoading(); });
    if (asking)
        return; // the last probe still waits for its answer
    TRACE_LINE(kTraceInfo, "asking the server whether it answers again");
    callService(kMetaDataCommand, kParserTypeRecords, Value(), std::nullopt, std::nullopt);
}

void NetController::failUnconfirmedWrite(AMFRemotingCall& call, const CallError& error)
{
    // Sending it again could spend or grant twice; the caller hears the failure instead, and the
    // reply handler brings the player record back in line with the server.
    ConsoleLog::warning(fmt::format(
        "NETCONTROLLER: {} may have reached the server and is not sent again: {}", call.command(), error.text()));
    if (call.command() == kLogClientErrorCommand)
        return; // nothing answers a client error report
    auto backend = _backendManager.lock();
    if (!backend)
        return;
    Value reply = Value::dictionary({ { "errorVO",
        Value::dictionary({ { "errCode", ErrorVO::kUnconfirmedWrite }, { "errMsg", Value() },
            { "errAction", ErrorVO::kActionNotify } }) } });
    auto& success = call.successFunc();
    auto& failure = call.failureFunc();
    backend->handleServiceReply(reply, success ? &*success : nullptr, failure ? &*failure : nullptr, call.parserType());
}

void NetController::onMetaData(const Value& vo)
{
    TRACE_LINE(kTraceVerb, "vo={}, _initialLoginRequest={}", describeShape(vo), _initialLoginRequest);
    _canSend = true;
    if (auto model = ServerServices::current().gameModel) {
        model->setGameStartTime(longLongValueOf(vo["serverTime"]));
        model->setGameStartTimeClient(RunLoop::main().now());
    }
    const Value& meta = vo["payload"]["serviceMetaCollectionVo"];
    _gameVersion = intValueOf(meta["gameVersion"]);
    _catalogVersion = intValueOf(meta["catalogVersion"]);
    _catalogAssetsVersion = intValueOf(meta["catalogAssetsVersion"]);
    auto optionalString = [&](std::string_view key) -> std::optional<std::string> {
        const Value* value = meta.find(key);
        if (!value || value->isNullish())
            return std::nullopt;
        return stringValueOf(*value);
    };
    _cdnInAppPurchaseVersion = optionalString("cdnInAppPurchaseVersion");
    _cdnInAppPurchaseOsterlinVersion = optionalString("cdnInAppPurchaseOsterlinVersion");

    if (_initialLoginRequest) {
        _initialLoginRequest = false;
        StartupDone::reportOnce(m_firstMetaData);
    }
    if (m_serverProbe) {
        stopServerProbe();
        ConsoleLog::info("NETCONTROLLER: the server answers again; " + std::to_string(_queuedServiceRequests.size())
            + " held requests go out");
        if (auto popups = ServerServices::current().popups)
            popups->closeServiceCallErrorPopUp();
    }
    auto held = std::move(_queuedServiceRequests);
    _queuedServiceRequests.clear();
    for (auto& call : held) {
        call->setURL(getParametersURL());
        ConsoleLog::debug(fmt::format("NETCONTROLLER: restarting queued request for {} url {}", call->command(),
            maskSensitiveQuery(call->URL())));
        addRunning(call);
        call->start();
    }
}

bool NetController::CheckForupdate(const std::optional<std::string>& clientVersions)
{
    if (!clientVersions)
        return m_updateRequired;
    VersionPair server = versionOf(*clientVersions);
    VersionPair application = versionOf(Bundle::mainBundle()->infoString("CFBundleVersion"));
    if (application.major > server.major || (application.major == server.major && application.minor >= server.minor))
        return m_updateRequired;
    if (auto popups = ServerServices::current().popups)
        popups->showForcedUpdatePopUp();
    else
        ConsoleLog::error("NETCONTROLLER: a client update is required");
    m_updateRequired = true;
    return true;
}

std::string NetController::connectionErrorText(bool reachable, bool simplified)
{
    if (reachable) {
        return simplified ? "很抱歉！时光机貌似出了些问题！请稍后再试，应该很快就会解决！请点击退出按钮关闭游戏。"
                          : "很抱歉！時光機貌似出了些問題！請稍後再試，應該很快就會解決！請點擊退出按鈕關閉遊戲。";
    }
    return simplified ? "哦！游戏不能在无网络条件下进行哦！请在检查设备的网络设置后重试！点击退出按钮关闭游戏。"
                      : "哦！遊戲不能在無網絡條件下進行哦！請在檢查設備的網絡設置後重試！點擊退出按鈕關閉遊戲。";
}

void NetController::onServiceCallError(const CallError* error)
{
    TRACE_LINE(kTraceInfo, "self={}, error={}", ptr(this), error ? error->text() : std::string("(null)"));
    // The edition's script, not the device's country: a simplified edition on a device set to
    // another region still reads simplified characters.
    std::string text = connectionErrorText(isDataSourceAvailable(), ProgramRegion::languageFolder() == "zh_cn/");
    const ServerServices& services = ServerServices::current();
    if (auto popups = services.popups)
        popups->showServiceCallErrorPopUpWithErrorMessage(text);
    else
        ConsoleLog::error("NETCONTROLLER: connection error: " + text);
    if (auto tracker = services.tracker)
        tracker->trackErrorFor("GENERAL_NET_FAILURE", "NetController.onServiceCallError", "Services are down.");
}

bool NetController::isDataSourceAvailable()
{
    // The game server's own host; before it is known, the configuration's.
    std::string host = hostOf(getGatewayURL());
    if (host.empty())
        host = hostOf(Bundle::mainBundle()->infoString("local_plist_url"));
    if (host.empty())
        host = hostOf(m_settings.hostedEnvironmentURL);
    return Reachability::shared().isHostReachable(host);
}

void NetController::makeRequest(const std::string& url, std::weak_ptr<IResourceLoadDescriptor> descriptor)
{
    TRACE_LINE(kTraceVerb, "url={}, resDesc={}, _canSend={}", url, ptr(descriptor.lock().get()), _canSend);
    _canSend = true;
    auto download
        = std::make_shared<NetControllerDelegate>(std::move(descriptor), weak_from_this(), m_settings.contentMaxBytes);
    m_downloads.push_back(download);
    download->start(url);
}

void NetController::resourceLoadCompleteOrFailed(NetControllerDelegate* download)
{
    std::erase_if(m_downloads, [&](const auto& entry) { return entry.get() == download; });
}

std::string NetController::getGatewayURL() const
{
    return configString("gatewayURL");
}
std::string NetController::getCDNBaseURL() const
{
    return configString("cdnBaseURL");
}
std::string NetController::getCDNCatalogURL() const
{
    return configString("cdnBaseURL") + configString("cdnCatalogURL");
}

std::string NetController::getCDNCatalogAssetsXMLURL() const
{
    return replaceAll(configString("cdnCatalogAssetsXMLURL"), "<VER>", std::to_string(_catalogAssetsVersion));
}

std::string NetController::getCDNInAppPurchaseURL() const
{
    return ProgramRegion::languageFolder() == "zh_cn/" ? "xml/inapppurchase_products_osterlin_cn.xml"
                                                       : "xml/inapppurchase_products_osterlin.xml";
}

std::string NetController::getInAppPurchaseVersion() const
{
    const auto& version = Bundle::mainBundle()->infoString("CFBundleIdentifier") == "SET_BUNDLE_ID"
        ? _cdnInAppPurchaseOsterlinVersion
        : _cdnInAppPurchaseVersion;
    return version.value_or("NoValue");
}

std::string NetController::getBIURL() const
{
    return configString("biURL");
}
std::string NetController::getFacebookURL() const
{
    return configString("facebookURL");
}
std::string NetController::getMicroblogURL() const
{
    return configString("microblogURL");
}
std::string NetController::getStoreURL() const
{
    return configString("storeURL");
}

std::string NetController::getFacebookAppId() const
{
    return configString("facebookAppId");
}
std::string NetController::getBILangCode() const
{
    return configString("biLangCode");
}
std::string NetController::getBIAppTag() const
{
    return configString("biAppTag");
}
std::int32_t NetController::getBILogThreshold() const
{
    return intValueOf(_configDictionary["biLogThreshold"]);
}
bool NetController::readLocal() const
{
    return boolValueOf(_configDictionary["readLocal"]);
}

} // namespace tessaly
