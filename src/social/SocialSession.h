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
class SocialManager;
class ViewManager;

// The social features' objects of one game session: the hosts that reach the bars and the scene
// coordinator, given when the session is made, the garden's invite tile manager, made with the
// session, and the social manager, made when first asked for.
// The objects' own accessors answer from the current session; a session ends with everything it
// holds, so a later game starts without them, as a new process does.
class SocialSession : public FloorSession<SocialSession> {
public:
    // What the game gives the social features.
    struct Parts {
        // The view manager the social manager opens its popups on (the shell's: it outlives this
        // session).
        std::weak_ptr<ViewManager> views;
        std::shared_ptr<ISocialManagerHost> managerHost;
        std::shared_ptr<ISocialGameHost> gameHost;

        void listMembers(MemberList& list) const
        {
            list.required("views", views);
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

    // current(): the session of the running game; without one (a tool, a test of one class), a
    // bare one made on first ask, with no hosts.

    Parts& parts() { return m_parts; }
    // The social manager when one was made; SocialManager::sharedInstance() makes it.
    std::shared_ptr<SocialManager>& manager() { return m_manager; }
    // The invite tile manager; InviteTileManager::sharedInstance() makes the bare session's.
    std::shared_ptr<InviteTileManager>& inviteTiles() { return m_inviteTiles; }
    // The gift catalogue's and the challenges' managers when made; their sharedInstance() makes them.
    std::shared_ptr<GiftManager>& gifts() { return m_gifts; }
    std::shared_ptr<ChallengeManager>& challenges() { return m_challenges; }
    // The invite tile leaves the garden screen as its manager is let go.
    static void release(std::shared_ptr<InviteTileManager>& tiles);

private:
    friend FloorSession;
    SocialSession() = default;

    Parts m_parts;
    std::shared_ptr<SocialManager> m_manager;
    std::shared_ptr<InviteTileManager> m_inviteTiles;
    std::shared_ptr<GiftManager> m_gifts;
    std::shared_ptr<ChallengeManager> m_challenges;
};

} // namespace tessaly
