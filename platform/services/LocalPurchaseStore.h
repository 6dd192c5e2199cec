#pragma once

#include "services/PurchaseStore.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// The purchase service of a developer's set-up: the local server's store endpoint at `serviceURL`
// (the environment's "storeURL") describes the products and settles each payment with a
// transaction identifier and an opaque receipt. The transactions not yet finished are kept in
// `queueFile` (written atomically) and delivered again when the next run sets its observer; a
// deferred one is asked after again then. Main thread only.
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

private:
    void fetch(const std::string& method, const std::string& url, const std::string& body,
        std::function<void(int status, const std::string& body)> done, std::function<void(const std::string&)> failed);
    void settle(const std::string& productIdentifier, int status, const std::string& body);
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
};

} // namespace tessaly
