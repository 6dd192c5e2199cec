#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// A player of the OpenFeint network.
struct OpenFeintUser {
    std::string userId;
    std::string name;
};

// Told what the client did; every call arrives on the main run loop, never inside the call that
// asked. The defaults do nothing.
class OpenFeintDelegate {
public:
    virtual ~OpenFeintDelegate() = default;
    virtual void userLoggedIn(const OpenFeintUser&) { }
    virtual void offlineUserLoggedIn(const std::string&) { }
    virtual void userLoggedOut(const std::string&) { }
    virtual void dashboardDidAppear() { }
    virtual void dashboardDidDisappear() { }
    // Asked before an in-game notification of the category is shown.
    virtual bool isNotificationAllowed(int) { return true; }
    virtual void userLoaded(const OpenFeintUser&) { }
    // The failure names no user.
    virtual void userFailed() { }
    virtual void friendsLoaded(const std::string&, const std::vector<OpenFeintUser>&) { }
    virtual void friendsFailed(const std::string&) { }
    virtual void pictureLoaded(const std::string&, const std::vector<std::uint8_t>&) { }
    virtual void pictureFailed(const std::string&) { }
    virtual void invitationSent() { }
    virtual void invitationFailed() { }
    virtual void inviteDefinitionLoaded(const std::string&) { }
    virtual void inviteDefinitionFailed() { }
};

// The OpenFeint client: started with the product's key and secret, it logs the player in and
// answers user, friend, picture and invitation requests through its delegate. It keeps its own
// preferences in the user defaults under keys beginning with "OpenFeint". The key and secret are
// secrets: nothing here logs them. Main thread only.
class OpenFeintClient {
public:
    struct Start {
        std::string productKey;
        std::string secret;
        std::string displayName;
        Value settings; // dashboard orientation, short name and the other switches
    };

    virtual ~OpenFeintClient() = default;

    virtual void initialize(const Start& start, std::weak_ptr<OpenFeintDelegate> delegate) = 0;
    virtual void shutdown() = 0;
    // Forgets the shared loading queue, so that the next start makes a new one.
    virtual void forgetLoadingQueue() { }
    virtual bool isOnline() const = 0;
    virtual bool hasUserApprovedFeint() const = 0;
    virtual bool hasUserSetFeintAccess() const = 0;
    virtual std::optional<std::string> lastLoggedInUserId() const = 0;
    virtual bool isDashboardVisible() const = 0;
    virtual void launchDashboard() = 0;
    virtual void dismissDashboard() = 0;
    virtual std::optional<OpenFeintUser> currentUser() const = 0;
    virtual void getUser(const std::string& userId) = 0;
    virtual void getFriends(const std::string& userId) = 0;
    // A request handle; none when the picture cannot be requested.
    virtual std::optional<std::uint64_t> getProfilePicture(const std::string& userId) = 0;
    virtual void getPrimaryInviteDefinition() = 0;
    virtual void sendInvite(const std::string& definitionId, const std::optional<std::string>& message,
        const std::vector<std::string>& userIds)
        = 0;
    virtual void searchUsers(const std::string& name) = 0;

    // A client made by the installed factory; without one the platform's, which has no account:
    // it never logs in and every request fails.
    static std::shared_ptr<OpenFeintClient> create();
    using Factory = std::function<std::shared_ptr<OpenFeintClient>()>;
    static Factory installFactory(Factory factory);
};

} // namespace tessaly
