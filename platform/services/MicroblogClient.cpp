/*
 * Keeps a login to a microblog service and sends posts under it. login() sends the application's
 * key and secret, and a usable answer puts a token and an expiry into microblogStore(), from where
 * the login queries read them back. A login recorded with setLoggedIn overrides the stored one in
 * those queries and keeps posts off the network until a login succeeds or logOut runs. A post
 * given by picture address takes two requests, the picture's fetch and then sendPost, while
 * m_pending counts the work under way. Login attempts end in finishLogin, which clears the sheet
 * before anyone is told.
 */
#include "services/MicroblogClient.h"

#include "foundation/ApplicationHome.h"
#include "foundation/ConsoleLog.h"
#include "foundation/HttpCookieStorage.h"
#include "foundation/PrivateDefaults.h"
#include "foundation/RunLoop.h"
#include "foundation/UrlEncoding.h"
#include "foundation/UrlSession.h"
#include "foundation/UserDefaults.h"
#include "services/BoundedFetch.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/View.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTokenKey = "MicroblogAccessToken";
constexpr const char* kExpiryKey = "MicroblogExpirationDate";
// Bounds the answers to a login and to a post at 65536 bytes; pictures have their own, larger
// limit, kMaxPictureBytes.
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

// Changes to the store are followed by this call, so that the file matches what the queries
// answer. A failed save is logged and not reported to the caller, which carries on in the same
// way.
void saveMicroblogStore()
{
    if (Status saved = microblogLoginStore().save(); !saved)
        ConsoleLog::error("the microblog login could not be saved: " + saved.error());
}

// Only a string with a leading slash and no scheme is changed; an empty or relative one passes
// through as it came.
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

// An empty string or a value of another type counts as no token, so callers need only test the
// optional.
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

// Token and expiry must both be there, and the comparison is strict: with an expiry of 4600 the
// login holds at 4599 and has ended at 4600, where isAuthorizeExpired starts to answer true.
bool MicroblogClient::isLoggedIn() const
{
    if (m_recordedLogin)
        return *m_recordedLogin && !m_recordedExpired;
    auto expiry = loginExpiry();
    return storedToken() && expiry && RunLoop::main().now() < *expiry;
}

// Without a token the answer is false, which tells a login that ran out from none at all. A token
// whose expiry is missing counts as expired.
bool MicroblogClient::isAuthorizeExpired() const
{
    if (m_recordedLogin)
        return m_recordedExpired;
    auto expiry = loginExpiry();
    return storedToken() && (!expiry || RunLoop::main().now() >= *expiry);
}

void MicroblogClient::expireAuthorization()
{
    if (m_recordedLogin) {
        // A recorded NO stays plainly logged out, since only a held login can run out.
        m_recordedExpired = *m_recordedLogin;
        return;
    }
    if (!storedToken())
        return;
    // The token stays and just its expiry moves to the present, which the >= in isAuthorizeExpired
    // already counts as passed. Removing the token would make this look like a logout instead.
    microblogStore().setObject(Value(RunLoop::main().now()), kExpiryKey);
    saveMicroblogStore();
}

void MicroblogClient::setCredentials(std::string appKey, std::string appSecret)
{
    m_appKey = std::move(appKey);
    m_appSecret = std::move(appSecret);
}

std::string MicroblogClient::webDomain() const
{
    return HttpCookieStorage::hostOf(serviceURL());
}

// The delegate is told even when no login was held. Recorded posts stay in m_posts, but one still
// waiting for its picture is not sent if sendPost then finds no token.
void MicroblogClient::logOut()
{
    // The recorded login has to go too, or isLoggedIn would keep answering from it after the
    // stored keys are removed.
    m_recordedLogin.reset();
    m_recordedExpired = false;
    UserDefaults& store = microblogStore();
    store.removeObjectForKey(kTokenKey);
    store.removeObjectForKey(kExpiryKey);
    saveMicroblogStore();
    if (auto listener = m_delegate.lock())
        listener->microblogDidLogOut(*this);
}

void MicroblogClient::finishLogin(bool ok, const std::string& error, const std::function<void(bool)>& done)
{
    // The sheet goes before the callbacks run because logIn takes a present m_sheet as a login
    // under way: a callback that starts another login would otherwise be turned away.
    if (m_sheet) {
        m_sheet->removeFromSuperview();
        m_sheet.reset();
    }
    if (done)
        done(ok);
    if (auto listener = m_delegate.lock()) {
        if (ok)
            listener->microblogDidLogIn(*this);
        else
            listener->microblogDidFailToLogIn(*this, error);
    }
}

