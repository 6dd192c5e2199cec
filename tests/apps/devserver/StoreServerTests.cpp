/*
 * Follows bought gold through the local store at three levels: a StoreState held in memory, a
 * server process reached over HTTP and its gateway, and a LocalPurchaseStore client that keeps its
 * own queue file. A payment yields a receipt, and crediting that receipt through the gateway adds
 * the gold to the player. The restart tests rest on shared files: a later server reads the state
 * file of an earlier one, and a later client reads the earlier queue file, so the first object is
 * closed or killed before its successor starts. The client tests also depend on the fixture's loop
 * being ticked, because deliveries reach the observer while it runs.
 */
#include "EncodedReceipt.h"
#include "GatewayClient.h"
#include "StoreState.h"
#include "foundation/StringUtils.h"
#include "services/LocalPurchaseStore.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;
using devserver::StoreState;

TEST(StoreStateTests, AReceiptIsCreditedOnceAndSurvivesARestart)
{
    StoreState store;
    // The payment is only made here, not credited. That leaves the receipt unused, so the restored
    // store below can be the first to credit it.
    const auto payment = store.pay("Cn.Osterlin.Tessaly.GoldPurchase.52");
    EXPECT_EQ(payment.state, "purchased");
    EXPECT_EQ(StoreState::goldOf("Cn.Osterlin.Tessaly.GoldPurchase.52"), 52);
    // pay() hands out the raw receipt, while credit() takes the encoded form. Decoding must give
    // back the same bytes, or a genuine receipt would not be recognised.
    EXPECT_EQ(StoreState::decodeBase64(encodedReceipt(payment.receipt)), payment.receipt);

    // A second object filled from saved() stands in for a restart: it knows nothing but what the
    // first one chose to save.
    StoreState restarted;
    restarted.restore(store.saved());
    std::string product;
    // The same receipt gives Credited and then AlreadyCredited, and one that was never issued
    // gives Unknown. The product comes back through the second argument.
    EXPECT_EQ(restarted.credit(encodedReceipt(payment.receipt), product), StoreState::Credit::Credited);
    EXPECT_EQ(product, "Cn.Osterlin.Tessaly.GoldPurchase.52");
    EXPECT_EQ(restarted.credit(encodedReceipt(payment.receipt), product), StoreState::Credit::AlreadyCredited);
    EXPECT_EQ(restarted.credit(encodedReceipt("receipt:forged"), product), StoreState::Credit::Unknown);

    // A chosen outcome is used up by one payment. With "failed" set, the first pay() answers
    // "failed" without a receipt and the second is "purchased" again, so each round starts from
    // the normal outcome.
    for (const char* outcome : { "failed", "cancelled", "deferred" }) {
        ASSERT_TRUE(store.setNextOutcome(outcome));
        const auto refused = store.pay("Cn.Osterlin.Tessaly.GoldPurchase.10");
        EXPECT_EQ(refused.state, outcome);
        EXPECT_TRUE(refused.receipt.empty());
        EXPECT_EQ(store.pay("Cn.Osterlin.Tessaly.GoldPurchase.10").state, "purchased") << "one payment only";
        if (std::string(outcome) == "deferred") {
            // A deferred payment is approved by the time it is looked up: pay() answered
            // "deferred" with no receipt, and the same transaction now reads "purchased" and has
            // one.
            auto approved = store.transaction(refused.transaction);
            ASSERT_TRUE(approved);
            EXPECT_EQ(approved->state, "purchased");
            EXPECT_FALSE(approved->receipt.empty());
        }
    }
    // An outcome the store does not know is refused through the return value.
    EXPECT_FALSE(store.setNextOutcome("stolen"));
}

class StoreServerTests : public ManualClockFixture {
protected:
    // Each call names the same state file under home, so two servers built from options() in one
    // test share their state. The first must be gone before the second starts, which is why tests
    // put it in an inner scope.
    DevServerOptions options() const
    {
        DevServerOptions made;
        made.extraArguments = { "--state", (home.root() / "server-state.json").string() };
        return made;
    }

