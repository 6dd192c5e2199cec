/*
 * Follows a purchase from the cached product list through payment to the server's credit. The
 * store fake holds product requests and delivers transactions, while credit calls are held until a
 * test answers them, so each state in between can be examined. A paid receipt is written to the
 * pending file first, then sent, and its transaction is finished only when the credit succeeds.
 * Time moves only through advance(), which drives the retries.
 */
#include "StoreFixture.h"

#include "foundation/PropertyList.h"
#include "server/Logger/TraceLogger.h"
#include "server/ProgramRegion.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "shell/BasePanel.h"
#include "store/AppStorePurchaseAction.h"
#include "store/PendingReceipts.h"
#include "store/ReceiptEncoding.h"
#include "store/SKProduct_Coder.h"
#include "support/ConsoleCapture.h"
#include "ui/AlertView.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tessaly::test {
namespace {

// The number at the end is the gold the product brings: with 7 in hand, the credit for kGold52
// sets 59.
constexpr const char* kGold10 = "Cn.Osterlin.Tessaly.GoldPurchase.10";
constexpr const char* kGold52 = "Cn.Osterlin.Tessaly.GoldPurchase.52";
constexpr const char* kGold116 = "Cn.Osterlin.Tessaly.GoldPurchase.116";

// Copies the characters alone, without a closing zero, so the encoded lengths follow the length of
// the text.
std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return { text.begin(), text.end() };
}

class PurchaseTests : public StoreFixture {
protected:
    // Loading only sends the request; the cache is filled when the store answers it, so both steps
    // are needed before a test can count on a known product.
    void cacheProducts(const std::vector<StoreProduct>& products)
    {
        collection->loadProductIds();
        store->answerProducts(products);
    }

    // Reads the cache file anew. A missing or unreadable cache gives the same empty list as a
    // cache without products.
    std::vector<std::string> cachedIds()
    {
        std::vector<std::string> ids;
        if (auto cached = ProductIDCollection::readCache())
            for (const auto& product : *cached)
                ids.push_back(product->productIdentifier);
        return ids;
    }

    // The receipts in the pending file as another process would read it.
    std::vector<std::string> pendingOnDisk() const
    {
        std::vector<std::string> ids;
        // A new object on each call reads the file again, so this shows what would survive a
        // restart and not what the observer holds in memory.
        const PendingReceipts onDisk;
        for (const auto& entry : onDisk.entries())
            ids.push_back(entry.transactionIdentifier);
        return ids;
    }
};

TEST_F(PurchaseTests, TheCacheIsReusedOnlyWhileItsVersionNamesTheList)
{
    // `stored` is the version saved with the cache, `file` whether the cache exists and `list` the
    // version the list names. "7" against "8" reloads, and so does "8" against "8" when the file
    // is gone. "NoValue" means the list names no version, which matches the stored "12312".
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool file;
        std::string list;
        bool reload;
    } cases[] = {
        { "no version named, cache kept", "12312", true, "NoValue", false },
        { "same version", "8", true, "8", false },
        { "no stored version", std::nullopt, true, "8", true },
        { "no file", "8", false, "8", true },
        { "older version", "7", true, "8", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductIDCollection::needsReload(c.stored, c.file, c.list), c.reload) << c.name;
}

TEST_F(PurchaseTests, AProductListIsAskedForOnceAndCachedByPrice)
{
    productList = Value::array({ Value(kGold52), Value(kGold10), Value(kGold52) });
    listVersion = "8";
    collection->loadProductIds();
    ASSERT_EQ(store->requests.size(), 1u);
    EXPECT_EQ(store->requests[0], (std::set<std::string> { kGold10, kGold52 })) << "duplicates asked once";
    ASSERT_EQ(listAddresses.size(), 1u);
    // rfind with position 0 tests the start of the address only; what follows the name, the "?t="
    // part, is checked on its own.
    EXPECT_EQ(listAddresses[0].rfind("http://content.test/xml/inapppurchase_products_osterlin", 0), 0u);
    EXPECT_NE(listAddresses[0].find("?t="), std::string::npos);

    // The answer comes with the dearer product first and the cache must hold 6 before 30, so the
    // order is made by price and not taken from the reply.
    store->answerProducts({ product(kGold52, 30), product(kGold10, 6) }, { "Cn.unknown" });
    EXPECT_EQ(cachedIds(), (std::vector<std::string> { kGold10, kGold52 }));
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey(ProductIDCollection::kVersionKey), "8");
    EXPECT_EQ(count(ProductIDCollection::kUpdateGoldProduct), 1);
    EXPECT_TRUE(collection->isCacheVersionCurrent());

    // No valid product: the cache and its version stay.
    listVersion = "9";
    collection->loadProductIds();
    store->answerProducts({}, { kGold10 });
    EXPECT_EQ(cachedIds(), (std::vector<std::string> { kGold10, kGold52 }));
    // Keeping "8" while the list says "9" leaves the cache out of date, so a later check still
    // asks for a reload.
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey(ProductIDCollection::kVersionKey), "8");
    EXPECT_EQ(count(ProductIDCollection::kUpdateGoldProduct), 1);

    // A list without a version is stored under the stand-in, and the file is rewritten.
    listVersion = "NoValue";
    collection->loadProductIds();
    store->answerProducts({ product(kGold116, 68) });
    // The new answer replaces the cache whole: the products for 10 and 52 gold are gone, not
    // merged in.
    EXPECT_EQ(cachedIds(), (std::vector<std::string> { kGold116 }));
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey(ProductIDCollection::kVersionKey), "12312");
    EXPECT_TRUE(collection->isCacheVersionCurrent());
}

