#pragma once

#include "foundation/FloorSession.h"
#include "foundation/MemberList.h"
#include "social/InviteTileManager.h"

#include <memory>

namespace tessaly {

class ChallengeManager;
class GiftManager;
class ISocialGameHost;
class ISocialManagerHost;
class ServerSession;
class SocialManager;
class ViewManager;

// The social features' objects of one game session: the hosts that reach the bars and the scene
// coordinator, given when the session is made, the garden's invite tile manager, made with the
// session, and the social, gift and challenge managers, made when first asked for. Each manager is
// given the game's server session and this session as it is made. The objects' own accessors
// answer from the current session; a session ends with everything it holds, so a later game
// starts without them, as a new process does.
class SocialSession : public FloorSession<SocialSession> {
public:
    // What the game gives the social features.
    struct Parts {
        // The view manager the social manager opens its popups on (the shell's: it outlives this
        // session).
        std::weak_ptr<ViewManager> views;
        // The game's server session, which the managers reach the models and the actions through
        // (the innermost open one without it).
        std::weak_ptr<ServerSession> server;
        std::shared_ptr<ISocialManagerHost> managerHost;
        std::shared_ptr<ISocialGameHost> gameHost;

        void listMembers(MemberList& list) const
        {
            list.required("views", views);
            list.required("server", server);
            list.required("managerHost", managerHost);
            list.required("gameHost", gameHost);
            // Handed to the invite tile manager as the session is made; its own list is checked there.
            list.optional("inviteTileHooks", inviteTileHooks);
        }
        // What the invite tile reads of the game and the world.
        InviteTileManager::Hooks inviteTileHooks;
    };

    // Makes the invite tile manager with its hooks and becomes the current session until it ends.
    explicit SocialSession(Parts parts);
    ~SocialSession();

    Parts& parts() { return m_parts; }
    // The game's server session the social objects reach.
    ServerSession& server() const;
    const std::weak_ptr<ServerSession>& serverHandle() const { return m_parts.server; }
    // A handle that goes empty when the session ends, for the managers, which may outlive it.
    std::weak_ptr<SocialSession> handle() const { return m_handle; }

    // The managers, each made on first ask (a start-up job may ask from its thread).
    std::shared_ptr<SocialManager> socialManager();
    std::shared_ptr<GiftManager> giftManager();
    std::shared_ptr<ChallengeManager> challengeManager();
    std::shared_ptr<InviteTileManager> inviteTileManager();

    // The running game's objects (the innermost open session's), for the classes' own accessors:
    // the managers, made on first ask, or as they stand, and the hosts.
    static std::shared_ptr<SocialManager> currentSocialManager();
    static std::shared_ptr<SocialManager> existingSocialManager();
    static std::shared_ptr<GiftManager> currentGiftManager();
    static std::shared_ptr<ChallengeManager> currentChallengeManager();
    static std::shared_ptr<InviteTileManager> currentInviteTileManager();
    static std::shared_ptr<InviteTileManager> existingInviteTileManager();
    static std::shared_ptr<ISocialManagerHost> currentManagerHost();
    static std::shared_ptr<ISocialGameHost> currentGameHost();

    // The slots as they stand, without making anything.
    std::shared_ptr<SocialManager>& manager() { return m_manager; }
    std::shared_ptr<InviteTileManager>& inviteTiles() { return m_inviteTiles; }
    std::shared_ptr<GiftManager>& gifts() { return m_gifts; }
    std::shared_ptr<ChallengeManager>& challenges() { return m_challenges; }
    // The invite tile leaves the garden screen as its manager is let go.
    static void release(std::shared_ptr<InviteTileManager>& tiles);

private:
    friend FloorSession;
    // A standalone session (a tool, a test of one class): no hosts.
    SocialSession() = default;

    // Owns nothing: the handle's weak copies expire as the session ends (declared first, so it
    // goes last).
    std::shared_ptr<SocialSession> m_handle { this, [](SocialSession*) {} };
    Parts m_parts;
    std::shared_ptr<SocialManager> m_manager;
    std::shared_ptr<InviteTileManager> m_inviteTiles;
    std::shared_ptr<GiftManager> m_gifts;
    std::shared_ptr<ChallengeManager> m_challenges;
};

} // namespace tessaly