    // With exceptions turned off in the parser, a body that is not JSON becomes a discarded value
    // instead of throwing here.
    static Json jsonOf(const HttpOutcome& outcome) { return Json::parse(outcome.text(), nullptr, false); }

    // Sets up a purchase without crediting it. The device and payment names are sent only when
    // given; a payment without them is settled all the same but appears in no device's unfinished
    // list.
    Json pay(DevServerProcess& server, const std::string& product, const std::string& device = {},
        const std::string& payment = {})
    {
        UrlRequest request(server.url("/store/pay"), "POST");
        request.setHeader("Content-Type", "application/json");
        // The nested braces build an object and not an array, because the inner pair begins with a
        // string.
        Json body { { "product", product } };
        if (!device.empty())
            body["device_id"] = device;
        if (!payment.empty())
            body["payment"] = payment;
        request.setBody(body.dump());
        return jsonOf(GatewayClient::fetch(request));
    }

    // The device's unfinished transactions as the store lists them: payment -> state.
    std::vector<std::pair<std::string, std::string>> unfinished(DevServerProcess& server, const std::string& device)
    {
        // The device name goes into the query unescaped, so callers must use names that need no
        // escaping.
        const Json answer
            = jsonOf(GatewayClient::fetch(UrlRequest(server.url("/store/unfinished?device_id=" + device))));
        std::vector<std::pair<std::string, std::string>> listed;
        // The server's order is kept, and the tests compare whole lists, so order matters to them.
        // An answer without "transactions" gives an empty list.
        for (const Json& item : answer.value("transactions", Json::array()))
            listed.emplace_back(item.value("payment", ""), item.value("state", ""));
        return listed;
    }

    // Returns the whole outcome and not the parsed body, since callers check the status: 200 for
    // the device that owns the transaction, 404 for another.
    HttpOutcome finish(DevServerProcess& server, const std::string& device, const std::string& transaction)
    {
        UrlRequest request(server.url("/store/finish"), "POST");
        request.setHeader("Content-Type", "application/json");
        request.setBody(Json({ { "device_id", device }, { "transaction", transaction } }).dump());
        return GatewayClient::fetch(request);
    }

    // Asks the server for the balance each time, so a check sees what the server holds and not a
    // number carried along by the test.
    static std::int64_t gold(DevServerProcess& server)
    {
        auto call = GatewayClient::call(server.gatewayUrl(), "user.getVO", Value::array({ Value("10001") }));
        return longLongValueOf(call.root()["payload"]["user"]["real_cash"]);
    }

    // Takes the raw receipt as pay() returned it and encodes it here; passing an already encoded
    // one would encode it twice.
    static GatewayClient::Call credit(DevServerProcess& server, const std::string& receipt)
    {
        return GatewayClient::call(
            server.gatewayUrl(), "credit.appStorePurchase", Value::array({ Value(encodedReceipt(receipt)) }));
    }

    // Belongs to the fixture, so the folder outlives each server and client made inside a test
    // body and their files are still there for the next one.
    TempHome home;
};

TEST_F(StoreServerTests, TheStoreDescribesProductsAndSettlesPayments)
{
    DevServerProcess server(options());
    ASSERT_TRUE(server.start());
    // One known and one unknown product are asked for together: the first is described with its
    // price, the second is named under "invalid" and does not fail the request.
    auto products = jsonOf(GatewayClient::fetch(UrlRequest(
        server.url("/store/products?ids=Cn.Osterlin.Tessaly.GoldPurchase.10,Cn.Osterlin.Tessaly.GoldPurchase.9"))));
    ASSERT_EQ(products["products"].size(), 1u);
    EXPECT_EQ(products["products"][0]["price"], 6);
    EXPECT_EQ(products["invalid"], Json::array({ "Cn.Osterlin.Tessaly.GoldPurchase.9" }));

    ASSERT_TRUE(server.controlJson("/_control/store/next", { { "outcome", "cancelled" } }));
    EXPECT_EQ(pay(server, "Cn.Osterlin.Tessaly.GoldPurchase.10")["state"], "cancelled");
    EXPECT_FALSE(server.controlJson("/_control/store/next", { { "outcome", "free" } }));
}

