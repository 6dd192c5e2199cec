/*
 * Plays Facebook's login, Graph calls and request dialog from one accounts file in the content
 * folder. answer() masks the token in the log entry, then routes by path: an authorize request
 * issues a token, and graph() and dialog() refuse requests that do not carry it. Accounts are read
 * again for each request that needs them, while the token, the pending cancel and the id counter
 * live under m_mutex. That mutex is not recursive, so tokenValid(), which locks it, must be called
 * before the caller takes the lock.
 */
#include "FacebookStandIn.h"

#include "ContentLayout.h"
#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
#include "foundation/UrlEncoding.h"

#include <random>

namespace tessaly::devserver {

namespace {

constexpr const char* kTokenParameter = "access_token";

// The first entry wins when a name is repeated. A missing name and an empty value both give an
// empty string, so callers cannot tell them apart.
std::string parameter(const FacebookStandIn::Parameters& parameters, std::string_view name)
{
    for (const auto& [key, value] : parameters)
        if (key == name)
            return value;
    return {};
}

FacebookStandIn::Answer jsonAnswer(const nlohmann::json& json, int status = 200)
{
    // Without the replace handler, dump() throws on text that is not valid UTF-8; with it, the bad
    // bytes become U+FFFD.
    return { status, "application/json", json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) };
}

FacebookStandIn::Answer graphError(const std::string& message, const char* type = "GraphMethodException")
{
    return jsonAnswer({ { "error", { { "message", message }, { "type", type } } } }, 400);
}

std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Empty items are dropped: "12,,34" gives 12 and 34, and an empty text gives an empty
        // list.
        if (!item.empty())
            items.push_back(item);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

std::string newToken()
{
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token = "LOCAL";
    for (int i = 0; i < 32; ++i)
        token += kHex[random() % 16];
    return token;
}

} // namespace

// Only a reference to the folder is kept, so the folder must outlive this object.
FacebookStandIn::FacebookStandIn(const ContentFolder& content)
    : m_content(content)
{
}

std::optional<nlohmann::json> FacebookStandIn::accounts() const
{
    auto file = m_content.file(content::kFacebookAccountsFile);
    if (!file)
        return std::nullopt;
    auto text = readTextFile(*file);
    if (!text)
        return std::nullopt;
    Json json = Json::parse(*text, nullptr, false);
    // With exceptions off, bad JSON arrives as a discarded value. The object test must precede the
    // lookups, because [] throws on an array or a number; on this non-const object a missing key
    // becomes null and then fails its type test.
    if (json.is_discarded() || !json.is_object() || !json["player"].is_object() || !json["friends"].is_array())
        return std::nullopt;
    return json;
}

std::optional<nlohmann::json> FacebookStandIn::account(const Json& accounts, const std::string& id) const
{
    // The const [] requires the key to exist; accounts() has already checked "player" and
    // "friends".
    const Json& player = accounts["player"];
    if (id == "me" || readJsonField(player, "id", std::string(), "the Facebook accounts file").value == id)
        return player;
    for (const Json& each : accounts["friends"])
        if (readJsonField(each, "id", std::string(), "the Facebook accounts file").value == id)
            return each;
    return std::nullopt;
}

std::optional<std::string> FacebookStandIn::applicationId() const
{
    auto all = accounts();
    if (!all || !(*all)["appId"].is_string())
        return std::nullopt;
    return (*all)["appId"].get<std::string>();
}

void FacebookStandIn::expireToken()
{
    std::lock_guard lock(m_mutex);
    m_token.clear();
}

void FacebookStandIn::cancelNextAuthorize()
{
    std::lock_guard lock(m_mutex);
    m_cancelNext = true;
}

bool FacebookStandIn::tokenValid(const Parameters& parameters) const
{
    std::lock_guard lock(m_mutex);
    // Before the first login and after expireToken() the stored token is empty, and a request
    // without a token also reads as empty. The first test keeps those two from matching.
    return !m_token.empty() && parameter(parameters, kTokenParameter) == m_token;
}

FacebookStandIn::Answer FacebookStandIn::answer(
    const std::string& method, const std::string& path, const Parameters& parameters, Entry& entry)
{
    // The token never reaches the log.
    for (const char* part : { "query", "form" })
        if (entry.contains(part) && entry[part].is_object() && entry[part].contains(kTokenParameter))
            entry[part][kTokenParameter] = "<token>";

    if (path == "/authorize") {
        const std::string appId = parameter(parameters, "client_id");
        entry["facebook"] = "authorize";
        entry["scope"] = parameter(parameters, "scope");
        auto known = applicationId();
        // When the accounts file gives no application id, any non-empty client_id is accepted.
        if (appId.empty() || (known && *known != appId))
            return graphError("Invalid application id", "OAuthException");
        std::lock_guard lock(m_mutex);
        const std::string scheme = "fb" + appId + "://authorize";
        // Reads and clears the flag together, so it cancels one login only. A login refused above
        // for its id leaves the flag set, and a cancelled one leaves the current token working.
        if (std::exchange(m_cancelNext, false)) {
            entry["outcome"] = "cancelled";
            return { 200, "text/plain; charset=utf-8", scheme + "?error_reason=user_denied" };
        }
        // The previous token stops working here. The lifetime below is only announced to the
        // client; tokenValid() compares text and keeps no clock.
        m_token = newToken();
        return { 200, "text/plain; charset=utf-8",
            scheme + "#access_token=" + m_token + "&expires_in=" + std::to_string(kTokenLifetime) };
    }
    if (path.rfind("/graph/", 0) == 0)
        return graph(method, path.substr(7), parameters, entry);
    if (path.rfind("/dialog/", 0) == 0)
        return dialog(path.substr(8), parameters, entry);
    return graphError("Unknown path");
}

