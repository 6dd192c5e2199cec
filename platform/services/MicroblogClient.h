#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class UserDefaults;

// The microblog client of the Chinese builds. There is no such service on this platform: where
// the environment names a microblog service (the local server's stand-in) the client logs in
// there and posts there; without one it only records what it was asked to post. The login's
// token and expiry live in an owner-only file of the application home and are never logged. A
// post first fetches its picture without blocking the run loop and leaves once the picture has
// arrived. Main thread only.
class MicroblogClient {
public:
    struct Post {
        std::string text;
        std::string pictureURL;
    };
    // The service's address, asked when needed ("" for none).
    using ServiceResolver = std::function<std::string()>;

    static constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;

    static std::shared_ptr<MicroblogClient> sharedInstance();

    void setServiceResolver(ServiceResolver resolver) { m_service = std::move(resolver); }
    std::string serviceURL() const { return m_service ? m_service() : std::string(); }

    // Logs in at the service; `done` learns whether a login came back.
    void login(std::function<void(bool)> done = {});
    // Forgets the login.
    void logout();
    // Holds a login that has not expired.
    bool isLoggedIn() const;
    // A login without a service, for the screens' own tests: YES or NO until the next
    // login or logout.
    void setLoggedIn(bool loggedIn) { m_recordedLogin = loggedIn; }
    // The expiry of the stored login, in the run loop clock's seconds.
    std::optional<double> loginExpiry() const;

    // Posts when logged in; answers whether the post was taken. With a service the picture is
    // fetched first and the post leaves when it has arrived; its result is not awaited.
    bool postStatus(const std::string& text, const std::string& pictureURL);
    const std::vector<Post>& posts() const { return m_posts; }
    // Posts waiting for their picture or for the service's answer.
    std::size_t pendingCount() const { return *m_pending; }
    void clear() { m_posts.clear(); }

    // The owner-only file that holds the login, in the current application home.
    static std::string sessionFilePath();

private:
    std::optional<std::string> storedToken() const;
    void sendPost(const std::string& text, const std::vector<std::uint8_t>& picture);

    ServiceResolver m_service;
    std::optional<bool> m_recordedLogin;
    std::vector<Post> m_posts;
    std::shared_ptr<std::size_t> m_pending = std::make_shared<std::size_t>(0);
};

} // namespace tessaly