TEST_F(StoreServerTests, AReceiptIsCreditedExactlyOnceAcrossCutRepliesAndRestarts)
{
    // Kept outside the inner scope because the restarted server is checked against the same
    // receipt and starting balance.
    std::string receipt;
    std::int64_t before = 0;
    {
        DevServerProcess server(options());
        ASSERT_TRUE(server.start());
        before = gold(server);
        const Json paid = pay(server, "Cn.Osterlin.Tessaly.GoldPurchase.52");
        ASSERT_EQ(paid["state"], "purchased");
        receipt = paid["receipt"];

        // The reply is cut after the server applied the credit; the resent receipt adds nothing.
        ASSERT_TRUE(server.addFault(
            { { "command", "credit.appStorePurchase" }, { "kind", "truncate" }, { "bytes", 10 }, { "times", 1 } }));
        // Ten bytes are too few to read as a reply, yet the gold has already gone up. A client in
        // this position cannot tell whether its credit was applied and has to send the receipt
        // again.
        EXPECT_NE(GatewayClient::classify(credit(server, receipt)), "reply");
        EXPECT_EQ(gold(server), before + 52);
        // The fault was set for one use, so this answer arrives whole. A repeated receipt gets a
        // normal reply with the unchanged balance: from 20 gold the cut credit makes 72, and the
        // resend still says 72.
        auto again = credit(server, receipt);
        ASSERT_EQ(GatewayClient::classify(again), "reply");
        EXPECT_EQ(longLongValueOf(again.root()["dataVO"]["real_cash"]), before + 52);
        EXPECT_EQ(gold(server), before + 52);

        // An unknown receipt is refused with an error record.
        EXPECT_EQ(GatewayClient::classify(credit(server, "receipt:forged")), "error 410 notify");
    }
    // Restarted on its state file: the gold and the credited receipt are kept.
    DevServerProcess restarted(options());
    ASSERT_TRUE(restarted.start());
    EXPECT_EQ(gold(restarted), before + 52);
    // Had the state file kept the gold but not the list of credited receipts, this would add
    // another 52.
    auto third = credit(restarted, receipt);
    EXPECT_EQ(longLongValueOf(third.root()["dataVO"]["real_cash"]), before + 52);
}

