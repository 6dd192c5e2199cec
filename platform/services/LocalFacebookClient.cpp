/*
 * Speaks to a local Facebook service over HTTP: logins under /authorize, Graph requests under
 * /graph/ and dialogs under /dialog/. All three go through fetch(), which caps the body and ties
 * the answer to the client's lifetime. A login takes a detour: the answer's body is a return URL
 * given to m_route, and the session begins only when such a URL reaches handleOpenURL(), which
 * stores token and expiry. Later requests and dialogs add that token to their fields. Delegates
 * are held weakly while an answer is awaited, so one that has gone is skipped.
 */
#include "services/LocalFacebookClient.h"

#include "foundation/RunLoop.h"
#include "foundation/UrlEncoding.h"
#include "foundation/UrlSession.h"
#include "services/BoundedFetch.h"

#include <nlohmann/json.hpp>

namespace tessaly {

namespace {

constexpr const char* kTokenParameter = "access_token";
// 4 times 2^20, or 4,194,304 bytes; a larger body makes the fetch fail rather than arrive cut
// short.
constexpr std::size_t kMaxBody = std::size_t { 4 } << 20;
constexpr int kMaxDepth = 64;

Value valueOfJson(const nlohmann::json& json, int depth = 0)
{
    // The top value has depth 0, so levels 0 to 64 are converted and anything deeper becomes an
    // empty Value; this bounds the recursion on nested answers.
    if (depth > kMaxDepth)
        return {};
    switch (json.type()) {
    case nlohmann::json::value_t::object: {
        Value dictionary = Value::dictionary();
        for (const auto& [key, member] : json.items())
            dictionary.set(key, valueOfJson(member, depth + 1));
        return dictionary;
    }
    case nlohmann::json::value_t::array: {
        Value array = Value::array();
        for (const auto& item : json)
            array.append(valueOfJson(item, depth + 1));
        return array;
    }
    case nlohmann::json::value_t::string: return Value(json.get<std::string>());
    case nlohmann::json::value_t::boolean: return Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return Value::integer(json.get<std::int64_t>());
    case nlohmann::json::value_t::number_float: return Value(json.get<double>());
    default: return {};
    }
}

std::string textOfParameter(const Value& value)
{
    if (value.isString())
        return value.asString();
    if (value.isBool())
        return value.asBool() ? "1" : "0";
    if (value.isInteger())
        return std::to_string(value.asInt());
    // std::to_string prints six decimals, so 0.5 is sent as 0.500000.
    if (value.isNumber())
        return std::to_string(value.asDouble());
    // A value of another kind, such as an array, has no form text; fieldsOf() still sends its key
    // with an empty value.
    return {};
}

std::vector<std::pair<std::string, std::string>> fieldsOf(const Value& parameters)
{
    std::vector<std::pair<std::string, std::string>> fields;
    if (parameters.isKeyed())
        for (const auto& [key, value] : parameters.entries())
            fields.emplace_back(key, textOfParameter(value));
    return fields;
}

std::string joinQuery(const std::string& url, const std::string& query)
{
    if (query.empty())
        return url;
    // A path may bring its own query: "me?fields=id" is continued with "&", plain "me" with "?".
    return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

// The error text of a refused request: the Graph error's message when the body has one.
std::string errorText(int status, const std::string& body)
{
    // With exceptions turned off, a body that is not JSON parses to a discarded value, which is no
    // object, so the status text is used.
    nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object() && json.contains("error")) {
        const auto& error = json["error"];
        if (error.is_object() && error.contains("message") && error["message"].is_string())
            return error["message"].get<std::string>();
        if (error.is_string())
            return error.get<std::string>();
    }
    return "HTTP status " + std::to_string(status);
}

// The value of `name` in the fragment or query of a login-return URL.
std::optional<std::string> returnParameter(const std::string& url, const std::string& name)
{
    const auto start = url.find_first_of("?#");
    if (start == std::string::npos)
        return std::nullopt;
    std::string rest = url.substr(start + 1);
    std::size_t at = 0;
    // For expires_in in "access_token=abc&expires_in=60", the first piece ends at 16 and does not
    // match; the next starts at 17 and gives 60. Comparing the name together with "=" keeps a
    // longer name from matching.
    while (at <= rest.size()) {
        std::size_t end = rest.find_first_of("&#", at);
        std::string piece = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (piece.rfind(name + "=", 0) == 0) {
            // A value that cannot be unescaped counts as absent; a later piece of the same name is
            // not tried.
            auto value = UrlEncoding::unescape(piece.substr(name.size() + 1));
            return value ? *value : std::optional<std::string>();
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

LocalFacebookClient::LocalFacebookClient(std::string appId, std::weak_ptr<FacebookSessionDelegate> sessionDelegate,
    std::string serviceURL, LoginReturnRoute route)
    : FacebookClient(std::move(appId), std::move(sessionDelegate))
    , m_serviceURL(std::move(serviceURL))
    , m_route(std::move(route))
{
}

LocalFacebookClient::~LocalFacebookClient() = default;

Result<Value> LocalFacebookClient::decodeGraphBody(const std::string& contentType, const std::string& body)
{
    // A picture is passed on as raw bytes; a body of another type is parsed as JSON, whatever its
    // type says.
    if (contentType.rfind("image/", 0) == 0)
        return Value::bytes(std::vector<std::uint8_t>(body.begin(), body.end()));
    nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded())
        return Result<Value>::failure("the answer is not JSON");
    return valueOfJson(json);
}

void LocalFacebookClient::fetch(const std::string& method, const std::string& url, const std::string& form,
    std::function<void(int, const std::string&, const std::string&)> done,
    std::function<void(const std::string&)> failed)
{
    UrlRequest request(url, method);
    if (!form.empty()) {
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        request.setBody(form);
    }
    // The weak reference to m_alive is the owner: once the client has gone no handler runs, which
    // is what lets authorize() capture this.
    fetchBounded(
        std::move(request), kMaxBody,
        [done](FetchedAnswer answer) { done(answer.status, answer.contentType, answer.body); }, failed,
        "the Facebook service cannot be reached", std::weak_ptr<const void>(m_alive));
}

void LocalFacebookClient::authorize(const std::vector<std::string>& permissions)
{
    std::string scope;
    for (const auto& permission : permissions)
        scope += (scope.empty() ? "" : ",") + permission;
    const std::string url
        = m_serviceURL + "/authorize?" + UrlEncoding::formEncode({ { "client_id", appId() }, { "scope", scope } });
    std::weak_ptr<FacebookSessionDelegate> delegate = sessionDelegate();
    auto notLoggedIn = [delegate](const std::string&) {
        if (auto d = delegate.lock())
            d->fbDidNotLogin(false);
    };
    // A route that accepts the URL leaves the outcome to handleOpenURL(); a status other than 200,
    // no route or a refusal ends in fbDidNotLogin(false).
    fetch(
        "GET", url, {},
        [this, notLoggedIn](int status, const std::string&, const std::string& body) {
            // The login comes back through the application's URL route, as a real one would.
            if (status != 200 || !m_route || !m_route(body))
                notLoggedIn({});
        },
        notLoggedIn);
}

bool LocalFacebookClient::handleOpenURL(const std::string& url)
{
    if (url.rfind(loginReturnScheme() + "://", 0) != 0)
        return false;
    auto token = returnParameter(url, kTokenParameter);
    auto lifetime = returnParameter(url, "expires_in");
    auto delegate = sessionDelegate();
    // A URL without a token is still this client's, so the answer is true; only the error_reason
    // "user_denied" is told as a cancelled login.
    if (!token || token->empty()) {
        if (delegate)
            delegate->fbDidNotLogin(returnParameter(url, "error_reason").value_or("") == "user_denied");
        return true;
    }
    double seconds = 0;
    try {
        seconds = lifetime ? std::stod(*lifetime) : 0;
    } catch (...) {
        seconds = 0;
    }
    // Token and expiry are in place before fbDidLogin(), so a delegate can send requests from
    // inside it.
    setAccessToken(*token);
    // A missing, unreadable or non-positive lifetime gives 365 days, or 31,536,000 seconds; an
    // expires_in of 3600 gives one hour from now.
    setExpirationDate(RunLoop::main().now() + (seconds > 0 ? seconds : 60 * 60 * 24 * 365));
    if (delegate)
        delegate->fbDidLogin();
    return true;
}

void LocalFacebookClient::logout()
{
    setAccessToken(std::nullopt);
    setExpirationDate(std::nullopt);
    if (auto d = sessionDelegate())
        d->fbDidLogout();
}

std::uint64_t LocalFacebookClient::requestWithGraphPath(const std::string& path, const Value& parameters,
    const std::string& httpMethod, std::weak_ptr<FacebookRequestDelegate> delegate)
{
    const std::uint64_t handle = nextRequestHandle();
    auto fields = fieldsOf(parameters);
    // Without a login the request is still made, with an empty token.
    fields.emplace_back(kTokenParameter, accessToken().value_or(""));
    // Only "POST" sends the fields as a body; an empty or other method becomes a GET with the
    // fields in the URL.
    const bool post = httpMethod == "POST";
    const std::string form = UrlEncoding::formEncode(fields);
    const std::string url = m_serviceURL + "/graph/" + path;
    fetch(
        post ? "POST" : "GET", post ? url : joinQuery(url, form), post ? form : std::string(),
        [delegate, handle](int status, const std::string& contentType, const std::string& body) {
            auto d = delegate.lock();
            if (!d)
                return;
            if (status != 200)
                return d->requestDidFailWithError(handle, errorText(status, body));
            // A 200 whose body does not decode still ends in requestDidFailWithError(), so the
            // delegate is not left waiting.
            auto decoded = decodeGraphBody(contentType, body);
            if (!decoded)
                return d->requestDidFailWithError(handle, decoded.error());
            d->requestDidLoad(handle, *decoded);
        },
        [delegate, handle](const std::string& error) {
            if (auto d = delegate.lock())
                d->requestDidFailWithError(handle, error);
        });
    return handle;
}

void LocalFacebookClient::dialog(
    const std::string& action, const Value& parameters, std::weak_ptr<FacebookDialogDelegate> delegate)
{
    auto fields = fieldsOf(parameters);
    fields.emplace_back("frictionless", "1");
    fields.emplace_back(kTokenParameter, accessToken().value_or(""));
    const std::string url
        = m_serviceURL + "/dialog/" + UrlEncoding::escape(action) + "?" + UrlEncoding::formEncode(fields);
    fetch(
        "GET", url, {},
        [delegate](int status, const std::string&, const std::string& body) {
            auto d = delegate.lock();
            if (!d)
                return;
            if (status != 200)
                return d->dialogDidFailWithError(errorText(status, body));
            // The body is the URL the dialog ended on; status 200 alone does not mean that it was
            // completed.
            if (body.rfind("fbconnect://success", 0) == 0)
                d->dialogCompleteWithUrl(body);
            else
                d->dialogDidNotCompleteWithUrl(body);
        },
        [delegate](const std::string& error) {
            if (auto d = delegate.lock())
                d->dialogDidFailWithError(error);
        });
}

} // namespace tessaly
