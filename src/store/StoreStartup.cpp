/*
 * Passes the start-up's store requests on to the newspaper manager and the product collection; the
 * instance itself is taken from the store session.
 */
#include "store/StoreStartup.h"
#include "store/StoreSession.h"

#include "store/NewsPaperManager.h"
#include "store/ProductIDCollection.h"

namespace tessaly {

std::shared_ptr<IStoreStartup> IStoreStartup::sharedInstance()
{
    return StoreSession::answer([](StoreSession& store) { return store.startup(); });
}

void StoreStartup::loadNewsPaperData(StartupDone done)
{
    NewsPaperManager::sharedInstance()->loadNewsPaperData(std::move(done));
}

void StoreStartup::loadProductIds()
{
    // Counts load requests, whatever becomes of them.
    ++m_productListLoads;
    ProductIDCollection::sharedInstance()->loadProductIds();
}

} // namespace tessaly