// The offer wall's stand-in: the demo's offers listed, each completed offer paid its gold once,
// across a restart of the server on its state; an offer not on the wall and a malformed body are
// refused and pay nothing.
TEST_F(StoreServerTests, AnOfferOfTheWallPaysItsGoldOnce)
{
    // Takes the body as plain text so that malformed ones can be sent too.
    auto complete = [](DevServerProcess& server, const std::string& body) {
        UrlRequest request(server.url("/store/offerwall/complete"), "POST");
        request.setHeader("Content-Type", "application/json");
        request.setBody(body);
        return GatewayClient::fetch(request);
    };
    std::int64_t before = 0;
    {
        DevServerProcess server(options());
        ASSERT_TRUE(server.start());
        before = gold(server);
        const Json wall = jsonOf(GatewayClient::fetch(UrlRequest(server.url("/store/offerwall"))));
        ASSERT_EQ(wall["offers"].size(), 3u);
        EXPECT_EQ(wall["offers"][0]["id"], "wall_survey");
        EXPECT_EQ(wall["offers"][0]["gold"], 5);
        EXPECT_EQ(wall["offers"][0]["completed"], false);

        const Json first = jsonOf(complete(server, R"({"offer":"wall_survey"})"));
        EXPECT_EQ(first["credited"], 5);
        EXPECT_EQ(first["gold"], before + 5);
        // A repeated completion is answered with a credit of 0 and not with an error, so a client
        // may safely ask twice.
        EXPECT_EQ(jsonOf(complete(server, R"({"offer":"wall_survey"})"))["credited"], 0);
        EXPECT_EQ(gold(server), before + 5);
        struct Refused {
            const char* body;
            int status;
        };
        // A well-formed request for an offer that is not on the wall gets 404. A wrong type, a
        // body that is no object and text that is not JSON get 400.
        for (const Refused& r : { Refused { R"({"offer":"wall_unknown"})", 404 }, Refused { R"({"offer":5})", 400 },
                 Refused { R"([])", 400 }, Refused { "not json", 400 } }) {
            EXPECT_EQ(complete(server, r.body).status(), r.status) << r.body;
        }
        EXPECT_EQ(gold(server), before + 5);
    }
    DevServerProcess restarted(options());
    ASSERT_TRUE(restarted.start());
    EXPECT_EQ(jsonOf(complete(restarted, R"({"offer":"wall_survey"})"))["credited"], 0);
    const Json wall = jsonOf(GatewayClient::fetch(UrlRequest(restarted.url("/store/offerwall"))));
    EXPECT_EQ(wall["offers"][0]["completed"], true);
    EXPECT_EQ(gold(restarted), before + 5);
}

// A device's unfinished transactions: every outcome until the device finishes it, a paid one until
// its receipt is credited, across a restart of the server on its state; another device's and an
// unnamed payment are never listed.
TEST_F(StoreServerTests, TheStoreListsADevicesUnfinishedTransactionsUntilFinishedOrCredited)
{
    using Listed = std::vector<std::pair<std::string, std::string>>;
    std::string paidReceipt, failedTransaction;
    {
        DevServerProcess server(options());
        ASSERT_TRUE(server.start());
        // The receipt is deliberately left uncredited, which keeps p1 on the list until after the
        // restart.
        const Json paid = pay(server, "Cn.Osterlin.Tessaly.GoldPurchase.52", "device-a", "p1");
        EXPECT_EQ(paid["payment"], "p1");
        EXPECT_EQ(paid["product"], "Cn.Osterlin.Tessaly.GoldPurchase.52");
        paidReceipt = paid["receipt"];
        // Each outcome set here applies to the next payment alone: p2 fails, p3 is deferred, and
        // p4 and the unnamed payment are purchased as usual.
        ASSERT_TRUE(server.controlJson("/_control/store/next", { { "outcome", "failed" } }));
        failedTransaction = pay(server, "Cn.Osterlin.Tessaly.GoldPurchase.10", "device-a", "p2")["transaction"];
        ASSERT_TRUE(server.controlJson("/_control/store/next", { { "outcome", "deferred" } }));
        pay(server, "Cn.Osterlin.Tessaly.GoldPurchase.10", "device-a", "p3");
        pay(server, "Cn.Osterlin.Tessaly.GoldPurchase.10", "device-b", "p4");
        pay(server, "Cn.Osterlin.Tessaly.GoldPurchase.10");

        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. The list follows the order of payment.
        EXPECT_EQ(unfinished(server, "device-a"),
            (Listed { { "p1", "purchased" }, { "p2", "failed" }, { "p3", "deferred" } }));
        EXPECT_EQ(unfinished(server, "device-b"), (Listed { { "p4", "purchased" } }));
        EXPECT_EQ(GatewayClient::fetch(UrlRequest(server.url("/store/unfinished"))).status(), 400);

        // Another device cannot finish it; its own can.
        EXPECT_EQ(finish(server, "device-b", failedTransaction).status(), 404);
        EXPECT_EQ(finish(server, "device-a", failedTransaction).status(), 200);
        EXPECT_EQ(unfinished(server, "device-a"), (Listed { { "p1", "purchased" }, { "p3", "deferred" } }));
    }
    // Restarted on its state file: the list is kept; the credited receipt leaves it.
    DevServerProcess restarted(options());
    ASSERT_TRUE(restarted.start());
    EXPECT_EQ(unfinished(restarted, "device-a"), (Listed { { "p1", "purchased" }, { "p3", "deferred" } }));
    ASSERT_EQ(GatewayClient::classify(credit(restarted, paidReceipt)), "reply");
    // Crediting alone takes p1 off the list, with no finish sent. p3 still reads "deferred" after
    // several listings, so listing a payment does not approve it.
    EXPECT_EQ(unfinished(restarted, "device-a"), (Listed { { "p3", "deferred" } }));
}

