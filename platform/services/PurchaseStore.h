#pragma once

#include "foundation/PendingWork.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

// One product as the purchase service describes it.
struct StoreProduct {
    std::string productIdentifier;
    std::string localizedTitle;
    std::string localizedDescription;
    double price = 0;
    std::string priceLocale; // e.g. "zh_CN@currency=CNY"
    bool operator==(const StoreProduct&) const = default;
};

enum class TransactionState { Purchasing, Purchased, Failed, Restored, Deferred };

// One payment's progress. A failed transaction that the player cancelled carries `cancelled`.
struct PaymentTransaction {
    std::string transactionIdentifier;
    std::string productIdentifier;
    TransactionState state = TransactionState::Purchasing;
    std::vector<std::uint8_t> receipt; // set once purchased
    bool cancelled = false;
    std::string error;
};

// The one observer of the payment queue.
class PaymentQueueObserver {
public:
    virtual ~PaymentQueueObserver() = default;
    virtual void paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) = 0;
};

// The answer to a products request: exactly one of the first two, then always the last.
class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(
        const std::vector<StoreProduct>& products, const std::vector<std::string>& invalidProductIdentifiers)
        = 0;
    virtual void requestDidFailWithError(const std::string& error) = 0;
    virtual void requestDidFinish() = 0;
};

// The device's in-app purchase service. Main thread only; every answer comes on a later turn of
// the main run loop. A transaction stays in the queue, and is delivered again at the next start,
// until finishTransaction is called for it. Without a service, canMakePayments answers NO and
// nothing is ever delivered.
//
// A payment a tap asked for holds that tap's control (PendingWork) until its transaction is
// answered (purchased, failed or cancelled, restored or deferred); the observer hears that answer
// as the same work, so the receipt it sends on holds the control until the server has credited it.
class PurchaseStore {
public:
    virtual ~PurchaseStore() = default;

    virtual bool canMakePayments() const = 0;
    // The one observer; setting it delivers the transactions left unfinished by the last run.
    virtual void setObserver(std::weak_ptr<PaymentQueueObserver> observer) = 0;
    virtual void requestProducts(
        const std::set<std::string>& productIdentifiers, std::weak_ptr<ProductsRequestDelegate> delegate)
        = 0;
    void addPayment(const std::string& productIdentifier);
    virtual void finishTransaction(const std::string& transactionIdentifier) = 0;

    // The store of this process: the one installed, else one that cannot make payments.
    static std::shared_ptr<PurchaseStore> defaultQueue();
    // Replaces the shared store; returns the previous one. Null: the default on next use.
    static std::shared_ptr<PurchaseStore> install(std::shared_ptr<PurchaseStore> store);

protected:
    // The service's own taking of a payment.
    virtual void submitPayment(const std::string& productIdentifier) = 0;
    // Every update goes to the observer through here: an answered payment's work ends once the
    // observer has heard it.
    void tellObserver(PaymentQueueObserver& observer, const std::vector<PaymentTransaction>& transactions);

private:
    // The claims of payments not answered yet, oldest first for each product.
    std::map<std::string, std::deque<PendingWork::Claim>> m_waitingClaims;
};

// A transaction's identifier as it may be written to a log: its first four characters.
std::string maskedTransactionIdentifier(const std::string& identifier);

} // namespace tessaly