// A home played in one edition and then in the other: the cache of the first edition's products
// (their titles in its characters, its currency) is not the second one's, which asks for its own
// list before the store shows a row; back in the first edition, that list is asked for again.
TEST_F(PurchaseTests, TheCacheOfOneEditionsProductsIsNotTheOthers)
{
    // The folder is global to the program, so it is put back at the end for the tests that follow.
    const std::string before = ProgramRegion::languageFolder();
    struct Step {
        const char* folder;
        const char* list;
    };
    const Step steps[] = { { "zh_cn/", "xml/inapppurchase_products_osterlin_cn.xml" },
        { "zh_tw/", "xml/inapppurchase_products_osterlin.xml" },
        { "zh_cn/", "xml/inapppurchase_products_osterlin_cn.xml" } };
    // The version stays "8" through all three steps, so from the second step on only the stored
    // list name can tell that the cache belongs to the other edition.
    listVersion = "8";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.folder);
        ProgramRegion::setLanguageFolder(step.folder);
        EXPECT_FALSE(collection->isCacheVersionCurrent()) << "another edition's cache";
        listAddresses.clear();
        productList = Value::array({ Value(kGold10) });
        collection->loadProductIds();
        ASSERT_EQ(listAddresses.size(), 1u);
        EXPECT_EQ(listAddresses[0].rfind(std::string("http://content.test/") + step.list + "?", 0), 0u)
            << listAddresses[0];
        ASSERT_FALSE(store->requests.empty());
        store->answerProducts({ product(kGold10, 6) });
        // The list's name is saved along with the version; the two together decide whether the
        // cache is current.
        EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey(ProductIDCollection::kListKey), step.list);
        EXPECT_TRUE(collection->isCacheVersionCurrent());
    }
    ProgramRegion::setLanguageFolder(before);
}

TEST_F(PurchaseTests, ABrokenCacheOrListChangesNothing)
{
    // A list that cannot be read still leads to a request, with an empty set of products. When
    // that fails too, no cache is written.
    collection->setListReader([](const std::string&) { return Result<Value>::failure("offline"); });
    collection->loadProductIds();
    ASSERT_EQ(store->requests.size(), 1u);
    EXPECT_TRUE(store->requests[0].empty());
    store->failProducts();
    EXPECT_FALSE(ProductIDCollection::readCache());

    // Nothing has been cached in this home, so the folder has to be made before a file can be
    // planted in it.
    std::filesystem::create_directories(ProductIDCollection::cacheFile().parent_path());
    std::FILE* file = std::fopen(ProductIDCollection::cacheFile().c_str(), "w");
    std::fputs("<plist><array><dict>", file);
    std::fclose(file);
    // A property list that breaks off reads as no cache at all, not as an empty one.
    EXPECT_FALSE(ProductIDCollection::readCache());
}