TEST_F(StoreServerTests, AHeldCreditLostWithTheServerIsCreditedAfterTheRestart)
{
    std::string receipt;
    std::int64_t before = 0;
    {
        DevServerProcess server(options());
        ASSERT_TRUE(server.start());
        before = gold(server);
        receipt = pay(server, "Cn.Osterlin.Tessaly.GoldPurchase.116")["receipt"];
        ASSERT_TRUE(server.addFault({ { "command", "credit.appStorePurchase" }, { "hold", true }, { "times", 1 } }));
        // Started without waiting for its answer, because the server is about to hold the request
        // and the test must go on to stop it.
        auto held = GatewayClient::start(GatewayClient::amfRequest(
            server.gatewayUrl(), "credit.appStorePurchase", Value::array({ Value(encodedReceipt(receipt)) }), 1));
        // Stopping before the request has reached the server would test a credit that was never
        // received instead of one that was held.
        ASSERT_TRUE(server.waitForHeld(loop()));
        server.stop();
        // Lets the cut request come to its end before its handle goes away. How it ended is not
        // checked; the balance after the restart is what counts.
        loop().runUntil([&] { return held->done(); }, 10);
    }
    DevServerProcess restarted(options());
    ASSERT_TRUE(restarted.start());
    EXPECT_EQ(gold(restarted), before) << "the held credit was never applied";
    ASSERT_EQ(GatewayClient::classify(credit(restarted, receipt)), "reply");
    // The receipt is sent twice on purpose: both get a reply, but the balance below rises by 116
    // once.
    ASSERT_EQ(GatewayClient::classify(credit(restarted, receipt)), "reply");
    EXPECT_EQ(gold(restarted), before + 116);
}

TEST_F(StoreServerTests, ExchangesEnergyPacksAndCansChangeTheServersPlayer)
{
    DevServerProcess server(options());
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.controlJson("/_control/player", { { "name", "cans" } }));
    // Fetches the player anew on each call, so start and after are separate snapshots that can be
    // compared.
    auto user = [&] {
        return GatewayClient::call(server.gatewayUrl(), "user.getVO", Value::array({ Value("10001") }))
            .root()["payload"]["user"];
    };
    const Value start = user();
    EXPECT_EQ(longLongValueOf(start["energy_cans"]), 3);
    // Only the item and the place it was bought from vary; the other arguments are the same for
    // each purchase.
    const auto shop = [&](const char* item, const char* source) {
        return GatewayClient::call(server.gatewayUrl(), "shop.buyItems",
            Value::array({ Value("3"), Value(item), Value("1"), Value("-1"), Value("-1"), Value(source), Value("") }));
    };
    ASSERT_EQ(GatewayClient::classify(shop("11", "coin_exchange_popup")), "reply");
    ASSERT_EQ(GatewayClient::classify(shop("42", "energy_popup")), "reply");
    const Value after = user();
    // The two purchases cost 13 gold together and bring 4550 ingame_cash and 15 energy. What is
    // left does not cover the 28 gold of the next one, which is refused.
    EXPECT_EQ(longLongValueOf(after["real_cash"]), longLongValueOf(start["real_cash"]) - 5 - 8);
    EXPECT_EQ(longLongValueOf(after["ingame_cash"]), longLongValueOf(start["ingame_cash"]) + 4550);
    EXPECT_EQ(longLongValueOf(after["energy"]), longLongValueOf(start["energy"]) + 15);
    EXPECT_EQ(GatewayClient::classify(shop("44", "energy_popup")), "error 402 notify") << "28 gold is more than held";

    auto can
        = GatewayClient::call(server.gatewayUrl(), "user.useEnergyCans", Value::array({ Value("10001"), Value("1") }));
    ASSERT_EQ(GatewayClient::classify(can), "reply");
    EXPECT_EQ(stringValueOf(can.root()["dataVO"]["energy_cans"]), "2");
    // One can turns into 10 energy, measured from the snapshot taken after the purchases, while
    // the cans go from 3 to 2.
    EXPECT_EQ(longLongValueOf(user()["energy"]), longLongValueOf(after["energy"]) + 10);
}

