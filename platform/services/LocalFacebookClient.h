#pragma once

#include "foundation/Result.h"
#include "services/FacebookClient.h"

#include <functional>
#include <memory>
#include <string>

namespace tessaly {

class UrlTask;

// The Facebook client of a developer's set-up: it speaks to the local server's Facebook stand-in
// at `serviceURL` (the environment's "facebookURL"). A login fetches the login-return URL and
// hands it to the application's URL route, which brings it back to handleOpenURL like a real
// login's return; Graph requests and the "apprequests" dialog are plain HTTP requests carrying the
// token. Main thread only.
class LocalFacebookClient final : public FacebookClient {
public:
    using LoginReturnRoute = std::function<bool(const std::string& url)>;

    LocalFacebookClient(std::string appId, std::weak_ptr<FacebookSessionDelegate> sessionDelegate,
        std::string serviceURL, LoginReturnRoute route);
    ~LocalFacebookClient() override;

    void authorize(const std::vector<std::string>& permissions) override;
    void logout() override;
    bool handleOpenURL(const std::string& url) override;
    std::uint64_t requestWithGraphPath(const std::string& path, const Value& parameters, const std::string& httpMethod,
        std::weak_ptr<FacebookRequestDelegate> delegate) override;
    void dialog(
        const std::string& action, const Value& parameters, std::weak_ptr<FacebookDialogDelegate> delegate) override;

    // A Graph answer's body as the delegate receives it: the bytes of a picture, or the decoded
    // JSON; a body that is neither is an error.
    static Result<Value> decodeGraphBody(const std::string& contentType, const std::string& body);

private:
    struct Fetch;
    void fetch(const std::string& method, const std::string& url, const std::string& form,
        std::function<void(int status, const std::string& contentType, const std::string& body)> done,
        std::function<void(const std::string& error)> failed);

    std::string m_serviceURL;
    LoginReturnRoute m_route;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessaly
