#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// Told how a login ends.
class FacebookSessionDelegate {
public:
    virtual ~FacebookSessionDelegate() = default;
    virtual void fbDidLogin() = 0;
    virtual void fbDidNotLogin(bool cancelled) = 0;
    virtual void fbDidLogout() = 0;
};

// Told how a Graph request ends: once, with the decoded answer (a dictionary, or the bytes of a
// picture) or with an error's description.
class FacebookRequestDelegate {
public:
    virtual ~FacebookRequestDelegate() = default;
    virtual void requestDidLoad(std::uint64_t request, const Value& result) = 0;
    virtual void requestDidFailWithError(std::uint64_t request, const std::string& description) = 0;
};

// Told how a web dialog ends.
class FacebookDialogDelegate {
public:
    virtual ~FacebookDialogDelegate() = default;
    virtual void dialogCompleteWithUrl(const std::string& url) = 0;
    virtual void dialogDidNotCompleteWithUrl(const std::string& url) = 0;
    virtual void dialogDidFailWithError(const std::string& description) = 0;
};

// The Facebook client: one login (token and expiry) of one application, Graph requests with a
// handle answered once, and the "apprequests" dialog. Answers arrive on the main run loop, never
// inside the call that asked. The token is a secret: nothing here logs it. Main thread only.
class FacebookClient {
public:
    using Factory = std::function<std::shared_ptr<FacebookClient>(
        const std::string& appId, std::weak_ptr<FacebookSessionDelegate> sessionDelegate)>;

    FacebookClient(std::string appId, std::weak_ptr<FacebookSessionDelegate> sessionDelegate);
    virtual ~FacebookClient() = default;

    // A client made by the installed factory (the platform's own when none is installed or the
    // factory makes none).
    static std::shared_ptr<FacebookClient> create(
        const std::string& appId, std::weak_ptr<FacebookSessionDelegate> sessionDelegate);
    // Installs a factory and answers the previous one; an empty one goes back to the platform's.
    static Factory installFactory(Factory factory);

    const std::string& appId() const { return m_appId; }
    const std::optional<std::string>& accessToken() const { return m_accessToken; }
    void setAccessToken(std::optional<std::string> token) { m_accessToken = std::move(token); }
    std::optional<double> expirationDate() const { return m_expirationDate; }
    void setExpirationDate(std::optional<double> date) { m_expirationDate = date; }
    // A token and an expiry that lies ahead of the main run loop's clock.
    bool isSessionValid() const;

    // The scheme a login returns by: "fb" followed by the application id.
    std::string loginReturnScheme() const { return "fb" + m_appId; }

    // Asks for a login with the permissions; ends in fbDidLogin or fbDidNotLogin.
    virtual void authorize(const std::vector<std::string>& permissions) = 0;
    // Forgets the token and expiry, then tells fbDidLogout.
    virtual void logout() = 0;
    // The URL by which a login came back; answers whether it belonged to this client.
    virtual bool handleOpenURL(const std::string& url) = 0;
    // A Graph request; an empty method is a GET. Answers the request's handle, unique per process.
    virtual std::uint64_t requestWithGraphPath(const std::string& path, const Value& parameters,
        const std::string& httpMethod, std::weak_ptr<FacebookRequestDelegate> delegate)
        = 0;
    // A web dialog ("apprequests") with frictionless requests: "frictionless" = "1" is added.
    virtual void dialog(
        const std::string& action, const Value& parameters, std::weak_ptr<FacebookDialogDelegate> delegate)
        = 0;

protected:
    static std::uint64_t nextRequestHandle();
    std::shared_ptr<FacebookSessionDelegate> sessionDelegate() const { return m_sessionDelegate.lock(); }

private:
    std::string m_appId;
    std::weak_ptr<FacebookSessionDelegate> m_sessionDelegate;
    std::optional<std::string> m_accessToken;
    std::optional<double> m_expirationDate;
};

} // namespace tessaly
