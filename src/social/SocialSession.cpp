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
    join();
}

SocialSession::~SocialSession()
{
    // The manager goes first: its observers and timers may still reach the hosts.
    m_manager.reset();
    m_challenges.reset();
    m_gifts.reset();
    release(m_inviteTiles);
    leave();
}

void SocialSession::release(std::shared_ptr<InviteTileManager>& tiles)
{
    letGo(tiles, [](InviteTileManager& leaving) {
        if (leaving.liveTile() && leaving.liveTile()->view)
            leaving.liveTile()->view->removeFromSuperview();
    });
}

} // namespace tessaly
