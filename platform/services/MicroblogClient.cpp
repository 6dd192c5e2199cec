#include "services/MicroblogClient.h"

#include "foundation/ApplicationHome.h"
#include "foundation/ConsoleLog.h"
#include "foundation/PrivateDefaults.h"
#include "foundation/RunLoop.h"
#include "foundation/UrlEncoding.h"
#include "foundation/UrlSession.h"
#include "foundation/UserDefaults.h"
#include "services/BoundedFetch.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTokenKey = "MicroblogAccessToken";
constexpr const char* kExpiryKey = "MicroblogExpirationDate";
constexpr std::size_t kMaxAnswer = 64 * 1024;

// The login's own store, the owner's alone (one per application home).
PrivateDefaults& microblogLoginStore()
{
    static PrivateDefaults store([] { return MicroblogClient::sessionFilePath(); });
    return store;
}

UserDefaults& microblogStore()
{
    return microblogLoginStore().store();
}

void saveMicroblogStore()
{
    if (Status saved = microblogLoginStore().save(); !saved)
        ConsoleLog::error("the microblog login could not be saved: " + saved.error());
}

std::string pictureAddress(const std::string& url)
{
    // A bundled asset comes as a plain path.
    return url.find("://") == std::string::npos && !url.empty() && url.front() == '/' ? "file://" + url : url;
}

// One request, its whole answer handed on (bounded), or its failure.
void fetchBytes(UrlRequest request, std::size_t limit,
    std::function<void(int status, std::vector<std::uint8_t> body)> done, std::function<void(std::string)> failed)
{
    fetchBounded(
        std::move(request), limit,
        [done](FetchedAnswer answer) {
            done(answer.status, std::vector<std::uint8_t>(answer.body.begin(), answer.body.end()));
        },
        [failed](const std::string& why) { failed(why); }, "the address cannot be reached");
}

} // namespace

std::shared_ptr<MicroblogClient> MicroblogClient::sharedInstance()
{
    static const auto client = std::make_shared<MicroblogClient>();
    return client;
}

std::string MicroblogClient::sessionFilePath()
{
    return (ApplicationHome::current()->root() / "private" / "microblog-session.plist").string();
}

std::optional<std::string> MicroblogClient::storedToken() const
{
    const std::optional<Value> token = microblogStore().objectForKey(kTokenKey);
    if (!token || !token->isString() || token->asString().empty())
        return std::nullopt;
    return token->asString();
}

std::optional<double> MicroblogClient::loginExpiry() const
{
    const std::optional<Value> expiry = microblogStore().objectForKey(kExpiryKey);
    if (!expiry || expiry->isNullish())
        return std::nullopt;
    return expiry->asDouble();
}

bool MicroblogClient::isLoggedIn() const
{
    if (m_recordedLogin)
        return *m_recordedLogin;
    auto expiry = loginExpiry();
    return storedToken() && expiry && RunLoop::main().now() < *expiry;
}

void MicroblogClient::logout()
{
    m_recordedLogin.reset();
    UserDefaults& store = microblogStore();
    store.removeObjectForKey(kTokenKey);
    store.removeObjectForKey(kExpiryKey);
    saveMicroblogStore();
}

void MicroblogClient::login(std::function<void(bool)> done)
{
    const std::string service = serviceURL();
    if (service.empty()) {
        ConsoleLog::error("no microblog service to log in at");
        if (done)
            done(false);
        return;
    }
    UrlRequest request(service + "/login", "POST");
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setBody("");
    fetchBytes(
        std::move(request), kMaxAnswer,
        [this, done](int status, std::vector<std::uint8_t> body) {
            nlohmann::json answer = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
            const bool ok = status == 200 && answer.is_object() && answer.contains("access_token")
                && answer["access_token"].is_string() && answer.contains("expires_in")
                && answer["expires_in"].is_number();
            if (!ok) {
                ConsoleLog::error("the microblog login was refused (HTTP " + std::to_string(status) + ")");
            } else {
                m_recordedLogin.reset();
                UserDefaults& store = microblogStore();
                store.setObject(Value(answer["access_token"].get<std::string>()), kTokenKey);
                store.setObject(Value(RunLoop::main().now() + answer["expires_in"].get<double>()), kExpiryKey);
                saveMicroblogStore();
            }
            if (done)
                done(ok);
        },
        [done](const std::string& error) {
            ConsoleLog::error("the microblog login failed: " + error);
            if (done)
                done(false);
        });
}

bool MicroblogClient::postStatus(const std::string& text, const std::string& pictureURL)
{
    if (!isLoggedIn())
        return false;
    m_posts.push_back({ text, pictureURL });
    if (serviceURL().empty() || m_recordedLogin)
        return true;
    // The picture comes first, off the run loop's critical path; the post follows it.
    ++*m_pending;
    std::weak_ptr<std::size_t> pending = m_pending;
    auto finished = [pending] {
        if (auto count = pending.lock(); count && *count > 0)
            --*count;
    };
    fetchBytes(
        UrlRequest(pictureAddress(pictureURL)), kMaxPictureBytes,
        [this, text, pictureURL, finished](int status, std::vector<std::uint8_t> picture) {
            if (status != 200 && status != 0) {
                ConsoleLog::error("the microblog picture " + pictureURL + " answered HTTP " + std::to_string(status));
                picture.clear();
            }
            sendPost(text, picture);
            finished();
        },
        [pictureURL, finished](const std::string& error) {
            ConsoleLog::error("the microblog picture " + pictureURL + " did not arrive: " + error);
            finished();
        });
    return true;
}

void MicroblogClient::sendPost(const std::string& text, const std::vector<std::uint8_t>& picture)
{
    auto token = storedToken();
    const std::string service = serviceURL();
    if (!token || service.empty())
        return;
    UrlRequest request(service + "/statuses/upload?status=" + UrlEncoding::escape(text), "POST");
    request.setHeader("Authorization", "OAuth2 " + *token);
    request.setHeader("Content-Type", "image/png");
    request.body = picture;
    ++*m_pending;
    std::weak_ptr<std::size_t> pending = m_pending;
    auto finished = [pending] {
        if (auto count = pending.lock(); count && *count > 0)
            --*count;
    };
    fetchBytes(
        std::move(request), kMaxAnswer,
        [this, finished](int status, std::vector<std::uint8_t>) {
            if (status == 401) {
                // The service no longer knows the login: the next share asks for a new one.
                ConsoleLog::error("the microblog login has expired");
                UserDefaults& store = microblogStore();
                store.removeObjectForKey(kTokenKey);
                store.removeObjectForKey(kExpiryKey);
                saveMicroblogStore();
            } else if (status != 200) {
                ConsoleLog::error("the microblog post was refused (HTTP " + std::to_string(status) + ")");
            }
            finished();
        },
        [finished](const std::string& error) {
            ConsoleLog::error("the microblog post failed: " + error);
            finished();
        });
}

} // namespace tessaly
