#pragma once

#include "foundation/RunLoop.h"
#include "services/PurchaseStore.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

// The purchase service of a developer's set-up: the local server's store endpoint at `serviceURL`
// (the environment's "storeURL") describes the products and settles each payment with a
// transaction identifier and an opaque receipt. The transactions not yet finished are kept in
// `queueFile` (written atomically, readable by its owner alone: it holds receipts) and delivered
// again when the next run sets its observer. A deferred transaction, or one the store settled with
// an answer that could not be read, is asked after once the store's address is known and every
// kAskAgainSeconds while it stays so. Main thread only.
class LocalPurchaseStore final : public PurchaseStore {
public:
    // The address is asked for at each use: the environment names it only once it is read.
    LocalPurchaseStore(std::function<std::string()> serviceURL, std::filesystem::path queueFile);
    ~LocalPurchaseStore() override;

    bool canMakePayments() const override { return !serviceURL().empty(); }
    void setObserver(std::weak_ptr<PaymentQueueObserver> observer) override;
    void requestProducts(
        const std::set<std::string>& productIdentifiers, std::weak_ptr<ProductsRequestDelegate> delegate) override;
    void addPayment(const std::string& productIdentifier) override;
    void finishTransaction(const std::string& transactionIdentifier) override;

    // The transactions not yet finished, oldest first.
    const std::vector<PaymentTransaction>& unfinished() const { return m_queue; }

    static constexpr const char* kQueueFileName = "payment_queue.plist";
    // How often an unsettled transaction is asked after, and how soon the address is looked for
    // again while the environment has not named it yet.
    static constexpr double kAskAgainSeconds = 60;
    static constexpr double kAddressWaitSeconds = 5;

private:
    void fetch(const std::string& method, const std::string& url, const std::string& body,
        std::function<void(int status, const std::string& body)> done, std::function<void(const std::string&)> failed);
    // `askedAfter`: the answer to asking after a transaction of the queue, which stays as it is
    // when the answer says nothing usable.
    void settle(const std::string& productIdentifier, int status, const std::string& body, bool askedAfter = false);
    void askAfterUnsettled();
    void askAgainIn(double seconds);
    void deliver(std::vector<PaymentTransaction> transactions);
    void keep(const PaymentTransaction& transaction);
    void loadQueue();
    void saveQueue() const;

    std::string serviceURL() const { return m_serviceURL ? m_serviceURL() : std::string(); }

    std::function<std::string()> m_serviceURL;
    std::filesystem::path m_queueFile;
    std::weak_ptr<PaymentQueueObserver> m_observer;
    std::vector<PaymentTransaction> m_queue;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_localCounter = 0;
    std::set<std::string> m_asking; // transactions asked after, answer pending
    TimerRef m_askTimer;
};

} // namespace tessaly
