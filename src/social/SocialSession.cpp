#include "social/SocialSession.h"

#include "social/ChallengeManager.h"
#include "social/GiftManager.h"
#include "social/ISocialGameHost.h"
#include "social/ISocialManagerHost.h"
#include "social/LiveInviteTileController.h"
#include "social/SocialManager.h"

namespace tessaly {

SocialSession::SocialSession(Parts parts)
    : m_parts(std::move(parts))
    , m_inviteTiles(std::make_shared<InviteTileManager>(m_parts.views))
{
    m_inviteTiles->setHooks(std::move(m_parts.inviteTileHooks));
    m_parts.inviteTileHooks = {};
    m_chain.join(this);
}

SocialSession::~SocialSession()
{
    // The manager goes first: its observers and timers may still reach the hosts.
    m_manager.reset();
    m_challenges.reset();
    m_gifts.reset();
    release(m_inviteTiles);
    m_chain.leave();
}

void SocialSession::release(std::shared_ptr<InviteTileManager>& tiles)
{
    auto leaving = std::move(tiles);
    if (leaving && leaving->liveTile() && leaving->liveTile()->view)
        leaving->liveTile()->view->removeFromSuperview();
}

SocialSession& SocialSession::current()
{
    if (SocialSession* session = SessionChain<SocialSession>::current())
        return *session;
    // Never destroyed: its manager would otherwise leave the notification centre after it is gone.
    static SocialSession* bare = new SocialSession;
    return *bare;
}

} // namespace tessaly
