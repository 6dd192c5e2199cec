/*
 * Supplies the Facebook client of a device with no account and the means to put another in its
 * place. create() asks the installed factory first and falls back to NoAccountFacebookClient,
 * which fails logins, requests and dialogs from the run loop and holds their delegates weakly
 * meanwhile. The base class keeps the token and expiry that isSessionValid() judges.
 */
#include "services/FacebookClient.h"

#include "foundation/RunLoop.h"

#include <atomic>

namespace tessaly {

namespace {

constexpr const char* kNoAccountMessage = "No Facebook account on this device";

// The platform's own client where no Facebook service is reachable: no login ever completes and
// every request fails, each on the run loop.
class NoAccountFacebookClient final : public FacebookClient {
public:
    using FacebookClient::FacebookClient;

    void authorize(const std::vector<std::string>&) override
    {
        RunLoop::main().performAfterDelay(0, [delegate = sessionDelegateWeak()] {
            if (auto d = delegate.lock())
                d->fbDidNotLogin(false);
        });
    }
    void logout() override
    {
        // Cleared first, so a delegate that asks isSessionValid() inside fbDidLogout() gets false.
        setAccessToken(std::nullopt);
        setExpirationDate(std::nullopt);
        if (auto d = sessionDelegate())
            d->fbDidLogout();
    }
    bool handleOpenURL(const std::string&) override { return false; }
    std::uint64_t requestWithGraphPath(
        const std::string&, const Value&, const std::string&, std::weak_ptr<FacebookRequestDelegate> delegate) override
    {
        // The handle is returned before the failure is told, as the zero-delay task runs later
        // from the run loop, so the caller can match the two.
        std::uint64_t handle = nextRequestHandle();
        RunLoop::main().performAfterDelay(0, [delegate, handle] {
            if (auto d = delegate.lock())
                d->requestDidFailWithError(handle, kNoAccountMessage);
        });
        return handle;
    }
    void dialog(const std::string&, const Value&, std::weak_ptr<FacebookDialogDelegate> delegate) override
    {
        RunLoop::main().performAfterDelay(0, [delegate] {
            if (auto d = delegate.lock())
                d->dialogDidFailWithError(kNoAccountMessage);
        });
    }

private:
    std::weak_ptr<FacebookSessionDelegate> sessionDelegateWeak() const { return sessionDelegate(); }
};

FacebookClient::Factory& installedFactory()
{
    static FacebookClient::Factory factory;
    return factory;
}

} // namespace

FacebookClient::FacebookClient(std::string appId, std::weak_ptr<FacebookSessionDelegate> sessionDelegate)
    : m_appId(std::move(appId))
    , m_sessionDelegate(std::move(sessionDelegate))
{
}

std::shared_ptr<FacebookClient> FacebookClient::create(
    const std::string& appId, std::weak_ptr<FacebookSessionDelegate> sessionDelegate)
{
    // The factory gets a copy of the delegate, since the fallback below still needs it when the
    // factory returns null.
    if (auto& factory = installedFactory())
        if (auto client = factory(appId, sessionDelegate))
            return client;
    return std::make_shared<NoAccountFacebookClient>(appId, std::move(sessionDelegate));
}

FacebookClient::Factory FacebookClient::installFactory(Factory factory)
{
    return std::exchange(installedFactory(), std::move(factory));
}

bool FacebookClient::isSessionValid() const
{
    // An expiry equal to the present time already counts as expired.
    return m_accessToken && !m_accessToken->empty() && m_expirationDate && *m_expirationDate > RunLoop::main().now();
}

std::uint64_t FacebookClient::nextRequestHandle()
{
    // Counting starts at 1, so the first handle differs from a zero-initialized one.
    static std::atomic<std::uint64_t> next { 1 };
    return next++;
}

} // namespace tessaly
