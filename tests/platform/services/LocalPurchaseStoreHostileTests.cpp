// The local purchase store against a store that answers badly and a home that holds the wrong
// things: wrongly typed fields, an unreadable payment answer after a payment, a deferred payment
// while the store's address is not known yet, a FIFO in place of the queue file; the kept local
// notifications as a FIFO, a link or a huge file.

#include "foundation/PropertyList.h"
#include "services/LocalNotificationStore.h"
#include "services/LocalPurchaseStore.h"
#include "support/FifoGuard.h"
#include "support/HostileFiles.h"
#include "support/LoopbackServer.h"
#include "support/ManualClockFixture.h"
#include "support/ScopedManualRunLoop.h"
#include "support/TempHome.h"
#include "window/Application.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tessaly::test {
namespace {

constexpr const char* kGold52 = "Cn.Osterlin.Tessaly.GoldPurchase.52";

class HeardQueue : public PaymentQueueObserver {
public:
    void paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) override
    {
        seen.insert(seen.end(), transactions.begin(), transactions.end());
    }
    std::vector<PaymentTransaction> seen;
};

class HeardProducts : public ProductsRequestDelegate {
public:
    void productsRequestDidReceiveResponse(
        const std::vector<StoreProduct>& received, const std::vector<std::string>&) override
    {
        products = received;
        answered = true;
    }
    void requestDidFailWithError(const std::string& text) override { error = text; }
    void requestDidFinish() override { finished = true; }
    std::vector<StoreProduct> products;
    bool answered = false;
    std::string error;
    bool finished = false;
};

class LocalPurchaseStoreHostile : public ManualClockFixture {
protected:
    std::filesystem::path queueFile() const { return home.root() / LocalPurchaseStore::kQueueFileName; }

    std::unique_ptr<LocalPurchaseStore> makeStore()
    {
        return std::make_unique<LocalPurchaseStore>([this] { return address; }, queueFile());
    }

    static LoopbackServer::Reply json(const std::string& body)
    {
        return LoopbackServer::Reply::text("").withBody(body, "application/json");
    }