FacebookStandIn::Answer FacebookStandIn::graph(
    const std::string& method, const std::string& path, const Parameters& parameters, Entry& entry)
{
    if (!tokenValid(parameters)) {
        entry["facebook"] = "refused";
        return graphError("Error validating access token: the session has expired", "OAuthException");
    }
    auto all = accounts();
    if (!all)
        return graphError("No accounts on this server");
    const Json& player = (*all)["player"];
    const bool post = method == "POST";
    // "me/friends" splits into id "me" and edge "friends". Without a slash the whole path is the
    // id and the edge is empty, which asks for the account record itself.
    const auto slash = path.find('/');
    const std::string id = path.substr(0, slash);
    const std::string edge = slash == std::string::npos ? std::string() : path.substr(slash + 1);

    if (!post && edge.empty()) {
        auto found = account(*all, id);
        if (!found)
            return graphError("Unsupported get request");
        Json record = *found;
        record.erase("photo");
        record.erase("uid");
        record.erase("xp");
        return jsonAnswer(record);
    }
    if (!post && edge == "friends" && id == "me") {
        Json data = Json::array();
        for (const Json& each : (*all)["friends"])
            data.push_back({ { "id", readJsonField(each, "id", std::string(), "the Facebook accounts file").value },
                { "name", readJsonField(each, "name", std::string(), "the Facebook accounts file").value } });
        return jsonAnswer({ { "data", data } });
    }
    if (!post && edge == "picture") {
        auto found = account(*all, id);
        // An unknown account, a photo the folder does not give and a file that cannot be read all
        // end in the same "No picture" answer.
        auto file = found
            ? m_content.file(readJsonField(*found, "photo", std::string(), "the Facebook accounts file").value)
            : std::nullopt;
        auto bytes = file ? readFile(*file) : Result<std::vector<std::uint8_t>>::failure("no photo");
        if (!bytes)
            return graphError("No picture");
        return { 200, "image/png", std::string(bytes->begin(), bytes->end()) };
    }
    if (!post && edge == "albums")
        return jsonAnswer({ { "data", Json::array() } });
    if (post && (edge == "feed" || edge == "likes" || edge == "albums" || edge == "photos")) {
        const char* kind = edge == "feed" ? "post" : edge == "likes" ? "like" : edge == "albums" ? "album" : "photo";
        entry["facebook"] = kind;
        // "me" is resolved so that the log and the new id name the real account. With player id
        // 100, the first post answers "100_55"; a like uses up a number too but answers only
        // success.
        entry["target"]
            = id == "me" ? readJsonField(player, "id", std::string(), "the Facebook accounts file").value : id;
        std::lock_guard lock(m_mutex);
        const std::string created = entry["target"].get<std::string>() + "_" + std::to_string(m_nextId++);
        if (edge == "likes")
            return jsonAnswer({ { "success", true } });
        return jsonAnswer({ { "id", created } });
    }
    return graphError("Unsupported " + std::string(post ? "post" : "get") + " request");
}

FacebookStandIn::Answer FacebookStandIn::dialog(const std::string& action, const Parameters& parameters, Entry& entry)
{
    if (action != "apprequests")
        return graphError("Unknown dialog");
    if (!tokenValid(parameters)) {
        entry["facebook"] = "refused";
        return graphError("Error validating access token: the session has expired", "OAuthException");
    }
    const std::vector<std::string> to = splitList(parameter(parameters, "to"));
    entry["facebook"] = "request";
    entry["to"] = to;
    entry["message"] = parameter(parameters, "message");
    std::lock_guard lock(m_mutex);
    // The counter is shared with the ids made in graph(), hence the lock. Recipients 12 and 34 add
    // "&to%5B0%5D=12&to%5B1%5D=34", the escaped form of to[0] and to[1]; an empty list adds
    // nothing.
    std::string url = "fbconnect://success?request=" + std::to_string(m_nextId++);
    for (std::size_t i = 0; i < to.size(); ++i)
        url += "&to%5B" + std::to_string(i) + "%5D=" + UrlEncoding::escape(to[i]);
    return { 200, "text/plain; charset=utf-8", url };
}

} // namespace tessaly::devserver