void MicroblogClient::logIn(const std::shared_ptr<View>& view)
{
    if (m_sheet)
        return; // a login is on its way
    if (view) {
        // The service's login sheet: the view dimmed with a spinner until the login has ended.
        m_sheet = std::make_shared<View>(view->bounds());
        m_sheet->setAccessibilityIdentifier("microblogLoginSheet");
        m_sheet->setBackgroundColor(Color::rgba(0, 0, 0, 0.35));
        auto spinner = std::make_shared<ActivityIndicatorView>();
        // Half of the spinner's 36 is 18, so in a view 320 wide it starts at 160 - 18 = 142 and
        // sits centred.
        spinner->setFrame({ view->bounds().size.width / 2 - 18, view->bounds().size.height / 2 - 18, 36, 36 });
        spinner->startAnimating();
        m_sheet->addSubview(spinner);
        view->addSubview(m_sheet);
    }
    // The sheet must be in place before this call: without a service login() ends at once, and its
    // finishLogin takes the sheet away again.
    login();
}

void MicroblogClient::login(std::function<void(bool)> done)
{
    const std::string service = serviceURL();
    if (service.empty()) {
        ConsoleLog::error("no microblog service to log in at");
        finishLogin(false, "no microblog service", done);
        return;
    }
    UrlRequest request(service + "/login", "POST");
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    // The application's key and secret travel in the body, never in the address or a log.
    request.setBody(
        "client_id=" + UrlEncoding::escape(m_appKey) + "&client_secret=" + UrlEncoding::escape(m_appSecret));
    fetchBytes(
        std::move(request), kMaxAnswer,
        [this, done](int status, std::vector<std::uint8_t> body) {
            // With exceptions switched off, an unreadable body gives a discarded value that is no
            // object, so it ends as a refused login below.
            nlohmann::json answer = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
            const bool ok = status == 200 && answer.is_object() && answer.contains("access_token")
                && answer["access_token"].is_string() && answer.contains("expires_in")
                && answer["expires_in"].is_number();
            if (!ok) {
                ConsoleLog::error("the microblog login was refused (HTTP " + std::to_string(status) + ")");
            } else {
                // From here the stored login answers again. m_recordedExpired can keep its old
                // value, as it is read only while m_recordedLogin is set.
                m_recordedLogin.reset();
                UserDefaults& store = microblogStore();
                store.setObject(Value(answer["access_token"].get<std::string>()), kTokenKey);
                // The answer gives a span and the store keeps a point on the run loop's clock:
                // 3600 received at 1000 is kept as 4600.
                store.setObject(Value(RunLoop::main().now() + answer["expires_in"].get<double>()), kExpiryKey);
                saveMicroblogStore();
            }
            finishLogin(ok, ok ? std::string() : "HTTP " + std::to_string(status), done);
        },
        [this, done](const std::string& error) {
            ConsoleLog::error("the microblog login failed: " + error);
            finishLogin(false, error, done);
        });
}

// True means the post was taken and recorded in m_posts, not that it reached the service; what
// fails later is only logged.
bool MicroblogClient::postStatus(const std::string& text, const std::string& pictureURL)
{
    if (!isLoggedIn())
        return false;
    m_posts.push_back({ text, pictureURL });
    if (serviceURL().empty() || m_recordedLogin)
        return true;
    // The picture comes first, off the run loop's critical path; the post follows it.
    ++*m_pending;
    // Held weakly, so that a late answer neither keeps the counter alive nor touches it once it is
    // gone.
    std::weak_ptr<std::size_t> pending = m_pending;
    auto finished = [pending] {
        if (auto count = pending.lock(); count && *count > 0)
            --*count;
    };
    fetchBytes(
        UrlRequest(pictureAddress(pictureURL)), kMaxPictureBytes,
        [this, text, pictureURL, finished](int status, std::vector<std::uint8_t> picture) {
            // Both 200 and 0 count as arrived. Any other status empties the picture and the text
            // still leaves alone, whereas a fetch that fails outright sends no post.
            if (status != 200 && status != 0) {
                ConsoleLog::error("the microblog picture " + pictureURL + " answered HTTP " + std::to_string(status));
                picture.clear();
            }
            // sendPost counts its own request before finished() takes the picture's off, so the
            // count goes 1, 2, 1 and does not touch 0 between the two steps.
            sendPost(text, picture);
            finished();
        },
        [pictureURL, finished](const std::string& error) {
            ConsoleLog::error("the microblog picture " + pictureURL + " did not arrive: " + error);
            finished();
        });
    return true;
}

bool MicroblogClient::postStatus(const std::string& text, std::vector<std::uint8_t> picture)
{
    if (!isLoggedIn())
        return false;
    m_posts.push_back({ text, std::string(), picture.size() });
    if (serviceURL().empty() || m_recordedLogin)
        return true;
    sendPost(text, picture);
    return true;
}

void MicroblogClient::sendPost(const std::string& text, const std::vector<std::uint8_t>& picture)
{
    // The token is read at sending time, since a logout or a 401 may have removed it while the
    // picture was on its way.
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
        [finished](int status, std::vector<std::uint8_t>) {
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
