/*
 * Holds the store's shared objects for one game session and makes the missing ones when they are
 * first asked for. Accessors such as ProductIDCollection::sharedInstance answer through the
 * current session. Only the newspaper manager is guarded by a lock, because a background job may
 * ask for it.
 */
#include "store/StoreSession.h"

#include "foundation/StandaloneSessions.h"
#include "server/ServerSession.h"
#include "store/DailyBonusRatingPrompt.h"
#include "store/IDailyBonusPostHost.h"
#include "store/ILevelUpHost.h"
#include "store/INewsPaperHost.h"
#include "store/IOfferHost.h"
#include "store/NewsPaperManager.h"
#include "store/PaymentTransactionObserver.h"
#include "store/ProductIDCollection.h"
#include "store/StoreStartup.h"

namespace tessaly {

namespace {

// A standalone session for a program that runs no game (a tool, a test of one class).
[[maybe_unused]] const bool offered
    = StandaloneSessions::offer(StandaloneSessions::kStore, openStandalone<StoreSession>);

} // namespace

StoreSession::StoreSession(Parts parts)
    : m_parts(std::move(parts))
{
    join();
}

StoreSession::~StoreSession()
{
    // The prompt is let go before leave(), so its reset runs while this session is still joined.
    letGo(m_ratingPrompt, [](DailyBonusRatingPrompt& prompt) { prompt.reset(); });
    leave();
}

ServerSession& StoreSession::server() const
{
    return ServerSession::of(m_parts.server);
}

std::shared_ptr<DailyBonusRatingPrompt> StoreSession::ratingPrompt()
{
    return madeOnFirstAsk(m_ratingPrompt, [this] { return std::make_shared<DailyBonusRatingPrompt>(m_parts.server); });
}

std::shared_ptr<ProductIDCollection> StoreSession::productIds()
{
    return madeOnFirstAsk(m_parts.productIds, [this] { return std::make_shared<ProductIDCollection>(m_parts.server); });
}

std::shared_ptr<IStoreStartup> StoreSession::startup()
{
    return madeOnFirstAsk(m_parts.startup, [] { return std::make_shared<StoreStartup>(); });
}

std::shared_ptr<NewsPaperManager> StoreSession::newsPaperManager()
{
    std::lock_guard guard(m_newsPaperLock);
    return madeOnFirstAsk(
        m_newsPaper, [this] { return std::make_shared<NewsPaperManager>(m_parts.server, m_parts.views); });
}

std::shared_ptr<NewsPaperManager> StoreSession::newsPaperManagerIfMade()
{
    // Takes the same lock as the maker but makes nothing; the answer is null before the first ask
    // or after a release.
    std::lock_guard guard(m_newsPaperLock);
    return m_newsPaper;
}

void StoreSession::releaseNewsPaperManager()
{
    // Declared before the guard so that it is destroyed after it: if this was the last reference,
    // the manager's destructor runs with the lock already free and may call back into this session
    // without deadlock.
    std::shared_ptr<NewsPaperManager> leaving;
    std::lock_guard guard(m_newsPaperLock);
    leaving = std::move(m_newsPaper);
}

} // namespace tessaly