// What the purchase store told its observer.
class HeardQueue : public PaymentQueueObserver {
public:
    void paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) override
    {
        // Deliveries are appended in the order they arrive, so tests wait on the size and then
        // read a state by its index. One call may bring several transactions.
        seen.insert(seen.end(), transactions.begin(), transactions.end());
    }
    std::vector<PaymentTransaction> seen;
};

TEST_F(StoreServerTests, TheLocalStoreDeliversUnfinishedTransactionsAgainAtTheNextStart)
{
    DevServerProcess server(options());
    ASSERT_TRUE(server.start());
    const auto queue = home.root() / LocalPurchaseStore::kQueueFileName;
    const auto address = [&] { return server.url("/store"); };
    std::string paid;
    {
        LocalPurchaseStore store(address, queue);
        EXPECT_TRUE(store.canMakePayments());
        auto heard = std::make_shared<HeardQueue>();
        store.setObserver(heard);
        store.addPayment("Cn.Osterlin.Tessaly.GoldPurchase.52");
        // One payment is heard twice, first as Purchasing and then with its outcome, hence the
        // wait for two entries. The transaction is left unfinished here so that the next store has
        // something to deliver.
        ASSERT_TRUE(tickUntil([&] { return heard->seen.size() >= 2; }, 10));
        EXPECT_EQ(heard->seen[0].state, TransactionState::Purchasing);
        EXPECT_EQ(heard->seen[1].state, TransactionState::Purchased);
        EXPECT_FALSE(heard->seen[1].receipt.empty());
        paid = heard->seen[1].transactionIdentifier;
    }
    // Not finished: the next start hears of it again, receipt and all.
    {
        LocalPurchaseStore store(address, queue);
        auto heard = std::make_shared<HeardQueue>();
        store.setObserver(heard);
        ASSERT_TRUE(tickUntil([&] { return !heard->seen.empty(); }, 10));
        EXPECT_EQ(heard->seen[0].transactionIdentifier, paid);
        EXPECT_EQ(heard->seen[0].state, TransactionState::Purchased);
        EXPECT_FALSE(heard->seen[0].receipt.empty());
        store.finishTransaction(paid);
        EXPECT_TRUE(store.unfinished().empty());

        // A deferred payment waits; asked after at the next start, it arrives approved.
        ASSERT_TRUE(server.controlJson("/_control/store/next", { { "outcome", "deferred" } }));
        store.addPayment("Cn.Osterlin.Tessaly.GoldPurchase.10");
        // The third entry is the deferred answer: index 0 is the redelivered purchase, index 1 the
        // new payment's Purchasing.
        ASSERT_TRUE(tickUntil([&] { return heard->seen.size() >= 3; }, 10));
        EXPECT_EQ(heard->seen[2].state, TransactionState::Deferred);
    }
    LocalPurchaseStore store(address, queue);
    auto heard = std::make_shared<HeardQueue>();
    store.setObserver(heard);
    ASSERT_TRUE(tickUntil([&] { return !heard->seen.empty(); }, 10));
    // Exactly one delivery shows both halves: the transaction finished in the last run is gone
    // from the queue, and the deferred one comes back already Purchased.
    ASSERT_EQ(heard->seen.size(), 1u);
    EXPECT_EQ(heard->seen[0].state, TransactionState::Purchased);
    EXPECT_EQ(heard->seen[0].productIdentifier, "Cn.Osterlin.Tessaly.GoldPurchase.10");

    // Without a store address no payment can be made.
    LocalPurchaseStore none([] { return std::string(); }, home.root() / "other.plist");
    EXPECT_FALSE(none.canMakePayments());
}

