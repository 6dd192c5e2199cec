#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// A player of the Game Center network.
struct GameKitPlayer {
    std::string playerID;
    std::string alias;
};

// Game Center: the local player's authentication and friend list, other players and their photos,
// and the friend-request composer shown from a host view laid over the window. Completion handlers
// run on the main run loop, never inside the call that asked; an error is its description. Main
// thread only.
class GameKit {
public:
    // The most people one friend request can name.
    static constexpr int kMaxFriendRequestRecipients = 15;

    using Error = std::optional<std::string>;
    struct FriendRequest {
        std::vector<std::string> playerIDs;
        std::vector<std::string> emailAddresses;
        std::optional<std::string> message;
    };

    virtual ~GameKit() = default;

    // The handler runs once per authentication, again whenever the platform authenticates anew.
    virtual void authenticate(std::function<void(const Error&)> handler) = 0;
    virtual bool isAuthenticated() const = 0;
    virtual std::optional<GameKitPlayer> localPlayer() const = 0;
    // The local player's friends as loaded last.
    virtual std::vector<std::string> friends() const = 0;
    virtual void loadFriends(std::function<void(const std::vector<std::string>&, const Error&)> handler) = 0;
    virtual void loadPlayers(const std::vector<std::string>& playerIDs,
        std::function<void(const std::vector<GameKitPlayer>&, const Error&)> handler)
        = 0;
    // Whether players' photos can be loaded, and the small photo as PNG bytes.
    virtual bool canLoadPhotos() const = 0;
    virtual void loadPhoto(
        const std::string& playerID, std::function<void(const std::vector<std::uint8_t>&, const Error&)> handler)
        = 0;

    // Whether the friend-request composer exists on this platform.
    virtual bool hasFriendRequestComposer() const = 0;
    // The host view over the key window: touches pass through it except while a composer shows.
    virtual void installHostView() = 0;
    virtual void setHostViewTakesTouches(bool takes) = 0;
    // Shows the composer from the host view; `finished` runs when the player is done (no outcome).
    virtual void presentFriendRequest(const FriendRequest& request, std::function<void()> finished) = 0;
    virtual void dismissFriendRequest() = 0;

    // A service made by the installed factory; without one the platform's: no Game Center account,
    // so authentication fails and nothing can be loaded or sent.
    static std::shared_ptr<GameKit> create();
    using Factory = std::function<std::shared_ptr<GameKit>()>;
    static Factory installFactory(Factory factory);
};

} // namespace tessaly