TEST_F(PurchaseTests, ReceiptsAreEncodedInGroupsWithOneLineFeed)
{
    // Zero bytes make the layout easy to see. The first line feed comes after as many characters
    // as the receipt has bytes, rounded up to a whole group of four: 5 bytes put it after 8
    // characters, at the end, and 7 bytes after 8 of 12. The row of four bytes has another at its
    // end, and an empty receipt gives empty text with no line feed.
    struct Case {
        std::vector<std::uint8_t> receipt;
        std::string encoded;
    } cases[] = {
        { {}, "" },
        { std::vector<std::uint8_t>(1), "AA==\n" },
        { std::vector<std::uint8_t>(2), "AAA=\n" },
        { std::vector<std::uint8_t>(3), "AAAA\n" },
        { std::vector<std::uint8_t>(4), "AAAA\nAA==\n" },
        { std::vector<std::uint8_t>(5), "AAAAAAA=\n" },
        { std::vector<std::uint8_t>(7), "AAAAAAAA\nAA==" },
        { std::vector<std::uint8_t>(12), "AAAAAAAAAAAA\nAAAA" },
        { bytesOf("Man"), "TWFu\n" },
        { bytesOf("hello"), "aGVsbG8=\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeReceiptBase64(c.receipt), c.encoded) << c.receipt.size();

    // 3000 bytes make 1000 groups of four characters, 4000 in all, and the line feed brings it to
    // 4001. It stands at offset 3000, the number of bytes, as in the rows above.
    const std::string large = encodeReceiptBase64(std::vector<std::uint8_t>(3000, 0xff));
    EXPECT_EQ(large.size(), 4001u);
    EXPECT_EQ(std::count(large.begin(), large.end(), '\n'), 1);
    EXPECT_EQ(large.find('\n'), 3000u);
}

TEST_F(PurchaseTests, EachTransactionStateIsHandledAsItsOwn)
{
    player()->setRealCash(7);
    cacheProducts({ product(kGold10, 6), product(kGold52, 30.5) });
    // Filling the cache posts notices of its own; dropping them lets the counts below start at
    // zero.
    posted.clear();
    const auto receipt = bytesOf("receipt-of-a-paid-purchase");

    // Purchasing and deferred: nothing happens.
    store->deliver({ FakePurchaseStore::transaction("tx-start", kGold52, TransactionState::Purchasing),
        FakePurchaseStore::transaction("tx-defer", kGold52, TransactionState::Deferred) });
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(store->finished.empty());
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), 0u);

    // Purchased (also after a deferral): reported, kept, credited, and finished once credited.
    store->deliver({ FakePurchaseStore::transaction("tx-defer", kGold52, TransactionState::Purchased, receipt) });
    ASSERT_EQ(m_partner->orders.size(), 1u);
    // The order carries the product's gold, 52, and its price of 30.5 as the whole figure 30. The
    // transaction's identifier fills the last two places.
    EXPECT_EQ(m_partner->orders[0],
        (std::vector<std::string> {
            "", "52", "30", "1", std::to_string(player()->level()), "1", "tx-defer", "tx-defer" }));
    auto credit = heldCall(AppStorePurchaseAction::kCommand);
    ASSERT_NE(credit, nullptr);
    // The encoded receipt is the only argument: neither product nor transaction goes along, so the
    // server has to work out the gold from the receipt.
    EXPECT_EQ(credit->arguments(), Value::array({ Value(encodeReceiptBase64(receipt)) }));
    EXPECT_TRUE(store->finished.empty()) << "not finished before its credit is heard";
    EXPECT_EQ(pendingOnDisk(), (std::vector<std::string> { "tx-defer" }));
    // One notice for the purchase and a second for its credit. The failed, the cancelled and the
    // restored transaction add one each, which makes the 5 checked at the end.
    EXPECT_EQ(count(HOGShopBuyItemDataAction::kHideMonetizationActivity), 1);
    // 7 + 52 = 59: the reply states the whole balance, which replaces the old one.
    answer(credit, { { "dataVO", Value::dictionary({ { "real_cash", 59 } }) } });
    EXPECT_EQ(store->finished, (std::vector<std::string> { "tx-defer" }));
    EXPECT_TRUE(pendingOnDisk().empty());
    EXPECT_EQ(count(HOGShopBuyItemDataAction::kHideMonetizationActivity), 2);

    // Failed and cancelled: the alert, finished, nothing sent.
    for (bool cancelled : { false, true }) {
        const std::string id = cancelled ? "tx-cancel" : "tx-fail";
        const auto alertsBefore = AlertView::visibleAlerts().size();
        store->deliver({ FakePurchaseStore::transaction(id, kGold10, TransactionState::Failed, {}, cancelled) });
        ASSERT_EQ(AlertView::visibleAlerts().size(), alertsBefore + 1) << id;
        auto alert = AlertView::visibleAlerts().back();
        EXPECT_EQ(alert->title(), BasePanel::panelText(4, "MonetizationViewController"));
        EXPECT_EQ(alert->message(), BasePanel::panelText(5, "MonetizationViewController"));
        EXPECT_EQ(alert->buttonTitleAtIndex(0), BasePanel::panelText(6, "MonetizationViewController"));
        alert->dismissWithClickedButtonIndex(0, false);
        EXPECT_EQ(store->finished.back(), id);
    }
    // Restored: finished, nothing credited.
    store->deliver({ FakePurchaseStore::transaction("tx-restore", kGold10, TransactionState::Restored, receipt) });
    EXPECT_EQ(store->finished.back(), "tx-restore");
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), 1u);
    EXPECT_EQ(m_partner->orders.size(), 1u);
    EXPECT_EQ(count(HOGShopBuyItemDataAction::kHideMonetizationActivity), 5);
    EXPECT_EQ(player()->realCash(), 59) << "gold comes only from the server";
}

