#pragma once

#include "foundation/FloorSession.h"
#include "foundation/MemberList.h"

#include <memory>
#include <mutex>

namespace tessaly {

class DailyBonusRatingPrompt;
class IDailyBonusPostHost;
class ILevelUpHost;
class INewsPaperHost;
class IOfferHost;
class IStoreStartup;
class NewsPaperManager;
class PaymentTransactionObserver;
class ProductIDCollection;
class ServerSession;
class ViewManager;

// The store's objects of one game session: the hosts that reach the subsystems beside the store,
// the product list and the purchase queue's observer, given when the session is made, and the
// newspaper's manager, the start-up's store loads and the daily bonus's rating question, made when
// first asked for. The objects' own
// accessors answer from the current session; a session ends with everything it holds.
class StoreSession : public FloorSession<StoreSession> {
public:
    // What the game gives the store.
    struct Parts {
        // The view manager the newspaper opens on (the shell's: it outlives this session).
        std::weak_ptr<ViewManager> views;
        // The game's server session, which the store's objects reach the models and the actions
        // through (the innermost open one without it).
        std::weak_ptr<ServerSession> server;
        std::shared_ptr<INewsPaperHost> newsPaperHost;
        std::shared_ptr<IOfferHost> offerHost;
        std::shared_ptr<IDailyBonusPostHost> dailyBonusPostHost;
        std::shared_ptr<ILevelUpHost> levelUpHost;
        // The game's product list (its address rule joined); a plain one is made when first asked
        // for if none is given.
        std::shared_ptr<ProductIDCollection> productIds;
        // The one observer of the purchase queue, registered with it.
        std::shared_ptr<PaymentTransactionObserver> purchaseObserver;
        // The start-up's store loads; the store's own when none is given.
        std::shared_ptr<IStoreStartup> startup;

        void listMembers(MemberList& list) const
        {
            list.required("views", views);
            list.required("server", server);
            list.required("newsPaperHost", newsPaperHost);
            list.required("offerHost", offerHost);
            list.required("dailyBonusPostHost", dailyBonusPostHost);
            list.required("levelUpHost", levelUpHost);
            list.required("productIds", productIds);
            list.required("purchaseObserver", purchaseObserver);
            list.optional("startup", startup);
        }
    };

    // Becomes the current session until it ends.
    explicit StoreSession(Parts parts);
    ~StoreSession();

    Parts& parts() { return m_parts; }
    // The game's server session the store's objects reach.
    ServerSession& server() const;
    std::shared_ptr<ProductIDCollection> productIds();
    std::shared_ptr<IStoreStartup> startup();
    // The newspaper's manager, made on first ask (its loads answer on the main thread, but a
    // background start-up job may ask too).
    std::shared_ptr<NewsPaperManager> newsPaperManager();
    std::shared_ptr<NewsPaperManager> newsPaperManagerIfMade();
    // A fresh manager on next ask.
    void releaseNewsPaperManager();
    // The rating question the daily bonus asks; a question still open goes with the session.
    std::shared_ptr<DailyBonusRatingPrompt> ratingPrompt();

private:
    friend FloorSession;
    // A standalone session (a tool, a test of one class): no hosts.
    StoreSession() = default;

    Parts m_parts;
    std::mutex m_newsPaperLock;
    std::shared_ptr<NewsPaperManager> m_newsPaper;
    std::shared_ptr<DailyBonusRatingPrompt> m_ratingPrompt;
};

} // namespace tessaly
