#pragma once

#include "foundation/RunLoop.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "services/PurchaseStore.h"
#include "shell/IMainViewController.h"
#include "store/PendingReceipts.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class SKProduct_Coder;
class ServerSession;

// The one observer of the purchase service's queue. A paid transaction is first written, with its
// receipt, to the pending receipts of the application home, then credited by the server
// ("credit.appStorePurchase"), and finished at the purchase service only once the server's credit
// is heard: until then the service delivers it again at each start, so a receipt lost with a
// damaged file comes back. Pending receipts go out one at a time: at "system_ready", on return to
// the foreground, with each new purchase and 60 s after an attempt whose outcome is unknown. One
// the server refused with an error record waits its own step of the refusal schedule
// (PendingReceipts::kRefusalBackoff) and meanwhile the others go, the never refused first: a home
// full of forged receipts costs a bounded number of calls an hour and holds no new purchase back.
// An observer started before the game is ready sends nothing until "system_ready": a payment the
// service delivers again at start is only kept, because the reply to the player's data load, sent
// beside the credit, may carry the gold from before it and would be laid over the credited figure.
// Gold comes only from the server's "real_cash", and only when it is a figure the gold can hold;
// any other reply's receipt stays and waits as a refused one. Receipts and transaction identifiers
// are never written to a trace or log (a transaction by its first four characters, a receipt by
// its length). Main thread only.
class PaymentTransactionObserver : public PaymentQueueObserver,
                                   public ActionManagerDelegate,
                                   public std::enable_shared_from_this<PaymentTransactionObserver> {
public:
    static constexpr const char* kPanelName = "MonetizationViewController";
    static constexpr const char* kSystemReady = "system_ready";
    static constexpr const char* kTrackingContext = "monetization";
    static constexpr const char* kGoldFailedAction = "getGoldFailed";
    static constexpr int kCreditActionId = 1001;
    static constexpr double kRetrySeconds = 60;

    // Credits through that server session's actions and player (the innermost open one's without it).
    explicit PaymentTransactionObserver(std::weak_ptr<ServerSession> server = {});
    ~PaymentTransactionObserver() override;

    // From when pending receipts may go out.
    enum class Sending { Now, AtSystemReady };

    // Registers with the purchase service and the notifications that send pending receipts.
    void init(Sending from = Sending::Now);

    // The current game session's observer; none without a game.
    static std::shared_ptr<PaymentTransactionObserver> sharedInstance();

    void paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) override;

    void startingTransaction(const PaymentTransaction& transaction);
    void completedTransaction(const PaymentTransaction& transaction);
    void failedTransaction(const PaymentTransaction& transaction);
    void restoredTransaction(const PaymentTransaction& transaction);

    // The cached product of that identifier; none (and a new product list asked for) when the
    // cache is missing or empty.
    std::shared_ptr<SKProduct_Coder> getProductById(const std::string& productIdentifier);

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    // Sends the oldest pending receipt unless one is on its way.
    void sendPendingReceipts();

    const PendingReceipts& pendingReceipts() const { return m_pending; }
    bool isCrediting() const { return m_inFlight.has_value(); }

private:
    void retryLater();
    // Tells the partner of the order (once per receipt kept).
    void reportOrder(const PaymentTransaction& transaction);
    // Wakes when the first waiting receipt may go.
    void wakeForNextRetry();
    // The credit's refusal (or unreadable reply) puts the receipt back on its schedule.
    void refused(const std::string& receipt);

    std::weak_ptr<ServerSession> m_server;
    PendingReceipts m_pending;
    std::optional<std::string> m_inFlight; // the receipt whose credit is on its way
    bool m_gameReady = true; // no credit goes before it
    TimerRef m_retry;
    TimerRef m_wake;
};

} // namespace tessaly
