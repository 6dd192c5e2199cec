#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// The microblog client of the Chinese builds. There is no such service on this platform: the
// client keeps its logged-in state and records what it was asked to post (text and the address
// of the picture to attach). Main thread only.
class MicroblogClient {
public:
    struct Post {
        std::string text;
        std::string pictureURL;
    };

    static std::shared_ptr<MicroblogClient> sharedInstance();

    // Logged in with an authorisation that has not expired.
    bool isLoggedIn() const { return m_loggedIn; }
    void setLoggedIn(bool loggedIn) { m_loggedIn = loggedIn; }
    // Posts when logged in; answers whether the post was taken.
    bool postStatus(const std::string& text, const std::string& pictureURL);
    const std::vector<Post>& posts() const { return m_posts; }
    void clear() { m_posts.clear(); }

private:
    bool m_loggedIn = false;
    std::vector<Post> m_posts;
};

} // namespace tessaly
