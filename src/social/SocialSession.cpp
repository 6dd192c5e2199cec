#include "social/SocialSession.h"

#include "social/ISocialGameHost.h"
#include "social/ISocialManagerHost.h"
#include "social/SocialManager.h"

namespace tessaly {

namespace {

SocialSession*& currentSocialSession()
{
    static SocialSession* session = nullptr;
    return session;
}

} // namespace

SocialSession::SocialSession(Parts parts)
    : m_parts(std::move(parts))
    , m_outer(currentSocialSession())
    , m_joined(true)
{
    currentSocialSession() = this;
}

SocialSession::~SocialSession()
{
    // The manager goes first: its observers and timers may still reach the hosts.
    m_manager.reset();
    if (!m_joined)
        return;
    // Sessions end in the order they were made; one that ends early leaves the chain where it is.
    for (SocialSession** link = &currentSocialSession(); *link; link = &(*link)->m_outer) {
        if (*link == this) {
            *link = m_outer;
            break;
        }
    }
}

SocialSession& SocialSession::current()
{
    if (SocialSession* session = currentSocialSession())
        return *session;
    // Never destroyed: its manager would otherwise leave the notification centre after it is gone.
    static SocialSession* bare = new SocialSession;
    return *bare;
}

} // namespace tessaly