TEST_F(PurchaseTests, APurchaseMissingFromTheCacheIsStillCredited)
{
    store->deliver({ FakePurchaseStore::transaction("tx-1", kGold52, TransactionState::Purchased, bytesOf("r1")) });
    // The report needs the product's price, which only the cache has, so it is left out. The
    // credit needs just the receipt and goes ahead.
    EXPECT_TRUE(m_partner->orders.empty());
    EXPECT_EQ(store->requests.size(), 1u) << "the missing cache asks for the list";
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), 1u);
}

TEST_F(PurchaseTests, TheServersCreditSetsTheGoldOnce)
{
    player()->setRealCash(7);
    int goldNotes = 0;
    // Registered after the gold is set to 7, so only the change made by the credit is counted.
    NotificationCenter::defaultCenter().addObserver(player()->getNotificationNameFromProperties("realCash#"), nullptr,
        this, [&](const Notification&) { ++goldNotes; });
    store->deliver({ FakePurchaseStore::transaction("tx-1", kGold52, TransactionState::Purchased, bytesOf("r1")) });
    answer(heldCall(AppStorePurchaseAction::kCommand), { { "dataVO", Value::dictionary({ { "real_cash", 59 } }) } });
    EXPECT_EQ(player()->realCash(), 59);
    EXPECT_EQ(goldNotes, 1);
    EXPECT_TRUE(game()->isPayer);
    EXPECT_TRUE(pendingOnDisk().empty());
    EXPECT_FALSE(observer->isCrediting());

    // A reply without an object changes nothing.
    newTraceLines();
    // Hands the observer an empty reply directly, with no credit under way, so the gold could
    // change only through the reply itself.
    observer->executionCompletedWithActionId(PaymentTransactionObserver::kCreditActionId, Value());
    EXPECT_EQ(player()->realCash(), 59);
    bool traced = false;
    for (const auto& line : newTraceLines())
        traced = traced || line.find("Server responds null") != std::string::npos;
    EXPECT_TRUE(traced);
}

TEST_F(PurchaseTests, AFailedCreditIsKeptAndSentAgain)
{
    store->deliver({ FakePurchaseStore::transaction("tx-1", kGold52, TransactionState::Purchased, bytesOf("r1")),
        FakePurchaseStore::transaction("tx-2", kGold10, TransactionState::Purchased, bytesOf("r2")) });
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), 1u) << "one at a time";
    // Both receipts are on disk although only one has been sent, so the one still waiting would
    // survive if the program ended now.
    EXPECT_EQ(pendingOnDisk(), (std::vector<std::string> { "tx-1", "tx-2" }));

    // The write's outcome is unknown: sent again 60 s later, oldest first.
    answerError(heldCall(AppStorePurchaseAction::kCommand), -2, "notify");
    EXPECT_EQ(pendingOnDisk(), (std::vector<std::string> { "tx-1", "tx-2" }));
    advance(59);
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), 1u);
    advance(1);
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), 2u);
    EXPECT_EQ(heldCall(AppStorePurchaseAction::kCommand)->arguments().at(0), Value(encodeReceiptBase64(bytesOf("r1"))));

    // Refused by the server: waits its first step; the next receipt goes on.
    answerError(heldCall(AppStorePurchaseAction::kCommand), 500, "notify");
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), 3u);
    EXPECT_EQ(heldCall(AppStorePurchaseAction::kCommand)->arguments().at(0), Value(encodeReceiptBase64(bytesOf("r2"))));
    answer(heldCall(AppStorePurchaseAction::kCommand), { { "dataVO", Value::dictionary({ { "real_cash", 17 } }) } });
    EXPECT_EQ(pendingOnDisk(), (std::vector<std::string> { "tx-1" }));
    EXPECT_EQ(store->finished, (std::vector<std::string> { "tx-2" })) << "only the credited one";
    NotificationCenter::defaultCenter().post(PaymentTransactionObserver::kSystemReady);
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), 3u) << "a refused receipt waits its step";

    // A new start on the same home keeps its schedule; it goes when its step has passed.
    startObserver();
    NotificationCenter::defaultCenter().post(PaymentTransactionObserver::kSystemReady);
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), 3u);
    // The first step is 60 s and the refusal came no later than now, so moving by the full step is
    // enough for the receipt to fall due.
    advance(PendingReceipts::kRefusalBackoff[0]);
    ASSERT_EQ(heldCount(AppStorePurchaseAction::kCommand), 4u);
    answer(heldCall(AppStorePurchaseAction::kCommand), { { "dataVO", Value::dictionary({ { "real_cash", 69 } }) } });
    EXPECT_TRUE(pendingOnDisk().empty());
    // 17 from the credit of r2 plus the 52 of this product.
    EXPECT_EQ(player()->realCash(), 69);
    EXPECT_EQ(store->finished, (std::vector<std::string> { "tx-2", "tx-1" }));
}

