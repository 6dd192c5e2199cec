/*
 * Decides which OpenFeint client the game gets: create() asks the installed factory and otherwise
 * makes a fallback client that is never online. The fallback keeps only a weak reference to the
 * delegate given at initialize, and answers requests for a user, friends, an invite definition or
 * an invitation with the matching failure. Those failures pass through one helper that posts them
 * to the main run loop, so the delegate is not called from inside the request.
 */
#include "services/OpenFeintClient.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

namespace tessaly {

namespace {

OpenFeintClient::Factory& installedOpenFeintFactory()
{
    static OpenFeintClient::Factory factory;
    return factory;
}

// The platform's client where no OpenFeint service is reachable: a start never logs anybody in
// and each request fails on the run loop.
class NoAccountOpenFeintClient final : public OpenFeintClient {
public:
    void initialize(const Start&, std::weak_ptr<OpenFeintDelegate> delegate) override
    {
        m_delegate = std::move(delegate);
    }
    void shutdown() override { m_delegate.reset(); }
    bool isOnline() const override { return false; }
    bool hasUserApprovedFeint() const override { return false; }
    bool hasUserSetFeintAccess() const override { return false; }
    std::optional<std::string> lastLoggedInUserId() const override
    {
        return UserDefaults::standardUserDefaults()->stringForKey("OpenFeintLastLoggedInUserId");
    }
    bool isDashboardVisible() const override { return false; }
    void launchDashboard() override { }
    void dismissDashboard() override { }
    std::optional<OpenFeintUser> currentUser() const override { return std::nullopt; }
    void getUser(const std::string&) override
    {
        later([](OpenFeintDelegate& d) { d.userFailed(); });
    }
    void getFriends(const std::string& userId) override
    {
        later([userId](OpenFeintDelegate& d) { d.friendsFailed(userId); });
    }
    // The missing handle is itself the refusal; pictureFailed is not called as well.
    std::optional<std::uint64_t> getProfilePicture(const std::string&) override { return std::nullopt; }
    void getPrimaryInviteDefinition() override
    {
        later([](OpenFeintDelegate& d) { d.inviteDefinitionFailed(); });
    }
    void sendInvite(const std::string&, const std::optional<std::string>&, const std::vector<std::string>&) override
    {
        later([](OpenFeintDelegate& d) { d.invitationFailed(); });
    }
    void searchUsers(const std::string&) override { }

private:
    void later(std::function<void(OpenFeintDelegate&)> call)
    {
        // The weak delegate is copied when the request is made, so a shutdown before the next turn
        // does not withdraw the failure. If the delegate is gone by then, or initialize was never
        // called, the lock fails and nobody is told.
        RunLoop::main().performAfterDelay(0, [delegate = m_delegate, call] {
            if (auto d = delegate.lock())
                call(*d);
        });
    }

    std::weak_ptr<OpenFeintDelegate> m_delegate;
};

} // namespace

std::shared_ptr<OpenFeintClient> OpenFeintClient::create()
{
    if (auto& factory = installedOpenFeintFactory())
        return factory();
    return std::make_shared<NoAccountOpenFeintClient>();
}

// Returns the factory it replaced so that the caller can put it back later; installing an empty
// one brings the fallback client back.
OpenFeintClient::Factory OpenFeintClient::installFactory(Factory factory)
{
    return std::exchange(installedOpenFeintFactory(), std::move(factory));
}

} // namespace tessaly