    std::size_t asked(const std::string& path) const
    {
        std::size_t count = 0;
        for (const auto& request : store.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    TempHome home;
    LoopbackServer store;
    std::string address = store.url("/store");
    std::shared_ptr<HeardQueue> heard = std::make_shared<HeardQueue>();
};

TEST_F(LocalPurchaseStoreHostile, AWronglyTypedProductAnswerFailsThroughTheErrorPath)
{
    const char* answers[] = {
        R"({"products":[{"id":"Cn.gold.10","price":"6.00"}]})",
        R"({"products":[{"id":"Cn.gold.10","title":7}]})",
        R"({"products":[{"id":10}]})",
        R"({"products":{"id":"Cn.gold.10"}})",
        R"({"products":[],"invalid":"Cn.gold.10"})",
        R"({"products":[],"invalid":[10]})",
        R"(["products"])",
    };
    auto local = makeStore();
    for (const char* answer : answers) {
        store.setReply("/store/products", json(answer));
        auto delegate = std::make_shared<HeardProducts>();
        local->requestProducts({ "Cn.gold.10" }, delegate);
        ASSERT_TRUE(tickUntil([&] { return delegate->finished; }, 10)) << answer;
        EXPECT_FALSE(delegate->answered) << answer;
        EXPECT_EQ(delegate->error, "the store's product answer is unusable") << answer;
    }
    // The well-typed answer still reads.
    store.setReply("/store/products", json(R"({"products":[{"id":"Cn.gold.10","price":6}],"invalid":[]})"));
    auto delegate = std::make_shared<HeardProducts>();
    local->requestProducts({ "Cn.gold.10" }, delegate);
    ASSERT_TRUE(tickUntil([&] { return delegate->finished; }, 10));
    ASSERT_EQ(delegate->products.size(), 1u);
    EXPECT_EQ(delegate->products[0].price, 6);
}

TEST_F(LocalPurchaseStoreHostile, AnUnreadablePaymentAnswerFailsAndWhatWasPaidIsDeliveredLater)
{
    store.setReply("/store/pay", json(R"({"transaction":"T-1","state":1,"receipt":"receipt:paid"})"));
    store.setReply("/store/transaction", json(R"({"transaction":"T-1","state":"purchased","receipt":"receipt:paid"})"));
    {
        auto local = makeStore();
        local->setObserver(heard);
        local->addPayment(kGold52);
        ASSERT_TRUE(tickUntil([&] { return heard->seen.size() >= 2; }, 10));
        EXPECT_EQ(heard->seen[1].state, TransactionState::Failed);
        // The buyer's failure is finished as every failure is; the transaction stays all the same.
        local->finishTransaction(heard->seen[1].transactionIdentifier);
        ASSERT_EQ(local->unfinished().size(), 1u);
        EXPECT_EQ(local->unfinished()[0].transactionIdentifier, "T-1");
    }
    // The next start asks after it and hears it paid.
    heard->seen.clear();
    auto local = makeStore();
    local->setObserver(heard);
    ASSERT_TRUE(tickUntil([&] { return !heard->seen.empty(); }, 10));
    EXPECT_EQ(heard->seen[0].transactionIdentifier, "T-1");
    EXPECT_EQ(heard->seen[0].state, TransactionState::Purchased);
    EXPECT_EQ(std::string(heard->seen[0].receipt.begin(), heard->seen[0].receipt.end()), "receipt:paid");
}

TEST_F(LocalPurchaseStoreHostile, ADeferredPaymentIsAskedAfterOnceTheAddressIsKnownAndAgainLater)
{
    ASSERT_TRUE(PropertyList::writeFile(queueFile(),
        Value::array({ Value::dictionary({ { "transaction", Value("T-9") }, { "product", Value(kGold52) },
            { "state", Value("deferred") }, { "receipt", Value::bytes({}) }, { "cancelled", Value(false) } }) }),
        PropertyList::Format::Binary));
    store.setReply("/store/transaction", LoopbackServer::Reply::text("busy", 503));
    address.clear(); // the environment has not named the store yet
    auto local = makeStore();
    local->setObserver(heard);
    advance(LocalPurchaseStore::kAddressWaitSeconds * 3);
    EXPECT_EQ(asked("/store/transaction"), 0u);

    address = store.url("/store");
    // Until the busy answer is heard, the ask stays on its way and a second one is not sent.
    ASSERT_TRUE(tickUntil([&] { return asked("/store/transaction") == 1 && !local->awaitsAnswers(); }, 10));

    // The busy answer changed nothing: asked again a minute later, the payment arrives approved.
    store.setReply("/store/transaction", json(R"({"transaction":"T-9","state":"purchased","receipt":"receipt:late"})"));
    advance(LocalPurchaseStore::kAskAgainSeconds);
    ASSERT_TRUE(tickUntil([&] { return !heard->seen.empty(); }, 10));
    EXPECT_EQ(asked("/store/transaction"), 2u);
    ASSERT_EQ(heard->seen.size(), 1u);
    EXPECT_EQ(heard->seen[0].state, TransactionState::Purchased);
    EXPECT_EQ(heard->seen[0].transactionIdentifier, "T-9");
}

TEST_F(LocalPurchaseStoreHostile, AFifoInPlaceOfTheQueueIsSetAsideWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(queueFile().c_str(), 0600), 0);
    std::unique_ptr<LocalPurchaseStore> local;
    EXPECT_FALSE(blockedOnFifo(queueFile(), [&] { local = makeStore(); }));
    EXPECT_TRUE(local->unfinished().empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(queueFile())));
}

TEST_F(LocalPurchaseStoreHostile, TheQueueHoldingReceiptsIsReadableByItsOwnerAlone)
{
    store.setReply("/store/pay", json(R"({"transaction":"T-2","state":"purchased","receipt":"receipt:mine"})"));
    auto local = makeStore();
    local->setObserver(heard);
    local->addPayment(kGold52);
    ASSERT_TRUE(tickUntil([&] { return heard->seen.size() >= 2; }, 10));
    struct stat info { };
    ASSERT_EQ(::stat(queueFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The notifications a start schedules again: a hostile file schedules nothing, waits for nothing,
// and the next schedule writes a file of its own.
TEST(LocalNotificationsHostile, AHostileFileSchedulesNothingAndIsReplacedByTheNextSchedule)
{
    TempHome home;
    ScopedManualRunLoop clock;
    Application& app = Application::shared();
    for (const HostileFileCase& c : hostileFileCases()) {
        SCOPED_TRACE(c.label);
        app.reset();
        LocalNotificationStore store(app);
        ASSERT_TRUE(plantHostileFile(store.file(), c.kind, kSettingsFileLimit, "<plist><array/></plist>"));
        EXPECT_FALSE(blockedOnFifo(store.file(), [&] { store.restore(); }));
        EXPECT_TRUE(app.scheduledLocalNotifications().empty());
        LocalNotification soon;
        soon.fireDate = clock.loop().now() + 60;
        soon.alertBody = "Energy is full";
        store.scheduleLocalNotification(soon);
        auto kept = store.list();
        ASSERT_TRUE(kept) << kept.error();
        EXPECT_EQ(kept->size(), 1u);
    }
    app.reset();
}

} // namespace
} // namespace tessaly::test
