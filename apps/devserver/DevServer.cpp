#include "DevServer.h"

#include "AmfJson.h"
#include "ContentLayout.h"
#include "ReplyEnvelope.h"
#include "RequestSignature.h"
#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
#include "foundation/ListeningSocket.h"
#include "foundation/PropertyList.h"
#include "foundation/StringUtils.h"
#include "foundation/UrlEncoding.h"

#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <ctime>

namespace tessaly::devserver {

namespace {

using Json = nlohmann::ordered_json;

// Loopback only, so other machines cannot connect. The addresses handed to the client are built
// from this too.
constexpr const char* kHost = "127.0.0.1";
constexpr const char* kAmfType = "application/x-amf";
constexpr const char* kControl = "/_control";
// The client marks its first call of a launch (sent before the meta data arrives).
constexpr const char* kInitialRequestParameter = "initialAMFRequest";
// How often the slow-peer guard looks at the connections.
constexpr std::chrono::milliseconds kGuardInterval { 250 };
// Log entries keep at most this much of a value, so one huge request cannot swell the log.
constexpr std::size_t kMaxLoggedNodes = 20'000;

// Splits at each "&" and then at the first "=", so "a=b=c" gives "a" with "b=c", and a bare "a"
// gives an empty value. Repeated names stay in the list in their order; the callers decide which
// one counts. plusIsSpace is set for form bodies and left off for the query string.
QueryParameters parseParameters(std::string_view text, bool plusIsSpace)
{
    QueryParameters parameters;
    for (const std::string& piece : split(text, "&")) {
        if (piece.empty())
            continue;
        const auto equals = piece.find('=');
        std::string name = piece.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : piece.substr(equals + 1);
        // This must come before unescaping: "a%2Bb+c" becomes "a%2Bb c" and then "a+b c". The
        // other way round, the escaped plus would end up as a space too.
        if (plusIsSpace) {
            name = replaceAll(name, "+", " ");
            value = replaceAll(value, "+", " ");
        }
        auto decodedName = UrlEncoding::unescape(name);
        auto decodedValue = UrlEncoding::unescape(value);
        // A broken escape does not reject the request: the name or the value is then kept
        // undecoded, each judged separately.
        parameters.emplace_back(decodedName ? *decodedName : name, decodedValue ? *decodedValue : value);
    }
    return parameters;
}

// Gives the query still escaped, for parseParameters() to decode after splitting; decoding first
// would turn an escaped "&" into a separator. Without a "?" the result is empty.
std::string rawQuery(const HttpRequest& request)
{
    const auto mark = request.target.find('?');
    return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
}

// For the log: "a=1&b=2&a=3" becomes {"a":["1","3"],"b":"2"}. Single values are stored as strings,
// so an array here can only mean that the name was repeated before.
Json parametersJson(const QueryParameters& parameters)
{
    Json json = Json::object();
    for (const auto& [name, value] : parameters) {
        if (!json.contains(name)) {
            json[name] = value;
        } else {
            // A repeated name keeps every value, in order.
            if (!json[name].is_array())
                json[name] = Json::array({ json[name] });
            json[name].push_back(value);
        }
    }
    return json;
}

// A value that cannot be turned into JSON becomes an object with the reason under "$unloggable",
// so callers need no error path. The control routes answer with this function as well, so the node
// limit applies to their replies too.
Json valueJson(const Value& value)
{
    auto json = AmfJson::fromValue(value, kMaxLoggedNodes);
    return json ? *json : Json({ { "$unloggable", json.error() } });
}

// Received bytes as log text: each byte outside printable ASCII becomes "?".
std::string printableText(std::string_view bytes)
{
    std::string text(bytes);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            c = '?';
    return text;
}

// A view without a copy: the text must outlive the span, so do not pass a temporary whose bytes
// are needed later.
std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

// Copies by range and not up to a terminator, so zero bytes in binary replies and files are kept.
std::string asText(const std::vector<std::uint8_t>& bytes)
{
    return { bytes.begin(), bytes.end() };
}

bool flagValue(const std::string& text)
{
    return boolValue(text) || equalsIgnoringCase(text, "yes");
}

// The first of several equal names wins. A missing name and an empty value both give an empty
// string, so callers cannot tell them apart.
std::string firstValue(const QueryParameters& parameters, std::string_view name)
{
    for (const auto& [key, value] : parameters)
        if (key == name)
            return value;
    return {};
}

// The request's signed time in whole seconds; none when it is missing or not a number.
std::optional<std::int64_t> signedTime(const QueryParameters& parameters)
{
    const std::string text = firstValue(parameters, "mb_sig_time");
    std::int64_t seconds = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // from_chars stops at the first character that does not fit, so "1700abc" would pass as 1700
    // without the check of ptr. A number too large for 64 bits is reported through ec and counts
    // as none.
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
        return std::nullopt;
    return seconds;
}

// An empty body stands for {}, so a control call can be posted without one and gets the defaults.
// Bad text does not throw, because the third argument is false; it gives a discarded value, which
// callers must catch with is_discarded() or is_object().
Json parseJsonBody(const std::string& body)
{
    if (body.empty())
        return Json::object();
    return Json::parse(body, nullptr, false);
}

void answerJson(HttpResponse& response, const Json& json, int status = 200)
{
    response.status = status;
    // The replace handler swaps invalid UTF-8 for a replacement character. With the default
    // handler dump() would throw on such text, which can come from a client's request.
    response.setContent(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void answerError(HttpResponse& response, int status, const std::string& message)
{
    answerJson(response, Json({ { "error", message } }), status);
}

} // namespace

// The settings are moved into m_settings first and the other members read them from there, as the
// parameter is empty-handed by then. Members are initialised in the order of their declaration, so
// m_settings must be declared before those built from it. The server time and client versions get
// members of their own because they can change while the server runs.
DevServer::DevServer(DevServerSettings settings)
    : m_settings(std::move(settings))
    , m_content(m_settings.contentRoots)
    , m_holds(kMaxHeld)
    , m_stateFile(m_settings.stateFile)
    , m_gateway(m_content, m_state, m_store)
    , m_guard(std::chrono::seconds(m_settings.ioTimeoutSeconds), m_settings.clock)
    , m_serverTime(m_settings.serverTime)
    , m_clientVersions(m_settings.clientVersions)
{
}

// After an explicit stop() this second call finds no server and only releases the state file.
DevServer::~DevServer()
{
    stop();
}

// Uses the port that listen() returned, so the address is usable only once start() has succeeded.
std::string DevServer::baseUrl() const
{
    return "http://" + std::string(kHost) + ":" + std::to_string(m_port);
}

std::string DevServer::environmentUrl() const
{
    return baseUrl() + std::string(kEnvironmentPath);
}

// A set time stands still: serverTime() returns the same second until the next call. Without a
// value it goes back to the machine's clock. The lock is needed because a control request can
// change the time while other workers are building replies.
void DevServer::setServerTime(std::optional<std::int64_t> seconds)
{
    std::lock_guard lock(m_settingsMutex);
    m_serverTime = seconds;
}

std::int64_t DevServer::serverTime() const
{
    std::lock_guard lock(m_settingsMutex);
    return m_serverTime ? *m_serverTime : static_cast<std::int64_t>(std::time(nullptr));
}

void DevServer::setClientVersions(std::optional<std::string> versions)
{
    std::lock_guard lock(m_settingsMutex);
    m_clientVersions = std::move(versions);
}

// Returns a copy, so the caller can go on using it after the lock is gone and another request has
// replaced the value.
std::optional<std::string> DevServer::clientVersions() const
{
    std::lock_guard lock(m_settingsMutex);
    return m_clientVersions;
}

// Builds the client's settings in three layers, each overriding the one before: the defaults
// below, then the "environment" object of the content settings, then the environment given in the
// server's own settings. The addresses contain the port, so this is meaningful only after start().
Value DevServer::environment() const
{
    const std::string base = baseUrl();
    Dictionary environment;
    environment.set("gatewayURL", base + std::string(kGatewayLookupPath));
    // No "/" at the end of the base and one at the start of the parts: the client joins them as
    // they stand, and its local-text copies are named after exactly this form.
    environment.set("cdnBaseURL", base + std::string(kContentPath));
    environment.set("cdnCatalogURL", "/" + std::string(ContentFolder::kCatalogPrefix));
    environment.set("cdnCatalogAssetsXMLURL", "/" + std::string(content::kCatalogFileName) + "?v=<VER>");
    environment.set("biURL", base + std::string(kStudioFeedPath) + "?");
    environment.set("biLangCode", "zh_CN");
    environment.set("biAppTag", "tessaly_cn");
    environment.set("biLogThreshold", "2");
    environment.set("readLocal", false);
    // The Facebook stand-in and its application.
    environment.set("facebookURL", base + std::string(kFacebookPrefix));
    environment.set("microblogURL", base + std::string(kMicroblogPrefix));
    environment.set("storeURL", base + std::string(kStorePrefix));
    if (auto appId = m_facebook.applicationId())
        environment.set("facebookAppId", *appId);

    // Both override layers can bring text, but "readLocal" is a boolean in the defaults and must
    // stay one: "yes" becomes true. Other keys keep their text as it is.
    const auto apply = [&](const std::string& key, const std::string& text) {
        if (key == "readLocal")
            environment.set(key, flagValue(text));
        else
            environment.set(key, text);
    };
    const nlohmann::json settings = m_content.settings();
    if (settings.contains("environment") && settings["environment"].is_object()) {
        // Values that are neither text nor boolean are passed over: {"biLogThreshold": 3} leaves
        // the default "2" in place, while {"biLogThreshold": "3"} replaces it.
        for (const auto& [key, value] : settings["environment"].items()) {
            if (value.is_string())
                apply(key, value.get<std::string>());
            else if (value.is_boolean())
                environment.set(key, value.get<bool>());
        }
    }
    // Applied last, so that what the server was started with wins over the content folder.
    for (const auto& [key, value] : m_settings.environment)
        apply(key, value);
    return Value(std::move(environment));
}

// State and routes are complete before listen(), so no request can arrive while either is half
// done. m_server doubles as the sign of a running server; failures after its creation reset it, or
// a later start() would be refused as running already.
Status DevServer::start()
{
    if (m_server)
        return Status::failure("the server is running already");
    // A client that goes away while its answer is written must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!m_settings.logFile.empty()) {
        if (Status opened = m_log.openFile(m_settings.logFile); !opened)
            return opened;
    }
    for (const FaultRule& rule : m_settings.faults)
        m_faults.add(rule);
    // A fault armed now meets its request on a fresh connection.
    m_faults.onAdded([this] {
        // There may be no front yet: the hook is installed before m_server is created.
        if (HttpFront* front = m_server.get())
            front->closeKeptConnections();
    });

    // Heads past their limits are answered before the library reads them; the log keeps each.
    HttpFront::Settings front;
    front.maxBodyBytes = m_settings.maxBodyBytes;
    // The same time limit and clock that m_guard was built with; change them together.
    front.ioTimeout = std::chrono::seconds(m_settings.ioTimeoutSeconds);
    front.clock = m_settings.clock;
    front.workers = kThreads;
    // A connection is kept for the client's next request only while no fault is armed: a client
    // resends a request whose reused connection died unanswered, which would hide a "drop".
    front.mayKeep = [this] { return m_faults.size() == 0; };
    m_server = std::make_unique<HttpFront>(
        front,
        [this](const HeadRefusal& refusal, std::string_view requestLineStart) {
            RequestLog::Entry entry;
            // Taken from the machine's clock and not from serverTime(), so that setting the game's
            // time does not upset the times in the log.
            entry["time"] = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
            // A refused head is never parsed and never reaches handle(), so the entry has no
            // method or path, only the start of the raw line made printable.
            entry["requestLine"] = printableText(requestLineStart);
            entry["status"] = refusal.status;
            entry["refused"] = refusal.reason;
            m_log.append(std::move(entry));
        },
        // From the moment its head is whole the connection is no slow peer's.
        [this](int remotePort) { m_guard.headArrived(remotePort); });
    // Tells whether restoreState() took up a saved state. If it did, the starting player is
    // ignored, so a restart with the same options keeps the player's progress.
    bool restored = false;
    if (Status read = restoreState(restored); !read) {
        m_server.reset();
        m_stateFile.release();
        return read;
    }
    // A state of its own: the player it was told to start with.
    if (!restored && !m_settings.startingPlayer.empty()) {
        if (Status seeded = reseedPlayer(m_settings.startingPlayer); !seeded) {
            m_server.reset();
            m_stateFile.release();
            return Status::failure("--player: " + seeded.error());
        }
        // The seeded player is written at once, so a state file that cannot be written shows up
        // here and not at the first change made by a client.
        if (Status written = persistState(); !written) {
            m_server.reset();
            m_stateFile.release();
            return Status::failure("--state: " + written.error());
        }
    }
    // Before the control routes, whose catch-all would take the store's control paths.
    addStoreRoutes();
    addControlRoutes();
    // Last, because its "*" patterns match every path and would shadow anything registered later.
    addRoutes();

    // The result is the port actually in use, and it goes into the addresses given out from here
    // on. Zero or less means that listening failed.
    m_port = m_server->listen(kHost, m_settings.port);
    if (m_port <= 0) {
        m_server.reset();
        m_port = -1;
        return Status::failure("cannot listen on " + std::string(kHost) + ":" + std::to_string(m_settings.port));
    }
    m_gateway.setBaseAddress("http://" + std::string(kHost) + ":" + std::to_string(m_port));
    // The guard needs the actual port, so it can start only after listen().
    m_guard.start(m_port, kGuardInterval);
    return {};
}

void DevServer::stop()
{
    // The state file is free for another server once the workers that write it are gone.
    if (!m_server) {
        // Reached when start() failed or stop() has run before.
        m_stateFile.release();
        return;
    }
    // Must come first: workers may be waiting in a delay or a hold, or feeding an endless reply.
    // shutdown() lets them leave; a held request would not end by itself, and m_server->stop()
    // would be left with a busy worker.
    m_holds.shutdown();
    m_guard.stop();
    m_server->stop();
    m_server.reset();
    m_stateFile.release();
}

void DevServer::addRoutes()
{
    // Binds the kind of route into the handler, so handle() need not work it out from the path.
    // The capture is by value because the handler outlives this function.
    const auto route = [this](Route kind) {
        return [this, kind](const HttpRequest& request, HttpResponse& response) { handle(request, response, kind); };
    };
    HttpFront& server = *m_server;
    server.get(std::string(kEnvironmentPath), route(Route::Environment));
    server.get(std::string(kGatewayLookupPath), route(Route::GatewayLookup));
    server.post(std::string(kGatewayPath), route(Route::Gateway));
    // "/cdn" directly followed by a key is the base address joined without a separator.
    server.get(std::string(kContentPath) + "*", route(Route::Content));
    server.get("/bi", route(Route::StudioFeed));
    server.get("/bi/*", route(Route::StudioFeed));
    // The launch ping of a first start (the game's settings point it at this server).
    server.get("/f0", route(Route::StudioFeed));
    server.post(std::string(kPartnerFeedPrefix) + "+", route(Route::PartnerFeed));
    server.get(std::string(kFacebookPrefix) + "/+", route(Route::Facebook));
    server.post(std::string(kFacebookPrefix) + "/+", route(Route::Facebook));
    server.post(std::string(kMicroblogPrefix) + "/+", route(Route::Microblog));
    // Unknown paths go through handle() as well, so they are logged and can meet a fault before
    // the 404.
    server.get("*", route(Route::NotFound));
    server.post("*", route(Route::NotFound));
    server.put("*", route(Route::NotFound));
    server.remove("*", route(Route::NotFound));
}

// The order of steps matters: describe the request, check it for replay, take a fault, log, wait,
// and only then answer. A gateway call is therefore carried out after its delay or hold, not
// before, which lets a test decide which of two requests takes effect first.
void DevServer::handle(const HttpRequest& request, HttpResponse& response, Route route)
{
    RequestLog::Entry entry;
    entry["time"] = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    entry["method"] = request.method;
    entry["path"] = request.path;
    const QueryParameters query = parseParameters(rawQuery(request), false);
    entry["query"] = parametersJson(query);
    Json headers = Json::object();
    // A header sent twice is logged with its last value only.
    for (const auto& [name, value] : request.headers)
        headers[name] = value;
    entry["headers"] = headers;

    // Starts as a failure so that the tests of amf below are false for the other routes without
    // asking for the route again.
    Result<AmfRequest> amf = Result<AmfRequest>::failure("not a gateway request");
    std::vector<std::string> commands;
    FacebookStandIn::Answer facebookAnswer;
    MicroblogStandIn::Answer microblogAnswer;
    if (route == Route::Gateway) {
        amf = AmfGateway::decodeRequest(bytesOf(request.body));
        if (amf) {
            // The locale comes once in the address but belongs to each call of the batch. If it is
            // repeated, the last one wins.
            for (const auto& [name, value] : query)
                if (name == "locale")
                    for (AmfCall& call : amf->calls)
                        call.locale = value;
            for (const AmfCall& call : amf->calls)
                commands.push_back(call.command);
            // Relies on a decoded request having at least one call. The fields at the top of the
            // entry describe this first call alone.
            const AmfCall& first = amf->calls.front();
            entry["command"] = first.command;
            entry["arguments"] = valueJson(first.arguments);
            // A receipt is as good as money: the log keeps its length only.
            if (first.command == "credit.appStorePurchase")
                entry["arguments"] = Json::array(
                    { "receipt of " + std::to_string(stringValueOf(first.arguments.at(0)).size()) + " characters" });
            entry["response"] = first.response;
            // Only a batch gets "calls", which lists every call, the first one included. A single
            // call is fully described by the fields above.
            if (amf->calls.size() > 1) {
                Json calls = Json::array();
                for (const AmfCall& call : amf->calls)
                    calls.push_back({ { "command", call.command },
                        { "arguments",
                            call.command == "credit.appStorePurchase" ? Json("a receipt") : valueJson(call.arguments) },
                        { "response", call.response } });
                entry["calls"] = calls;
            }
            Json amfHeaders = Json::object();
            for (const RemotingHeader& header : amf->headers)
                amfHeaders[header.name] = valueJson(header.value);
            entry["amfHeaders"] = amfHeaders;
            // The salt stays out of the log; only the outcome is recorded.
            entry["signature"] = m_settings.salt.empty()           ? "unchecked"
                : RequestSignature::verify(query, m_settings.salt) ? "ok"
                                                                   : "bad";
        } else {
            entry["error"] = amf.error();
        }
    } else if (route == Route::StudioFeed) {
        entry["feed"] = "studio";
    } else if (route == Route::Facebook) {
        // The query's parameters come before the form's, and a name present in both is passed on
        // twice.
        QueryParameters parameters = query;
        if (request.method == "POST") {
            const QueryParameters form = parseParameters(request.body, true);
            entry["form"] = parametersJson(form);
            parameters.insert(parameters.end(), form.begin(), form.end());
        }
        facebookAnswer
            = m_facebook.answer(request.method, request.path.substr(kFacebookPrefix.size()), parameters, entry);
    } else if (route == Route::Microblog) {
        // The login's token is a secret: it stays out of the log.
        entry["headers"].erase("Authorization");
        entry["headers"].erase("Cookie");
        microblogAnswer = m_microblog.answer(request.method, request.path.substr(kMicroblogPrefix.size()),
            firstValue(query, "status"), request.header("Authorization"), request.body, entry);
    } else if (route == Route::PartnerFeed) {
        entry["feed"] = "partner";
        entry["operation"] = request.path.substr(kPartnerFeedPrefix.size());
        entry["form"] = parametersJson(parseParameters(request.body, true));
    }

    // Only a decoded gateway request has a "signature" field, so this is false for the other
    // routes.
    const bool badSignature = entry.contains("signature") && entry["signature"] == "bad";
    // A copy of a request the server has carried out is answered, never carried out again.
    ReplayGuard::Verdict replay = ReplayGuard::Verdict::Fresh;
    // A badly signed request is refused anyway and is not shown to the replay guard, so it leaves
    // no trace there. Its verdict stays Fresh, and answerGateway() tests the signature first.
    if (amf && !badSignature) {
        replay = m_replays.admit(firstValue(query, "mb_sig_user"),
            firstValue(query, RequestSignature::kSignatureParameter), signedTime(query), request.body,
            firstValue(query, kInitialRequestParameter) == "1");
        if (replay == ReplayGuard::Verdict::Replayed)
            entry["replay"] = "replayed";
    }

    // One fault at most for the whole request, even for a batch. It is taken before the entry is
    // appended so that the log shows which fault the request met.
    std::optional<FaultRule> fault = m_faults.take(request.path, commands, route == Route::Gateway && amf.ok());
    if (fault)
        entry["fault"] = fault->toJson();
    // Appended before any wait, so a held request can be seen in the log while it is still held.
    // The entry therefore describes the request and not the status finally sent. It is moved from
    // here and must not be read again.
    m_log.append(std::move(entry));

    // The waits add up: a rule with delayMs 500 and hold sleeps half a second and then waits for
    // its release. sleep() gives false when the server is stopping.
    if (fault && fault->delayMs > 0 && !m_holds.sleep(std::chrono::milliseconds(fault->delayMs))) {
        answerError(response, 503, "the server is stopping");
        return;
    }
    if (fault && fault->hold) {
        // A held request keeps its worker busy. kMaxHeld must stay below kThreads, or held
        // requests could occupy all the workers and leave none to serve the release call.
        const HoldGate::Outcome outcome = m_holds.wait();
        if (outcome != HoldGate::Outcome::Released) {
            answerError(response, 503,
                outcome == HoldGate::Outcome::Full ? "too many requests held" : "the server is stopping");
            return;
        }
    }
    // Returns before the switch, so a dropped gateway call is not carried out at all. Truncate and
    // the like act in deliver(), after the call has taken effect.
    if (fault && fault->kind == FaultKind::Drop) {
        response.dropConnection = true;
        return;
    }

    // Routes that fill in only the body rely on the default status and content type of Answer.
    Answer answer;
    switch (route) {
    case Route::Environment: {
        auto xml = PropertyList::toXml(environment());
        answer = xml ? Answer { 200, "application/x-plist", *xml } : Answer { 500, "text/plain", xml.error() };
        break;
    }
    case Route::GatewayLookup:
        if (request.parameter("mb_sig_user").empty())
            answer = { 400, "text/plain; charset=utf-8", "mb_sig_user is required" };
        else
            answer.body = baseUrl() + std::string(kGatewayPath);
        break;
    case Route::Gateway:
        // The answer is built inside commitChange(), which reports whether the result could be
        // saved. If not, an answer already built is discarded as soon as one call of the batch
        // changes state, so the client never hears of a change that was not kept. A batch of one
        // read and one change is refused as a whole.
        if (!amf)
            answer = { 400, "text/plain; charset=utf-8", amf.error() };
        else if (Status saved = commitChange([&] { answer = answerGateway(*amf, fault, badSignature, replay); }); !saved
                 && std::any_of(amf->calls.begin(), amf->calls.end(),
                     [](const AmfCall& call) { return AmfGateway::changesState(call.command); }))
            answer = refuseUnsaved(*amf, saved.error());
        // A read whose bookkeeping (energy regained by the clock, a first seed) could not be
        // written is answered all the same: what it changed is worked out again next time.
        break;
    case Route::Content: answer = answerContent(request); break;
    case Route::StudioFeed:
    case Route::PartnerFeed: answer.body = "OK"; break;
    case Route::Facebook:
        answer = { facebookAnswer.status, facebookAnswer.contentType, std::move(facebookAnswer.body) };
        break;
    case Route::Microblog:
        answer = { microblogAnswer.status, microblogAnswer.contentType, std::move(microblogAnswer.body) };
        for (const auto& [name, value] : microblogAnswer.headers)
            response.headers.emplace(name, value);
        break;
    case Route::NotFound: answer = { 404, "text/plain; charset=utf-8", "not found" }; break;
    }
    deliver(response, std::move(answer), fault);
}

// Gives one body per call, in the order of the calls, each addressed by that call's response name.
// The first matching case decides: injected fault, bad signature, replay, unsigned change, and
// last the real answer. It runs inside commitChange(), and all bodies share one time.
DevServer::Answer DevServer::answerGateway(
    const AmfRequest& amf, const std::optional<FaultRule>& fault, bool badSignature, ReplayGuard::Verdict replay)
{
    const std::int64_t now = serverTime();
    std::vector<RemotingBody> bodies;
    for (const AmfCall& call : amf.calls) {
        // A rule without a command hits every call of the batch; one with a command hits only its
        // own. With calls "a" and "b" and a rule for "b", "a" still gets its normal answer.
        const bool injected = fault && fault->isAmfOnly() && (fault->command.empty() || fault->command == call.command);
        // Addressed as a success from the start. Only OnStatus changes the target; the other
        // errors below travel as ordinary results with the error inside the envelope.
        RemotingBody body { AmfGateway::replyTarget(call.response, false), "null", Value() };
        if (injected && fault->kind == FaultKind::OnStatus) {
            body.target = AmfGateway::replyTarget(call.response, true);
            body.value = Value(Dictionary {
                { "code", "Server.Processing" },
                { "description", "injected fault" },
                { "level", "error" },
            });
        } else if (injected && fault->kind == FaultKind::NonObjectRoot) {
            // If the rule's root cannot be converted, the text used instead is no keyed object
            // either, so the fault keeps its effect.
            auto root = AmfJson::toValue(fault->root);
            body.value = root ? *root : Value("not a keyed object");
        } else if (injected && fault->kind == FaultKind::ErrorRecord) {
            body.value = ReplyEnvelope::wrap(
                Value(Dictionary { { "errorVO",
                    ReplyEnvelope::errorRecord(fault->errorCode, fault->errorMessage, fault->errorAction) } }),
                now);
        } else if (badSignature) {
            body.value = ReplyEnvelope::error(kBadSignature, "bad signature", "notify", now);
        } else if (replay == ReplayGuard::Verdict::Replayed) {
            body.value = ReplyEnvelope::error(kReplayedRequest, "this request was carried out already", "notify", now);
        } else if (replay == ReplayGuard::Verdict::Unsigned && AmfGateway::changesState(call.command)) {
            // The client signs every call; without the nonce a copy could not be told apart.
            body.value = ReplyEnvelope::error(kBadSignature, "a change is signed (mb_sig_nonce)", "notify", now);
        } else {
            // The only branch in which the gateway acts, reached by fresh calls and by unsigned
            // ones that change nothing. A call that met an injected fault or a refusal leaves the
            // state as it was.
            body.value = m_gateway.answer(call, now);
        }
        bodies.push_back(std::move(body));
    }
    auto encoded = AmfGateway::encodeReply(std::move(bodies), clientVersions());
    if (!encoded)
        return { 500, "text/plain; charset=utf-8", "cannot encode the reply: " + encoded.error() };
    return { 200, kAmfType, asText(*encoded) };
}

// Replaces the whole reply after a failed save. Every call gets its own error body, reads
// included, since each waits for an answer under its own response name. The HTTP status stays 200
// because the failure is told inside the envelope.
DevServer::Answer DevServer::refuseUnsaved(const AmfRequest& amf, const std::string& reason) const
{
    const std::int64_t now = serverTime();
    std::vector<RemotingBody> bodies;
    for (const AmfCall& call : amf.calls)
        bodies.push_back({ AmfGateway::replyTarget(call.response, false), "null",
            ReplyEnvelope::error(
                kNotSaved, "the server cannot save the change now (" + reason + "); nothing changed", "notify", now) });
    auto encoded = AmfGateway::encodeReply(std::move(bodies), clientVersions());
    if (!encoded)
        return { 500, "text/plain; charset=utf-8", "cannot encode the reply: " + encoded.error() };
    return { 200, kAmfType, asText(*encoded) };
}

DevServer::Answer DevServer::answerContent(const HttpRequest& request)
{
    // Both ways of joining lead to the same key: "/cdn/a/b.png" and "/cdna/b.png" give "a/b.png".
    // At most one slash is removed. The key is a view into request.path and does not outlive the
    // request.
    std::string_view key = std::string_view(request.path).substr(kContentPath.size());
    if (!key.empty() && key.front() == '/')
        key.remove_prefix(1);
    const auto file = m_content.asset(key);
    if (!file)
        return { 404, "text/plain; charset=utf-8", "not found" };
    // Read whole into memory, so that deliver() can cut or extend it like any other body. A key
    // that names no file is a 404; a file found but not readable is a 500.
    auto bytes = readFile(*file);
    if (!bytes)
        return { 500, "text/plain; charset=utf-8", bytes.error() };
    return { 200, ContentFolder::contentType(*file), asText(*bytes) };
}

// The last step: faults here alter an answer that is already complete. A gateway change has been
// made and kept by now, so the client can lose the reply to a change that did take effect.
void DevServer::deliver(HttpResponse& response, Answer answer, const std::optional<FaultRule>& fault)
{
    response.status = answer.status;
    if (fault) {
        switch (fault->kind) {
        case FaultKind::Status: response.status = fault->status; break;
        case FaultKind::ContentType: answer.contentType = fault->contentType; break;
        case FaultKind::Empty:
            // Applies to errors too: a 404 becomes an empty success.
            response.status = 200;
            answer.body.clear();
            break;
        case FaultKind::Truncate: {
            // Without a byte count half the body is kept: 500 of 1000. A count beyond the end is
            // capped, so 4000 on the same body cuts nothing and the reply goes out whole by the
            // normal path.
            const std::size_t keep = std::min(fault->bytes.value_or(answer.body.size() / 2), answer.body.size());
            if (fault->announceFullLength && keep < answer.body.size()) {
                // The head promises the whole body; the connection closes after `keep` bytes.
                auto body = std::make_shared<std::string>(std::move(answer.body));
                response.contentType = answer.contentType;
                response.streamLength = body->size();
                // Called after deliver() has returned, hence the shared ownership of the body.
                // With keep 300 and a buffer of 256 it hands out 256 bytes, then 44, and at offset
                // 300 returns -1, which ends the reply short of the announced length.
                response.stream = [body, keep](std::uint64_t offset, char* buffer, std::size_t capacity) -> long {
                    if (offset >= keep)
                        return -1;
                    const std::size_t count = std::min<std::size_t>(capacity, keep - offset);
                    std::copy_n(body->data() + offset, count, buffer);
                    return static_cast<long>(count);
                };
                return;
            }
            answer.body.resize(keep);
            break;
        }
        case FaultKind::Endless: {
            // The reply, then blank filler for as long as the peer reads; only the peer going
            // away (or the server stopping) ends it.
            auto head = std::make_shared<std::string>(std::move(answer.body));
            response.contentType = answer.contentType;
            // No streamLength is set, as there is no end to announce. With a head of 300 bytes and
            // a buffer of 256 it gives 256 bytes, then 44, then full buffers of blanks.
            response.stream = [this, head](std::uint64_t offset, char* buffer, std::size_t capacity) -> long {
                // Asked on every chunk, so that stop() can get this worker back even if the peer
                // never stops reading.
                if (m_holds.isShuttingDown())
                    return -1;
                if (offset < head->size()) {
                    const std::size_t count = std::min<std::size_t>(capacity, head->size() - offset);
                    std::copy_n(head->data() + offset, count, buffer);
                    return static_cast<long>(count);
                }
                std::fill_n(buffer, capacity, ' ');
                return static_cast<long>(capacity);
            };
            return;
        }
        // Kinds that have done their work earlier, such as Drop in handle() or ErrorRecord in
        // answerGateway(), leave the answer as it is.
        default: break;
        }
    }
    response.setContent(std::move(answer.body), answer.contentType);
}

// Named paths come first and the two catch-alls last, because the pattern registered first wins; a
// new endpoint belongs above them. The handlers run on the workers beside the game's own requests.
void DevServer::addControlRoutes()
{
    HttpFront& server = *m_server;
    const std::string control = kControl;
    const auto post = [&](const std::string& pattern, std::function<void(const HttpRequest&, HttpResponse&)> handler) {
        server.post(pattern, std::move(handler));
    };

    server.get(
        control + "/ping", [](const HttpRequest&, HttpResponse& response) { response.setContent("ok", "text/plain"); });
    server.get(control + "/log", [this](const HttpRequest& request, HttpResponse& response) {
        const std::uint64_t after = longLongValue(request.parameter("after"));
        response.setContent(m_log.linesAfter(after), "application/x-ndjson; charset=utf-8");
    });
    post(control + "/log/clear", [this](const HttpRequest&, HttpResponse& response) {
        m_log.clear();
        answerJson(response, { { "ok", true } });
    });
    post(control + "/fault", [this](const HttpRequest& request, HttpResponse& response) {
        const Json body = parseJsonBody(request.body);
        if (body.is_discarded())
            return answerError(response, 400, "the body is not JSON");
        // One rule or a list of them; all are checked before any is added.
        std::vector<FaultRule> rules;
        for (const auto& item : body.is_array() ? body : Json::array({ body })) {
            auto rule = FaultRule::fromJson(item);
            if (!rule)
                return answerError(response, 400, rule.error());
            rules.push_back(std::move(rule).value());
        }
        Json ids = Json::array();
        // Armed in the order of the list, and the ids come back in that order, so a caller can
        // match them to its rules.
        for (FaultRule& rule : rules)
            ids.push_back(m_faults.add(std::move(rule)));
        answerJson(response, { { "ids", ids } });
    });
    post(control + "/fb/expire", [this](const HttpRequest&, HttpResponse& response) {
        m_facebook.expireToken();
        answerJson(response, { { "expired", true } });
    });
    post(control + "/mb/expire", [this](const HttpRequest&, HttpResponse& response) {
        m_microblog.expireToken();
        answerJson(response, { { "ok", true } });
    });
    post(control + "/fb/cancel-next-authorize", [this](const HttpRequest&, HttpResponse& response) {
        m_facebook.cancelNextAuthorize();
        answerJson(response, { { "cancelNext", true } });
    });
    server.get(control + "/faults",
        [this](const HttpRequest&, HttpResponse& response) { answerJson(response, m_faults.list()); });
    post(control + "/faults/clear", [this](const HttpRequest&, HttpResponse& response) {
        m_faults.clear();
        answerJson(response, { { "ok", true } });
    });
    post(control + "/release", [this](const HttpRequest& request, HttpResponse& response) {
        const Json body = parseJsonBody(request.body);
        // Text that is not JSON ends here too, since a discarded value is not an object.
        if (!body.is_object())
            return answerError(response, 400, "the body is a JSON object: {\"count\": n} or {\"all\": true}");
        std::size_t released = 0;
        const auto all = readJsonField(body, "all", false, "/_control/release");
        // An empty body releases one request. The count is checked even when "all" is given, so
        // {"all": true, "count": -1} is refused.
        const auto count = readJsonField(body, "count", std::int64_t { 1 }, "/_control/release");
        if (all.wrongType)
            return answerError(response, 400, all.complaint("all"));
        if (count.wrongType || count.value < 0)
            return answerError(response, 400, "\"count\" is a number of requests");
        if (all.value)
            released = m_holds.releaseAll();
        else
            released = m_holds.release(static_cast<std::size_t>(count.value));
        // "held" is read after the release in a call of its own, so it may already include a
        // request that arrived in between.
        answerJson(response, { { "released", released }, { "held", m_holds.held() } });
    });
    server.get(control + "/held", [this](const HttpRequest&, HttpResponse& response) {
        answerJson(response, { { "held", m_holds.held() } });
    });
    server.get(control + "/state", [this](const HttpRequest&, HttpResponse& response) {
        // Reading the state can seed it: before the client's first load there is no player, so one
        // is made from the fixture.
        if (!m_state.isSeeded()) {
            auto seeded = m_content.replyFixture("bootstrap.load");
            // Two separate cases: the lookup failed, or it succeeded without finding a fixture.
            // Both are answered with 409.
            if (!seeded || !*seeded)
                return answerError(response, 409, "no bootstrap.load fixture to start the player from");
            if (Status status = m_state.seed((**seeded)["dataVO"]); !status)
                return answerError(response, 409, status.error());
        }
        Value snapshot = m_state.snapshot();
        // This count is kept by the gateway and not by m_state, so it is added to the player's
        // fields for the reader.
        snapshot.set("incentives_left", m_gateway.incentivesLeft());
        answerJson(response, valueJson(snapshot));
    });
    post(control + "/reset", [this](const HttpRequest&, HttpResponse& response) {
        // Player, social circle and store are reset within one commitChange(), so they are saved
        // as one change and a failed save is reported for all of them.
        const Status saved = commitChange([this] {
            m_state.reset();
            m_gateway.socialState().reset();
            m_store.reset();
        });
        if (!saved)
            return answerError(response, 503, saved.error());
        answerJson(response, { { "ok", true } });
    });
    post(control + "/settings", [this](const HttpRequest& request, HttpResponse& response) {
        const Json body = parseJsonBody(request.body);
        if (!body.is_object())
            return answerError(response, 400, "the body is a JSON object");
        // A key that is absent leaves its setting alone, while null clears it. The two must be
        // told apart, hence contains() before the value is read.
        if (body.contains("clientVersions")) {
            const Json& versions = body["clientVersions"];
            if (!versions.is_null() && !versions.is_string())
                return answerError(response, 400, "\"clientVersions\" is a string or null");
            setClientVersions(versions.is_null() ? std::nullopt : std::optional(versions.get<std::string>()));
        }
        // null returns to the machine's clock. A fraction such as 1.5 is refused rather than
        // rounded.
        if (body.contains("serverTime")) {
            const Json& time = body["serverTime"];
            if (!time.is_null() && !time.is_number_integer())
                return answerError(response, 400, "\"serverTime\" is whole seconds or null");
            setServerTime(time.is_null() ? std::nullopt : std::optional(time.get<std::int64_t>()));
        }
        answerJson(response, { { "ok", true } });
    });
    // The end-to-end runs' reads: the social circle, inbox, likes and gifts as the server keeps
    // them, and the game-server commands it had no answer for.
    server.get(control + "/social", [this](const HttpRequest&, HttpResponse& response) {
        answerJson(response, valueJson(m_gateway.socialState().saved()));
    });
    server.get(control + "/unknown", [this](const HttpRequest&, HttpResponse& response) {
        answerJson(response, { { "commands", m_gateway.unknownCommands() } });
    });
    post(control + "/unknown/clear", [this](const HttpRequest&, HttpResponse& response) {
        m_gateway.clearUnknownCommands();
        answerJson(response, { { "ok", true } });
    });
    // Unknown control paths answer 404 without entering the request log.
    server.get(control + "/*",
        [](const HttpRequest&, HttpResponse& response) { answerError(response, 404, "unknown control endpoint"); });
    // Only GET and POST are caught here. Other methods under the control path fall through to the
    // catch-alls of addRoutes() and are logged.
    post(control + "/*",
        [](const HttpRequest&, HttpResponse& response) { answerError(response, 404, "unknown control endpoint"); });
}

} // namespace tessaly::devserver
