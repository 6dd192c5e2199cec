#include "store/StoreSession.h"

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

StoreSession::StoreSession(Parts parts)
    : m_parts(std::move(parts))
{
    m_chain.join(this);
}

StoreSession::~StoreSession()
{
    if (auto prompt = std::move(m_ratingPrompt))
        prompt->reset();
    m_chain.leave();
}

StoreSession& StoreSession::current()
{
    if (StoreSession* session = SessionChain<StoreSession>::current())
        return *session;
    // Never destroyed: its objects would otherwise leave the notification centre after it is gone.
    static StoreSession* bare = new StoreSession;
    return *bare;
}

ServerSession& StoreSession::server() const
{
    return ServerSession::of(m_parts.server);
}

std::shared_ptr<DailyBonusRatingPrompt> StoreSession::ratingPrompt()
{
    if (!m_ratingPrompt)
        m_ratingPrompt = std::make_shared<DailyBonusRatingPrompt>(m_parts.server);
    return m_ratingPrompt;
}

std::shared_ptr<ProductIDCollection> StoreSession::productIds()
{
    if (!m_parts.productIds)
        m_parts.productIds = std::make_shared<ProductIDCollection>(m_parts.server);
    return m_parts.productIds;
}

std::shared_ptr<IStoreStartup> StoreSession::startup()
{
    if (!m_parts.startup)
        m_parts.startup = std::make_shared<StoreStartup>();
    return m_parts.startup;
}

std::shared_ptr<NewsPaperManager> StoreSession::newsPaperManager()
{
    std::lock_guard guard(m_newsPaperLock);
    if (!m_newsPaper)
        m_newsPaper = std::make_shared<NewsPaperManager>(m_parts.server, m_parts.views);
    return m_newsPaper;
}

std::shared_ptr<NewsPaperManager> StoreSession::newsPaperManagerIfMade()
{
    std::lock_guard guard(m_newsPaperLock);
    return m_newsPaper;
}

void StoreSession::releaseNewsPaperManager()
{
    std::shared_ptr<NewsPaperManager> leaving;
    std::lock_guard guard(m_newsPaperLock);
    leaving = std::move(m_newsPaper);
}

} // namespace tessaly
