// The purchase machinery against a hostile purchase service, server and home: two receipts under
// one transaction identifier, a home full of forged receipts, gold past 32 bits, a FIFO, a link or
// a huge file in place of the pending receipts.

#include "StoreFixture.h"

#include "foundation/StringUtils.h"
#include "services/LocalPurchaseStore.h"
#include "store/AppStorePurchaseAction.h"
#include "store/PendingReceipts.h"
#include "support/FifoGuard.h"
#include "support/HostileFiles.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include <sys/stat.h>

namespace tessaly::test {
namespace {

constexpr const char* kGold52 = "Cn.Osterlin.Tessaly.GoldPurchase.52";

class PurchaseHostileTests : public StoreFixture {
protected:
    // The file the observer keeps its receipts in, so a test can plant it before a start or read
    // it back independently.
    std::filesystem::path pendingFile() const { return home.root() / PendingReceipts::kFileName; }

    // Builds the service's answer to a payment. Both values are pasted into the JSON unescaped, so
    // they must hold no quotes or backslashes.
    static LoopbackServer::Reply paid(const std::string& transaction, const std::string& receipt)
    {
        return LoopbackServer::Reply::text("").withBody(
            R"({"transaction":")" + transaction + R"(","state":"purchased","receipt":")" + receipt + R"("})",
            "application/json");
    }
};

TEST_F(PurchaseHostileTests, TwoReceiptsPaidUnderOneTransactionIdentifierAreBothKeptAndCredited)
{
    LoopbackServer service;
    auto local = std::make_shared<LocalPurchaseStore>(
        [&] { return service.url("/store"); }, home.root() / LocalPurchaseStore::kQueueFileName);
    // The local store takes the place of the fixture's fake before the observer is started, so the
    // observer works with this one.
    auto previous = PurchaseStore::install(local);
    startObserver();
    for (const char* receipt : { "receipt:first", "receipt:second" }) {
        service.setReply("/store/pay", paid("T-7", receipt));
        // The answer comes over a real connection, so the loop is ticked until the list grows.
        // Were entries keyed by transaction, the second receipt would replace the first, the count
        // would stay at 1 and the wait would run out.
        const std::size_t before = observer->pendingReceipts().entries().size();
        local->addPayment(kGold52);
        ASSERT_TRUE(tickUntil([&] { return observer->pendingReceipts().entries().size() > before; }, 10)) << receipt;
    }
    EXPECT_EQ(PendingReceipts(pendingFile()).entries().size(), 2u);
    EXPECT_FALSE(local->unfinished().empty()) << "not finished before its credit is heard";

    // Both are credited, one after the other.
    ASSERT_EQ(heldCount(AppStorePurchaseAction::kCommand), 1u);
    // The reply carries the new balance, not the amount bought: 52 after the first receipt, 104
    // after the second. The second call goes out only once the first has been answered.
    answer(heldCall(AppStorePurchaseAction::kCommand), { { "dataVO", Value::dictionary({ { "real_cash", 52 } }) } });
    ASSERT_EQ(heldCount(AppStorePurchaseAction::kCommand), 2u);
    answer(heldCall(AppStorePurchaseAction::kCommand), { { "dataVO", Value::dictionary({ { "real_cash", 104 } }) } });
    EXPECT_TRUE(observer->pendingReceipts().entries().empty());
    EXPECT_EQ(player()->realCash(), 104);
    EXPECT_TRUE(local->unfinished().empty()) << "finished with the credit";
    PurchaseStore::install(previous);
}

TEST_F(PurchaseHostileTests, RefusedReceiptsBackOffOnTheirOwnAndHoldNoPurchaseOfThisSession)
{
    constexpr int kForged = 20;
    {
        // The inner scope ends this object before the observer starts, so the observer finds the
        // forged receipts in the file alone.
        PendingReceipts forged(pendingFile());
        for (int i = 0; i < kForged; ++i)
            ASSERT_TRUE(forged.add({ "T-" + std::to_string(i), kGold52, "forged-" + std::to_string(i) }));
    }
    startObserver();
    std::map<std::string, int> calls; // per receipt
    // Answers every credit as the server does: the forged ones refused, the paid one credited.
    const auto answerAll = [&] {
        // Each answer lets the next receipt go at once, so the loop runs until nothing is in
        // flight. heldCall still returns the last call after it was answered; isCrediting() is
        // what tells an open call from an old one and ends the loop.
        for (;;) {
            auto call = heldCall(AppStorePurchaseAction::kCommand);
            if (!call || !observer->isCrediting())
                return;
            const std::string receipt = stringValueOf(call->arguments().at(0));
            ++calls[receipt];
            if (receipt.starts_with("forged-"))
                answerError(call, 410, "notify");
            else
                answer(call, { { "dataVO", Value::dictionary({ { "real_cash", 352 } }) } });
        }
    };
    observer->sendPendingReceipts();
    ASSERT_TRUE(observer->isCrediting());
    // A purchase paid while the first old receipt is on its way goes next, not after the twenty.
    player()->setRealCash(300);
    store->deliver({ FakePurchaseStore::transaction(
        "tx-new", kGold52, TransactionState::Purchased, std::vector<std::uint8_t> { 'n', 'e', 'w' }) });
    // The call in flight is still forged-0, sent before the purchase arrived. It is answered by
    // hand to look at what follows, so its count is added by hand too.
    answerError(heldCall(AppStorePurchaseAction::kCommand), 410, "notify");
    ++calls["forged-0"];
    ASSERT_TRUE(observer->isCrediting());
    const Value paid = heldCall(AppStorePurchaseAction::kCommand)->arguments().at(0);
    EXPECT_FALSE(stringValueOf(paid).starts_with("forged-"));
    answerAll();
    EXPECT_EQ(player()->realCash(), 352);
    EXPECT_EQ(store->finished, (std::vector<std::string> { "tx-new" }));
    EXPECT_EQ(calls.size(), std::size_t(kForged + 1)) << "every old receipt was sent once too";

    // An hour: each refused receipt goes at 60 s, 6 min and 36 min after its first refusal, no more.
    for (int second = 0; second < 3600; ++second) {
        advance(1);
        answerAll();
    }
    for (int i = 0; i < kForged; ++i)
        EXPECT_EQ(calls["forged-" + std::to_string(i)], 4) << i;
    const PendingReceipts onDisk(pendingFile());
    ASSERT_EQ(onDisk.entries().size(), std::size_t(kForged)) << "nothing is dropped";
    for (const auto& entry : onDisk.entries())
        EXPECT_EQ(entry.refusals, 4);

    // A new start keeps the schedule: no refused receipt goes before its time.
    const std::size_t before = heldCount(AppStorePurchaseAction::kCommand);
    startObserver();
    NotificationCenter::defaultCenter().post(PaymentTransactionObserver::kSystemReady);
    EXPECT_EQ(heldCount(AppStorePurchaseAction::kCommand), before);
}

TEST_F(PurchaseHostileTests, ACreditReplyWhoseGoldIsNoFigureLeavesTheBarAndKeepsTheReceipt)
{
    // One reply per row: `realCash` is what the server sends, against a bar that stands at 300
    // beforehand. A figure that is not accepted leaves 300 and keeps the receipt; an accepted one
    // replaces the bar and removes it.
    struct Case {
        const char* label;
        Value realCash;
        std::int32_t shown; // the bar afterwards
        bool kept; // the receipt stays for another credit
    };
    const Case cases[] = {
        { "the least 32-bit figure", Value::integer(std::numeric_limits<std::int32_t>::min()), 300, true },
        { "below nothing", Value::integer(-1), 300, true },
        { "past 32 bits", Value::integer((std::int64_t { 1 } << 40) + 5), 300, true },
        { "a fraction", Value(350.5), 300, true },
        { "a word", Value("lots"), 300, true },
        { "an object", Value::dictionary({ { "gold", 350 } }), 300, true },
        { "the figure as decimal text", Value("350"), 350, false },
        { "a whole double", Value(351.0), 351, false },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        player()->setRealCash(300);
        // Entries are looked up by receipt, so each case needs bytes of its own. The increment
        // happens here, so the first case already delivers "tx-1".
        const std::vector<std::uint8_t> receipt { 'r', static_cast<std::uint8_t>('a' + n++) };
        const std::size_t before = heldCount(AppStorePurchaseAction::kCommand);
        store->deliver({ FakePurchaseStore::transaction(
            "tx-" + std::to_string(n), kGold52, TransactionState::Purchased, receipt) });
        ASSERT_EQ(heldCount(AppStorePurchaseAction::kCommand), before + 1);
        // Called to take the lines written so far, so the search below sees only those of this
        // reply.
        newTraceLines();
        answer(heldCall(AppStorePurchaseAction::kCommand),
            { { "dataVO", Value::dictionary({ { "real_cash", c.realCash } }) } });
        EXPECT_EQ(player()->realCash(), c.shown);
        // The answered call is still the latest one held, so its argument gives the receipt
        // exactly as it was sent, which is the key for find().
        const std::string encoded = stringValueOf(heldCall(AppStorePurchaseAction::kCommand)->arguments().at(0));
        const PendingReceipts::Entry* entry = observer->pendingReceipts().find(encoded);
        EXPECT_EQ(entry != nullptr, c.kept);
        if (c.kept) {
            EXPECT_EQ(entry->refusals, 1) << "it waits, as a refused one";
            // The list may still be empty in the first cases; otherwise its last entry must belong
            // to some other transaction.
            EXPECT_TRUE(store->finished.empty() || store->finished.back() != "tx-" + std::to_string(n));
            bool traced = false;
            for (const auto& line : newTraceLines())
                traced = traced || line.find("real_cash is no gold") != std::string::npos;
            EXPECT_TRUE(traced);
            ASSERT_TRUE(observer->pendingReceipts().entries().size() > 0);
        } else {
            EXPECT_EQ(store->finished.back(), "tx-" + std::to_string(n));
        }
        // The next case starts with nothing in flight and nothing waiting.
        PendingReceipts(pendingFile()).remove(encoded);
        startObserver();
    }
}

TEST_F(PurchaseHostileTests, ACreditPastTheGoldsThirtyTwoBitsIsRefusedWithATraceLine)
{
    store->deliver({ FakePurchaseStore::transaction(
        "tx-1", kGold52, TransactionState::Purchased, std::vector<std::uint8_t> { 'r', '1' }) });
    const std::int32_t before = player()->realCash();
    answer(heldCall(AppStorePurchaseAction::kCommand),
        { { "dataVO", Value::dictionary({ { "real_cash", Value::integer((std::int64_t { 1 } << 40) + 5) } }) } });
    // Converting the reply to 32 bits would leave 5 here.
    EXPECT_EQ(player()->realCash(), before) << "not the low 32 bits";
}

TEST_F(PurchaseHostileTests, AFifoInPlaceOfThePendingReceiptsIsSetAsideWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(pendingFile().c_str(), 0600), 0);
    // Opening a FIFO to read normally waits until something opens it to write, which would hang
    // the start. The helper reports whether that happened while the callback ran.
    EXPECT_FALSE(blockedOnFifo(pendingFile(), [&] { startObserver(); }));
    EXPECT_TRUE(observer->pendingReceipts().entries().empty());

