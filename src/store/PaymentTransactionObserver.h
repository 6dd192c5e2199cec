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
// receipt, to the pending receipts of the application home, then finished, then credited by the
// server ("credit.appStorePurchase"); the entry goes only with the server's credit. Pending
// receipts go out oldest first, one at a time: at "system_ready", on return to the foreground
// and 60 s after a failed attempt; one the server refused with an error record waits for the next
// start, and after kMaxRefusalsPerStart refusals none goes out again before it (a home full of
// forged receipts costs a bounded number of calls per start). Gold comes only from the server's
// "real_cash", and only when it fits the gold's 32 bits. Receipts and transaction identifiers are
// never written to a trace or log (a transaction by its first four characters, a receipt by its
// length). Main thread only.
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
    static constexpr int kMaxRefusalsPerStart = 16;

    // Credits through that server session's actions and player (the innermost open one's without it).
    explicit PaymentTransactionObserver(std::weak_ptr<ServerSession> server = {});
    ~PaymentTransactionObserver() override;

    // Registers with the purchase service and the notifications that send pending receipts.
    void init();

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

    std::weak_ptr<ServerSession> m_server;
    PendingReceipts m_pending;
    std::optional<std::string> m_inFlight; // the receipt whose credit is on its way
    int m_refusals = 0; // receipts the server refused since this start
    TimerRef m_retry;
};

} // namespace tessaly