// The payment whose answer the store cut after paying: the client asks for its device's
// unfinished transactions at once and hears it paid, once, with the receipt the store issued; no
// failure is told. Finished, it is not delivered again at the next start.
TEST_F(StoreServerTests, APaymentWhoseAnswerWasCutIsDeliveredOncePaid)
{
    DevServerProcess server(options());
    ASSERT_TRUE(server.start());
    const auto queue = home.root() / LocalPurchaseStore::kQueueFileName;
    const auto address = [&] { return server.url("/store"); };
    const auto device = [] { return std::string("device-cut"); };
    ASSERT_TRUE(server.addFault({ { "path", "/store/pay" }, { "kind", "truncate" }, { "bytes", 10 }, { "times", 1 } }));
    std::string paid;
    {
        LocalPurchaseStore store(address, queue, device);
        auto heard = std::make_shared<HeardQueue>();
        store.setObserver(heard);
        store.addPayment("Cn.Osterlin.Tessaly.GoldPurchase.52");
        // In the queue file, readable by its owner alone, before the answer comes.
        ASSERT_EQ(LocalPurchaseStore([] { return std::string(); }, queue).unfinished().size(), 1u);
        struct stat info { };
        ASSERT_EQ(::stat(queue.c_str(), &info), 0);
        // The mask drops the file type bits, leaving read and write for the owner and nothing for
        // others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_TRUE(tickUntil([&] { return heard->seen.size() >= 2; }, 10));
        // Lets more time pass after the expected deliveries, so that a late duplicate or failure
        // would show up in the count below.
        advance(1);
        ASSERT_EQ(heard->seen.size(), 2u);
        EXPECT_EQ(heard->seen[0].state, TransactionState::Purchasing);
        EXPECT_EQ(heard->seen[1].state, TransactionState::Purchased);
        EXPECT_EQ(heard->seen[1].productIdentifier, "Cn.Osterlin.Tessaly.GoldPurchase.52");
        paid = heard->seen[1].transactionIdentifier;
        // The server's own list of issued receipts shows that recovering from the cut answer did
        // not pay a second time.
        const Json issued = Json::parse(server.controlGet("/_control/store").value())["receipts"];
        ASSERT_EQ(issued.size(), 1u);
        EXPECT_EQ(std::string(heard->seen[1].receipt.begin(), heard->seen[1].receipt.end()), issued[0]["receipt"]);
        store.finishTransaction(paid);
        EXPECT_TRUE(store.unfinished().empty());
        // The local queue empties at once, but the store learns of the finish by a request that
        // needs the loop to run. Closing the client earlier could leave the transaction listed and
        // have it delivered again.
        ASSERT_TRUE(tickUntil([&] { return unfinished(server, "device-cut").empty(); }, 10))
            << "the finish reaches the store";
    }
    LocalPurchaseStore store(address, queue, device);
    auto heard = std::make_shared<HeardQueue>();
    store.setObserver(heard);
    advance(2);
    EXPECT_TRUE(heard->seen.empty());
}

