/*
 * Chooses the Game Center service: create() returns what the installed factory makes, or a
 * NoAccountGameKit when no factory is set. That fallback reports nobody signed in and answers
 * authentication and loads with an error, the loads with an empty result as well. It does so
 * through zero-delay run-loop tasks, so the call that asked has returned before its handler runs.
 */
#include "services/GameKit.h"

#include "foundation/RunLoop.h"

namespace tessaly {

namespace {

constexpr const char* kNoGameCenterMessage = "Game Center is not available on this device";

GameKit::Factory& installedGameKitFactory()
{
    static GameKit::Factory factory;
    return factory;
}

// The platform's Game Center where there is none: every request fails on the run loop.
class NoAccountGameKit final : public GameKit {
public:
    void authenticate(std::function<void(const Error&)> handler) override
    {
        // The task keeps its own copy of the handler, which must not be empty: calling an empty
        // std::function throws.
        RunLoop::main().performAfterDelay(0, [handler] { handler(std::string(kNoGameCenterMessage)); });
    }
    bool isAuthenticated() const override { return false; }
    std::optional<GameKitPlayer> localPlayer() const override { return std::nullopt; }
    std::vector<std::string> friends() const override { return {}; }
    void loadFriends(std::function<void(const std::vector<std::string>&, const Error&)> handler) override
    {
        RunLoop::main().performAfterDelay(0, [handler] { handler({}, std::string(kNoGameCenterMessage)); });
    }
    void loadPlayers(const std::vector<std::string>&,
        std::function<void(const std::vector<GameKitPlayer>&, const Error&)> handler) override
    {
        RunLoop::main().performAfterDelay(0, [handler] { handler({}, std::string(kNoGameCenterMessage)); });
    }
    bool canLoadPhotos() const override { return false; }
    void loadPhoto(
        const std::string&, std::function<void(const std::vector<std::uint8_t>&, const Error&)> handler) override
    {
        RunLoop::main().performAfterDelay(0, [handler] { handler({}, std::string(kNoGameCenterMessage)); });
    }
    bool hasFriendRequestComposer() const override { return false; }
    void installHostView() override { }
    void setHostViewTakesTouches(bool) override { }
    void presentFriendRequest(const FriendRequest&, std::function<void()> finished) override
    {
        // No composer appears, yet finished is still scheduled, so a caller that waits for the end
        // of the request can go on.
        RunLoop::main().performAfterDelay(0, finished);
    }
    void dismissFriendRequest() override { }
};

} // namespace

std::shared_ptr<GameKit> GameKit::create()
{
    // The factory's answer is returned as it is, a null pointer included; the fallback serves only
    // when no factory is installed.
    if (auto& factory = installedGameKitFactory())
        return factory();
    return std::make_shared<NoAccountGameKit>();
}

GameKit::Factory GameKit::installFactory(Factory factory)
{
    return std::exchange(installedGameKitFactory(), std::move(factory));
}

} // namespace tessaly