// At start the purchase service delivers an uncredited payment again before the player's data is
// in: the receipt is kept at once and credited only once the game is ready, so the data load's
// reply cannot land after the credit with the gold from before it.
TEST_F(PurchaseTests, APaymentDeliveredAtStartIsCreditedOnceTheGameIsReady)
{
    // In this mode receipts are stored as they come but held back until the system-ready notice;
    // the other tests start the observer without naming a mode.
    startObserver(PaymentTransactionObserver::Sending::AtSystemReady);
    store->deliver({ FakePurchaseStore::transaction("tx-1", kGold52, TransactionState::Purchased, bytesOf("r1")) });
    EXPECT_EQ(pendingOnDisk(), (std::vector<std::string> { "tx-1" })) << "kept before anything is sent";
    // Neither the notice of updated user data nor a full retry period may open the way; the extra
    // second makes sure the period has passed.
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    advance(PaymentTransactionObserver::kRetrySeconds + 1);
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), 0u) << "a credit went before the game was ready";

    NotificationCenter::defaultCenter().post(PaymentTransactionObserver::kSystemReady);
    ASSERT_EQ(heldCount(AppStorePurchaseAction::kCommand), 1u);
    answer(heldCall(AppStorePurchaseAction::kCommand), { { "dataVO", Value::dictionary({ { "real_cash", 72 } }) } });
    EXPECT_EQ(player()->realCash(), 72);
    EXPECT_TRUE(pendingOnDisk().empty());

    // Once ready, a new purchase goes at once.
    store->deliver({ FakePurchaseStore::transaction("tx-2", kGold10, TransactionState::Purchased, bytesOf("r2")) });
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), 2u);
}

TEST_F(PurchaseTests, ReceiptsNeverReachALog)
{
    // Unusual texts for the receipt and the transaction, so a match in a log line cannot be
    // chance.
    const std::string secret = "SECRET-RECEIPT-7f3a9c";
    const std::string encoded = encodeReceiptBase64(bytesOf(secret));
    ConsoleCapture console;
    // Takes the lines written before, so the loop below looks only at what the purchase and its
    // refusal wrote.
    newTraceLines();
    store->deliver(
        { FakePurchaseStore::transaction("TXSECRET-991", kGold52, TransactionState::Purchased, bytesOf(secret)) });
    // A refusal takes the receipt through the error path as well, where details of a failed call
    // would be written out.
    answerError(heldCall(AppStorePurchaseAction::kCommand), 500, "notify");
    // The part before the line feed, so a break in the encoding cannot hide a match. The searches
    // use its first 16 characters, the first 12 bytes of the receipt, so a shortened copy in a log
    // is found too.
    const std::string trimmed = encoded.substr(0, encoded.find('\n'));
    for (const auto& line : newTraceLines()) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(line.find(trimmed.substr(0, 16)), std::string::npos) << line;
        EXPECT_EQ(line.find("TXSECRET-991"), std::string::npos) << line;
    }
    for (const auto& line : console.lines()) {
        EXPECT_EQ(line.text.find(trimmed.substr(0, 16)), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("TXSECRET-991"), std::string::npos) << line.text;
    }
}

} // namespace
} // namespace tessaly::test
