#include "social/SocialSession.h"

#include "social/ISocialGameHost.h"
#include "social/ISocialManagerHost.h"
#include "social/SocialManager.h"

namespace tessaly {

SocialSession::SocialSession(Parts parts)
    : m_parts(std::move(parts))
{
    m_chain.join(this);
}

SocialSession::~SocialSession()
{
    // The manager goes first: its observers and timers may still reach the hosts.
    m_manager.reset();
    m_chain.leave();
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
