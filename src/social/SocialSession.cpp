#include "social/SocialSession.h"

#include "foundation/StandaloneSessions.h"

#include "server/ServerSession.h"
#include "social/ChallengeManager.h"
#include "social/GiftManager.h"
#include "social/ISocialGameHost.h"
#include "social/ISocialManagerHost.h"
#include "social/LiveInviteTileController.h"
#include "social/SocialManager.h"

#include <mutex>

namespace tessaly {

namespace {

// A standalone session for a program that runs no game (a tool, a test of one class).
[[maybe_unused]] const bool offered
    = StandaloneSessions::offer(StandaloneSessions::kSocial, openStandalone<SocialSession>);

} // namespace

namespace {

// A start-up job may ask for the gift or the invite tile manager from its thread while the main
// thread makes it.
std::mutex& makingLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

SocialSession::SocialSession(Parts parts)
    : m_parts(std::move(parts))
    , m_inviteTiles(std::make_shared<InviteTileManager>(m_parts.server, m_parts.views))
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

ServerSession& SocialSession::server() const
{
    return ServerSession::of(m_parts.server);
}

std::shared_ptr<SocialManager> SocialSession::socialManager()
{
    // The manager is in its slot before it logs in, so whatever its start asks finds this one.
    if (!m_manager) {
        m_manager = std::shared_ptr<SocialManager>(new SocialManager(m_parts.server, handle()));
        m_manager->init();
    }
    return m_manager;
}

std::shared_ptr<GiftManager> SocialSession::giftManager()
{
    std::lock_guard guard(makingLock());
    return madeOnFirstAsk(m_gifts, [this] {
        auto gifts = std::shared_ptr<GiftManager>(new GiftManager(m_parts.server));
        gifts->init();
        return gifts;
    });
}

std::shared_ptr<ChallengeManager> SocialSession::challengeManager()
{
    return madeOnFirstAsk(
        m_challenges, [this] { return std::make_shared<ChallengeManager>(m_parts.server, handle()); });
}

std::shared_ptr<InviteTileManager> SocialSession::inviteTileManager()
{
    std::lock_guard guard(makingLock());
    return madeOnFirstAsk(
        m_inviteTiles, [this] { return std::make_shared<InviteTileManager>(m_parts.server, m_parts.views); });
}

std::shared_ptr<SocialManager> SocialSession::currentSocialManager()
{
    return answer([](SocialSession& session) { return session.socialManager(); });
}

std::shared_ptr<SocialManager> SocialSession::existingSocialManager()
{
    return answer([](SocialSession& session) { return session.m_manager; });
}

std::shared_ptr<GiftManager> SocialSession::currentGiftManager()
{
    return answer([](SocialSession& session) { return session.giftManager(); });
}

std::shared_ptr<ChallengeManager> SocialSession::currentChallengeManager()
{
    return answer([](SocialSession& session) { return session.challengeManager(); });
}

std::shared_ptr<InviteTileManager> SocialSession::currentInviteTileManager()
{
    return answer([](SocialSession& session) { return session.inviteTileManager(); });
}

std::shared_ptr<InviteTileManager> SocialSession::existingInviteTileManager()
{
    return answer([](SocialSession& session) { return session.m_inviteTiles; });
}

std::shared_ptr<ISocialManagerHost> SocialSession::currentManagerHost()
{
    return answer([](SocialSession& session) { return session.m_parts.managerHost; });
}

std::shared_ptr<ISocialGameHost> SocialSession::currentGameHost()
{
    return answer([](SocialSession& session) { return session.m_parts.gameHost; });
}

void SocialSession::release(std::shared_ptr<InviteTileManager>& tiles)
{
    letGo(tiles, [](InviteTileManager& leaving) {
        if (leaving.liveTile() && leaving.liveTile()->view)
            leaving.liveTile()->view->removeFromSuperview();
    });
}

} // namespace tessaly