// The answer cut and the store killed before the client could ask: the buyer hears of a failure,
// the payment stays kept; the next start, against the restarted store, delivers it paid once.
// A payment the store never took fails once the store has said so.
TEST_F(StoreServerTests, APaymentCutWhileTheStoreDiedIsDeliveredPaidAfterTheRestart)
{
    DevServerProcess server(options());
    ASSERT_TRUE(server.start());
    const auto queue = home.root() / LocalPurchaseStore::kQueueFileName;
    const auto address = [&] { return server.url("/store"); };
    const auto device = [] { return std::string("device-killed"); };
    ASSERT_TRUE(server.addFault({ { "path", "/store/pay" }, { "kind", "truncate" }, { "bytes", 10 }, { "times", 1 } }));
    // The start's ask and the one after the cut answer.
    ASSERT_TRUE(server.addFault({ { "path", "/store/unfinished" }, { "kind", "drop" }, { "times", 2 } }));
    {
        LocalPurchaseStore store(address, queue, device);
        auto heard = std::make_shared<HeardQueue>();
        store.setObserver(heard);
        store.addPayment("Cn.Osterlin.Tessaly.GoldPurchase.52");
        // With the pay answer cut and both asks for unfinished transactions dropped, the client
        // has nothing to confirm the payment, so the second entry is a failure.
        ASSERT_TRUE(tickUntil([&] { return heard->seen.size() >= 2; }, 10));
        EXPECT_EQ(heard->seen[1].state, TransactionState::Failed);
        // Finishing the reported failure settles what the buyer was told and no more; the kept
        // payment is what lets a later start find out that it was paid.
        store.finishTransaction(heard->seen[1].transactionIdentifier);
        ASSERT_EQ(store.unfinished().size(), 1u) << "the unanswered payment stays kept";
        // Killed and not stopped, so the payment must already be in the state file for the restart
        // to know it.
        server.kill();
    }
    {
        // A start while the store is down tells nothing of the last run's payment and keeps it.
        LocalPurchaseStore store(address, queue, device);
        auto heard = std::make_shared<HeardQueue>();
        store.setObserver(heard);
        advance(2);
        EXPECT_TRUE(heard->seen.empty());
        EXPECT_EQ(store.unfinished().size(), 1u);
    }
    ASSERT_TRUE(server.restart().ok()) << server.serverOutput();
    {
        LocalPurchaseStore store(address, queue, device);
        auto heard = std::make_shared<HeardQueue>();
        store.setObserver(heard);
        ASSERT_TRUE(tickUntil([&] { return !heard->seen.empty(); }, 10));
        advance(1);
        ASSERT_EQ(heard->seen.size(), 1u);
        EXPECT_EQ(heard->seen[0].state, TransactionState::Purchased);
        EXPECT_FALSE(heard->seen[0].receipt.empty());
        store.finishTransaction(heard->seen[0].transactionIdentifier);
        EXPECT_TRUE(store.unfinished().empty());

        // Dropped before the store took it: nothing paid, the buyer told so once the store says.
        ASSERT_TRUE(server.addFault({ { "path", "/store/pay" }, { "kind", "drop" }, { "times", 1 } }));
        // Emptied so that the indexes start again: 0 is the new payment's Purchasing and 1 its
        // failure.
        heard->seen.clear();
        store.addPayment("Cn.Osterlin.Tessaly.GoldPurchase.10");
        ASSERT_TRUE(tickUntil([&] { return heard->seen.size() >= 2; }, 10));
        advance(1);
        ASSERT_EQ(heard->seen.size(), 2u);
        EXPECT_EQ(heard->seen[1].state, TransactionState::Failed);
        EXPECT_EQ(heard->seen[1].error, "the payment did not reach the store");
    }
    const Json issued = Json::parse(server.controlGet("/_control/store").value())["receipts"];
    // Counted over both payments of the test: the cut one was issued a receipt, the dropped one
    // was not.
    EXPECT_EQ(issued.size(), 1u) << "one payment was made";
}

} // namespace
} // namespace tessaly::test
