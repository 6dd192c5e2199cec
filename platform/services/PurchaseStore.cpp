/*
 * Ties payments to the taps that asked for them and holds the process-wide store. addPayment
 * queues a claim under the product before submitting the payment; tellObserver takes the oldest
 * claim out again when an answer for that product comes, and runs the observer under it. While no
 * store is installed, defaultQueue supplies one that takes no payments.
 */
#include "services/PurchaseStore.h"

#include "foundation/RunLoop.h"

namespace tessaly {

namespace {

// A device without a purchase service: no payments, nothing delivered.
class NoPurchaseStore final : public PurchaseStore {
public:
    bool canMakePayments() const override { return false; }
    void setObserver(std::weak_ptr<PaymentQueueObserver>) override { }
    void requestProducts(const std::set<std::string>&, std::weak_ptr<ProductsRequestDelegate> delegate) override
    {
        RunLoop::main().performAfterDelay(0, [delegate] {
            if (auto listener = delegate.lock()) {
                // Failure and then finish is the order ProductsRequestDelegate promises; the
                // locked listener stays alive across both calls.
                listener->requestDidFailWithError("no purchase service");
                listener->requestDidFinish();
            }
        });
    }
    void submitPayment(const std::string&) override { }
    void finishTransaction(const std::string&) override { }
};

std::shared_ptr<PurchaseStore>& storeSlot()
{
    static std::shared_ptr<PurchaseStore> store;
    return store;
}

} // namespace

void PurchaseStore::addPayment(const std::string& productIdentifier)
{
    // The claim is queued before the submission so that it is already waiting when the answer
    // comes.
    if (auto claim = PendingWork::claim())
        m_waitingClaims[productIdentifier].push_back(std::move(claim));
    submitPayment(productIdentifier);
}

void PurchaseStore::tellObserver(PaymentQueueObserver& observer, const std::vector<PaymentTransaction>& transactions)
{
    // The answers' claims are held while the observer hears them, and continue as its work.
    std::vector<PendingWork::Claim> answered;
    for (const PaymentTransaction& transaction : transactions) {
        // Purchasing is progress and not an answer, so the claim keeps waiting.
        if (transaction.state == TransactionState::Purchasing)
            continue;
        auto waiting = m_waitingClaims.find(transaction.productIdentifier);
        if (waiting == m_waitingClaims.end())
            continue;
        // With two payments for one product waiting, the first answer takes the older claim and
        // leaves the newer. An emptied deque is erased below, so an entry that is found has a
        // front to take.
        answered.push_back(std::move(waiting->second.front()));
        waiting->second.pop_front();
        if (waiting->second.empty())
            m_waitingClaims.erase(waiting);
    }
    // Declared after the claims, so the scope ends before the vector lets go of them.
    PendingWork::Scope scope(answered.empty() ? nullptr : answered.front());
    observer.paymentQueueUpdatedTransactions(transactions);
}

std::shared_ptr<PurchaseStore> PurchaseStore::defaultQueue()
{
    auto& slot = storeSlot();
    if (!slot)
        slot = std::make_shared<NoPurchaseStore>();
    return slot;
}

std::shared_ptr<PurchaseStore> PurchaseStore::install(std::shared_ptr<PurchaseStore> store)
{
    auto previous = std::move(storeSlot());
    storeSlot() = std::move(store);
    return previous;
}

std::string maskedTransactionIdentifier(const std::string& identifier)
{
    // substr clamps its count, so an identifier under four bytes does not throw; "1000000123"
    // becomes "1000…".
    return identifier.substr(0, 4) + "…";
}

} // namespace tessaly