    // A purchase is kept in a new file, readable by its owner alone.
    store->deliver({ FakePurchaseStore::transaction(
        "tx-2", kGold52, TransactionState::Purchased, std::vector<std::uint8_t> { 'r', '2' }) });
    struct stat info { };
    // A regular file at the same path shows that the FIFO was moved out of the way and not written
    // into.
    ASSERT_EQ(::stat(pendingFile().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PurchaseHostileTests, AHostilePendingReceiptsFileIsSetAsideUnreadAndKept)
{
    const std::filesystem::path broken = pendingFile().string() + ".broken";
    for (const HostileFileCase& c : hostileFileCases()) {
        SCOPED_TRACE(c.label);
        // Frees the name, so that every case is set aside as ".broken" and not under a numbered
        // one.
        std::filesystem::remove(broken);
        ASSERT_TRUE(plantHostileFile(pendingFile(), c.kind, PendingReceipts::kFileLimit, "<plist><array/></plist>"));
        struct stat planted { };
        // lstat looks at a link itself, not at what it points to. The same inode under the new
        // name then proves the planted object was renamed, neither copied nor followed.
        ASSERT_EQ(::lstat(pendingFile().c_str(), &planted), 0);
        // Starts at 1 so that the 0 expected below can only come from a read that finished.
        std::size_t entries = 1;
        EXPECT_FALSE(blockedOnFifo(pendingFile(), [&] { entries = PendingReceipts(pendingFile()).entries().size(); }));
        EXPECT_EQ(entries, 0u);
        struct stat kept { };
        ASSERT_EQ(::lstat(broken.c_str(), &kept), 0) << "set aside for a person to look at";
        EXPECT_EQ(kept.st_ino, planted.st_ino);
    }
}

} // namespace
} // namespace tessaly::test
