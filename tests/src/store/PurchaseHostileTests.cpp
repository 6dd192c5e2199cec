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

#include <sys/stat.h>

namespace tessaly::test {
namespace {

constexpr const char* kGold52 = "Cn.Osterlin.Tessaly.GoldPurchase.52";

class PurchaseHostileTests : public StoreFixture {
protected:
    std::filesystem::path pendingFile() const { return home.root() / PendingReceipts::kFileName; }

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
    auto previous = PurchaseStore::install(local);
    startObserver();
    for (const char* receipt : { "receipt:first", "receipt:second" }) {
        service.setReply("/store/pay", paid("T-7", receipt));
        const std::size_t before = observer->pendingReceipts().entries().size();
        local->addPayment(kGold52);
        ASSERT_TRUE(tickUntil([&] { return observer->pendingReceipts().entries().size() > before; }, 10)) << receipt;
    }
    EXPECT_EQ(PendingReceipts(pendingFile()).entries().size(), 2u);
    EXPECT_TRUE(local->unfinished().empty()) << "each finished once its receipt was kept";

    // Both are credited, one after the other.
    ASSERT_EQ(heldCount(AppStorePurchaseAction::kCommand), 1u);
    answer(heldCall(AppStorePurchaseAction::kCommand), { { "dataVO", Value::dictionary({ { "real_cash", 52 } }) } });
    ASSERT_EQ(heldCount(AppStorePurchaseAction::kCommand), 2u);
    answer(heldCall(AppStorePurchaseAction::kCommand), { { "dataVO", Value::dictionary({ { "real_cash", 104 } }) } });
    EXPECT_TRUE(observer->pendingReceipts().entries().empty());
    EXPECT_EQ(player()->realCash(), 104);
    PurchaseStore::install(previous);
}

TEST_F(PurchaseHostileTests, AHomeFullOfForgedReceiptsCostsABoundedNumberOfCallsPerStart)
{
    constexpr int kForged = 40;
    {
        PendingReceipts forged(pendingFile());
        for (int i = 0; i < kForged; ++i)
            ASSERT_TRUE(forged.add({ "T-" + std::to_string(i), kGold52, "forged-" + std::to_string(i), false }));
    }
    const auto creditsOfOneStart = [&](std::vector<std::string>& sent) {
        startObserver();
        const std::size_t before = heldCount(AppStorePurchaseAction::kCommand);
        observer->sendPendingReceipts();
        while (heldCount(AppStorePurchaseAction::kCommand) > before + sent.size()) {
            auto call = heldCall(AppStorePurchaseAction::kCommand);
            sent.push_back(stringValueOf(call->arguments().at(0)));
            answerError(call, 410, "notify");
        }
    };
    std::vector<std::string> first;
    creditsOfOneStart(first);
    EXPECT_EQ(first.size(), std::size_t(PaymentTransactionObserver::kMaxRefusalsPerStart));
    // The next start begins with the receipts this one did not reach.
    std::vector<std::string> second;
    creditsOfOneStart(second);
    ASSERT_EQ(second.size(), std::size_t(PaymentTransactionObserver::kMaxRefusalsPerStart));
    for (const std::string& receipt : second)
        EXPECT_EQ(std::find(first.begin(), first.end(), receipt), first.end());
    EXPECT_EQ(PendingReceipts(pendingFile()).entries().size(), std::size_t(kForged)) << "nothing is dropped";
}

TEST_F(PurchaseHostileTests, ACreditPastTheGoldsThirtyTwoBitsIsRefusedWithATraceLine)
{
    store->deliver({ FakePurchaseStore::transaction(
        "tx-1", kGold52, TransactionState::Purchased, std::vector<std::uint8_t> { 'r', '1' }) });
    const std::int32_t before = player()->realCash();
    answer(heldCall(AppStorePurchaseAction::kCommand),
        { { "dataVO", Value::dictionary({ { "real_cash", Value::integer((std::int64_t { 1 } << 40) + 5) } }) } });
    EXPECT_EQ(player()->realCash(), before) << "not the low 32 bits";
}

TEST_F(PurchaseHostileTests, AFifoInPlaceOfThePendingReceiptsIsSetAsideWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(pendingFile().c_str(), 0600), 0);
    EXPECT_FALSE(blockedOnFifo(pendingFile(), [&] { startObserver(); }));
    EXPECT_TRUE(observer->pendingReceipts().entries().empty());

    // A purchase is kept in a new file, readable by its owner alone.
    store->deliver({ FakePurchaseStore::transaction(
        "tx-2", kGold52, TransactionState::Purchased, std::vector<std::uint8_t> { 'r', '2' }) });
    struct stat info { };
    ASSERT_EQ(::stat(pendingFile().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PurchaseHostileTests, AHostilePendingReceiptsFileIsSetAsideUnreadAndKept)
{
    const std::filesystem::path broken = pendingFile().string() + ".broken";
    for (const HostileFileCase& c : hostileFileCases()) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(broken);
        ASSERT_TRUE(plantHostileFile(pendingFile(), c.kind, PendingReceipts::kFileLimit, "<plist><array/></plist>"));
        struct stat planted { };
        ASSERT_EQ(::lstat(pendingFile().c_str(), &planted), 0);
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
