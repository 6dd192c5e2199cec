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
// again when the next run sets its observer. A payment is written there, under an identifier of
// its own, before it is sent, with this device's identifier (`deviceIdentifier`, the installation
// identifier the game sends its server): when no usable answer comes (a cut or unreadable answer,
// a lost connection, a process that ended), the store is asked for this device's unfinished
// transactions, and what it paid is delivered as paid; a payment it never took fails then. That
// ask is made at each start once the store's address is known, right after a payment went
// unanswered, and every kAskAgainSeconds while a payment waits for it. A deferred transaction, or
// one the store named in an answer that could not be read, is asked after the same way. A
// finished transaction is reported to the store. Main thread only.
class LocalPurchaseStore final : public PurchaseStore {
public:
    // The address is asked for at each use: the environment names it only once it is read.
    // Without `deviceIdentifier`, the installation identifier of the current application home.
    LocalPurchaseStore(std::function<std::string()> serviceURL, std::filesystem::path queueFile,
        std::function<std::string()> deviceIdentifier = {});
    ~LocalPurchaseStore() override;

    bool canMakePayments() const override { return !serviceURL().empty(); }
    void setObserver(std::weak_ptr<PaymentQueueObserver> observer) override;
    void requestProducts(
        const std::set<std::string>& productIdentifiers, std::weak_ptr<ProductsRequestDelegate> delegate) override;
    void submitPayment(const std::string& productIdentifier) override;
    void finishTransaction(const std::string& transactionIdentifier) override;

    // The transactions not yet finished, oldest first.
    const std::vector<PaymentTransaction>& unfinished() const { return m_queue; }
    // A payment, an ask after a transaction or the unfinished ask is on its way and not answered.
    bool awaitsAnswers() const { return !m_asking.empty() || !m_paying.empty() || m_askingUnfinished; }

    static constexpr const char* kQueueFileName = "payment_queue.plist";
    // How often an unsettled transaction is asked after, and how soon the address is looked for
    // again while the environment has not named it yet.
    static constexpr double kAskAgainSeconds = 60;
    static constexpr double kAddressWaitSeconds = 5;
    // How long the start's ask waits for the address at most, in looks.
    static constexpr int kAddressWaitLooks = 60;
    // A payment sent and not yet answered is kept under this prefix and its own identifier.
    static constexpr const char* kPaymentPrefix = "payment-";

private:
    void fetch(const std::string& method, const std::string& url, const std::string& body,
        std::function<void(int status, const std::string& body)> done, std::function<void(const std::string&)> failed);
    // `askedAfter`: the answer to asking after a transaction of the queue, which stays as it is
    // when the answer says nothing usable; `payment`: the payment whose answer this is.
    void settle(const std::string& productIdentifier, int status, const std::string& body, bool askedAfter = false,
        const std::string& payment = {});
    void askAfterUnsettled();
    // Asks the store for this device's unfinished transactions (once at a time).
    void askAfterUnfinished();
    // `covered`: the sent payments (queue identifiers) the ask can tell about.
    void heardUnfinished(int status, const std::string& body, const std::set<std::string>& covered);
    void unfinishedUnheard(const std::set<std::string>& covered, const std::string& error);
    void askAgainAfter(const std::set<std::string>& covered);
    void reportFinished(const std::string& transactionIdentifier);
    // A transaction the store listed, for the sent payment `waiting` of the queue (replacing its
    // entry) or on its own; delivered unless the queue holds it settled already or it was finished
    // this run.
    void adopt(PaymentTransaction transaction, const std::string& waiting);
    // A sent payment whose answer is not on its way waits for the unfinished ask.
    bool isWaiting(const PaymentTransaction& transaction) const;
    bool waitsForTheStore() const;
    void askAgainIn(double seconds);
    void deliver(std::vector<PaymentTransaction> transactions);
    void keep(const PaymentTransaction& transaction);
    void loadQueue();
    void saveQueue() const;

    std::string serviceURL() const { return m_serviceURL ? m_serviceURL() : std::string(); }

    std::function<std::string()> m_serviceURL;
    std::filesystem::path m_queueFile;
    std::function<std::string()> m_deviceIdentifier;
    std::weak_ptr<PaymentQueueObserver> m_observer;
    std::vector<PaymentTransaction> m_queue;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::set<std::string> m_asking; // transactions asked after, answer pending
    std::set<std::string> m_paying; // payments sent, answer pending
    std::set<std::string> m_finished; // transactions finished by this run
    std::set<std::string> m_sentThisRun; // payments this run sent (queue identifiers)
    std::set<std::string> m_toldUnanswered; // sent payments whose buyer heard of a failure
    bool m_askingUnfinished = false;
    bool m_unfinishedHeard = false; // the store answered the unfinished ask since this start
    int m_addressLooks = 0;
    TimerRef m_askTimer;
};

} // namespace tessaly
