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
                listener->requestDidFailWithError("no purchase service");
                listener->requestDidFinish();
            }
        });
    }
    void addPayment(const std::string&) override { }
    void finishTransaction(const std::string&) override { }
};

std::shared_ptr<PurchaseStore>& storeSlot()
{
    static std::shared_ptr<PurchaseStore> store;
    return store;
}

} // namespace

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
    return identifier.substr(0, 4) + "…";
}

} // namespace tessaly
