#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class MicroblogClient;
class UserDefaults;
class View;

// Who hears how a login ended and that the login was given up. Main thread.
class MicroblogClientDelegate {
public:
    virtual ~MicroblogClientDelegate() = default;
    virtual void microblogDidLogIn(MicroblogClient&) { }
    virtual void microblogDidLogOut(MicroblogClient&) { }
    virtual void microblogDidFailToLogIn(MicroblogClient&, const std::string& /*error*/) { }
};

// The microblog client of the Chinese builds. There is no such service on this platform: where
// the environment names a microblog service (the local server's stand-in) the client logs in
// there and posts there; without one it only records what it was asked to post. The login's
// token and expiry live in an owner-only file of the application home and are never logged. A
// post first fetches its picture without blocking the run loop and leaves once the picture has
// arrived. The application's key and secret come from the settings and, like the token, are never
// logged. Main thread only.
class MicroblogClient {
public:
    struct Post {
        std::string text;
        std::string pictureURL;
        std::size_t pictureBytes = 0; // a picture handed over in memory
    };
    // The service's address, asked when needed ("" for none).
    using ServiceResolver = std::function<std::string()>;

    static constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;

    static std::shared_ptr<MicroblogClient> sharedInstance();

    void setServiceResolver(ServiceResolver resolver) { m_service = std::move(resolver); }
    std::string serviceURL() const { return m_service ? m_service() : std::string(); }

    // The application's identity at the service (from the settings); secrets, never logged.
    void setCredentials(std::string appKey, std::string appSecret);
    bool hasCredentials() const { return !m_appKey.empty() && !m_appSecret.empty(); }

    // The delegate hears every login's end and every logout, whoever asked for them.
    void setDelegate(std::weak_ptr<MicroblogClientDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<MicroblogClientDelegate> delegate() const { return m_delegate.lock(); }

    // Logs in at the service; `done` learns whether a login came back, then the delegate.
    void login(std::function<void(bool)> done = {});
    // Logs in with the service's login sheet over `view` (gone again when the login has ended).
    void logIn(const std::shared_ptr<View>& view);
    // Forgets the login and tells the delegate.
    void logOut();
    // Holds a login that has not expired.
    bool isLoggedIn() const;
    // Holds a login whose time has passed (a new login is needed before anything is posted).
    bool isAuthorizeExpired() const;
    // Lets the held login run out now (the developer tools and scripts).
    void expireAuthorization();
    // A login without a service, for the screens' own tests: YES or NO until the next
    // login or logout; `expired` makes it a held login whose time has passed.
    void setLoggedIn(bool loggedIn, bool expired = false)
    {
        m_recordedLogin = loggedIn;
        m_recordedExpired = loggedIn && expired;
    }
    // The service's web host, whose cookies belong to the login ("" without a service).
    std::string webDomain() const;
    // The login sheet while a login started by logIn waits for its answer.
    const std::shared_ptr<View>& loginSheet() const { return m_sheet; }
    // The expiry of the stored login, in the run loop clock's seconds.
    std::optional<double> loginExpiry() const;

    // Posts when logged in; answers whether the post was taken. With a service the picture is
    // fetched first and the post leaves when it has arrived; its result is not awaited.
    bool postStatus(const std::string& text, const std::string& pictureURL);
    // Posts a text with a picture in memory (PNG bytes; none for a text alone): NO without
    // posting when logged out or the login has expired.
    bool postStatus(const std::string& text, std::vector<std::uint8_t> picture);
    const std::vector<Post>& posts() const { return m_posts; }
    // Posts waiting for their picture or for the service's answer.
    std::size_t pendingCount() const { return *m_pending; }
    void clear() { m_posts.clear(); }

    // The owner-only file that holds the login, in the current application home.
    static std::string sessionFilePath();

private:
    std::optional<std::string> storedToken() const;
    void sendPost(const std::string& text, const std::vector<std::uint8_t>& picture);

    void finishLogin(bool ok, const std::string& error, const std::function<void(bool)>& done);

    ServiceResolver m_service;
    std::string m_appKey, m_appSecret;
    std::weak_ptr<MicroblogClientDelegate> m_delegate;
    std::shared_ptr<View> m_sheet;
    std::optional<bool> m_recordedLogin;
    bool m_recordedExpired = false;
    std::vector<Post> m_posts;
    std::shared_ptr<std::size_t> m_pending = std::make_shared<std::size_t>(0);
};

} // namespace tessaly
