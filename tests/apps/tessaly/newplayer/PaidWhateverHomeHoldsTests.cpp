// A paid purchase is credited once, in the session it was paid in or the next, whatever else the
// home holds: twenty old receipts the server refuses, or a receipts file cut in half. Real
// processes; after each run the game's shown gold, its pending receipts and the server's record
// agree.
#include "NewPlayerRun.h"

#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "foundation/Value.h"
#include "store/PendingReceipts.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tessaly::test::newplayer::paidwhatever {
namespace {

namespace fs = std::filesystem;

constexpr long long kProductGold = 52;
constexpr int kPurchases = 3;
constexpr int kRefusedOld = 20;
constexpr const char* kCredit = "credit.appStorePurchase";

std::vector<PendingReceipts::Entry> pendingEntries(const fs::path& home)
{
    const fs::path file = pendingReceiptsFile(home);
    return file.empty() ? std::vector<PendingReceipts::Entry>() : PendingReceipts(file).entries();
}

class PaidWhateverHomeHolds : public PaidRunFixture {
protected:
    std::size_t creditsSent()
    {
        auto credits = m_server->requestsFor(kCredit);
        return credits ? credits->size() : 0;
    }

    // The run's last state of the store and its ledger, which must have agreed.
    void expectShownAndAgreed(const ProcessRun& run, long long gold, std::size_t pending)
    {
        const std::vector<Json> states = jsonLines(run.out);
        ASSERT_FALSE(states.empty()) << run.out;
        Json store, ledger;
        for (const Json& state : states) {
            if (state.contains("store"))
                store = state["store"];
            if (state.contains("ledger"))
                ledger = state["ledger"];
        }
        EXPECT_EQ(store["gold"], gold) << run.out;
        EXPECT_EQ(store["pendingCount"], pending) << run.out;
        ASSERT_TRUE(ledger.is_object()) << run.out;
        EXPECT_EQ(ledger["agreed"], true) << ledger.dump();
        EXPECT_EQ(ledger["client"]["gold"], gold) << ledger.dump();
        EXPECT_EQ(ledger["server"]["gold"], gold) << ledger.dump();
    }
};

// Fault 1: twenty old receipts the server refuses, in an earlier build's file. Each is sent and
// refused once at the start and waits its own step; three purchases of this session are credited
// in it, the gold shown is the server's, and the twenty stay, nothing dropped.
TEST_F(PaidWhateverHomeHolds, PurchasesBesideTwentyRefusedReceiptsAreCreditedInTheirSession)
{
    ASSERT_TRUE(m_server->controlJson("/_control/player", { { "name", "cans" } }));
    const long long goldBefore = serverGold();
    ASSERT_EQ(goldBefore, 20);
    Value old = Value::array();
    for (int i = 0; i < kRefusedOld; ++i)
        old.append(Value::dictionary({ { "transaction", Value("old-" + std::to_string(i)) },
            { "product", Value("Cn.Osterlin.Tessaly.GoldPurchase.52") },
            { "receipt", Value("b2xkLXJlY2VpcHQt" + std::to_string(i)) } }));
    fs::create_directories(home());
    const auto bytes = PropertyList::toBinary(old);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(writeFileAtomically(home() / PendingReceipts::kFileName, *bytes).ok());
    ASSERT_TRUE(m_server->clearLog());

    const ProcessRun run = launch("beside-refused", "purchase_beside_refused.script");
    ASSERT_EQ(run.status, 0) << run.ending() << "\n" << run.err;
    expectShownAndAgreed(run, goldBefore + kPurchases * kProductGold, kRefusedOld);
    EXPECT_EQ(serverGold(), goldBefore + kPurchases * kProductGold);
    EXPECT_EQ(creditsSent(), std::size_t(kRefusedOld + kPurchases)) << "each old receipt once, each new one once";
    const std::map<std::string, bool> issued = serverReceipts();
    ASSERT_EQ(issued.size(), std::size_t(kPurchases));
    for (const auto& [transaction, credited] : issued)
        EXPECT_TRUE(credited) << transaction;
    const std::vector<PendingReceipts::Entry> pending = pendingEntries(home());
    ASSERT_EQ(pending.size(), std::size_t(kRefusedOld));
    for (const PendingReceipts::Entry& entry : pending) {
        EXPECT_EQ(entry.transactionIdentifier.rfind("old-", 0), 0u) << entry.transactionIdentifier;
        EXPECT_EQ(entry.refusals, 1) << "refused once, waiting its step";
    }
}

// Fault 2: three purchases whose credits fail wait in the home, their payments unfinished at the
// store. With the receipts file cut in half, the next launch reads what it can, keeps the file as
// it was aside, takes the lost receipts again from the store, and credits each payment once.
TEST_F(PaidWhateverHomeHolds, PurchasesInACutReceiptsFileAreEachCreditedOnceInTheNextSession)
{
    ASSERT_TRUE(m_server->controlJson("/_control/player", { { "name", "cans" } }));
    const long long goldBefore = serverGold();
    ASSERT_TRUE(m_server->addFault({ { "kind", "errorVO" }, { "command", kCredit } }).ok());
    const ProcessRun failing = launch("failing", "purchase_credit_failing.script");
    ASSERT_EQ(failing.status, 0) << failing.ending() << "\n" << failing.err;
    ASSERT_TRUE(m_server->clearFaults().ok());
    EXPECT_EQ(serverGold(), goldBefore);
    ASSERT_EQ(serverReceipts().size(), std::size_t(kPurchases));
    const fs::path file = pendingReceiptsFile(home());
    ASSERT_EQ(pendingEntries(home()).size(), std::size_t(kPurchases));

    const std::string whole = readText(file);
    const std::string cut = whole.substr(0, whole.size() / 2);
    ASSERT_TRUE(writeFileAtomically(file, cut).ok());
    ASSERT_TRUE(m_server->clearLog());

    const ProcessRun relaunch = launch("after-cut", "purchase_after_cut.script");
    ASSERT_EQ(relaunch.status, 0) << relaunch.ending() << "\n" << relaunch.err;
    expectShownAndAgreed(relaunch, goldBefore + kPurchases * kProductGold, 0);
    EXPECT_EQ(serverGold(), goldBefore + kPurchases * kProductGold) << "each credited once";
    EXPECT_EQ(creditsSent(), std::size_t(kPurchases)) << "each receipt sent once";
    for (const auto& [transaction, credited] : serverReceipts())
        EXPECT_TRUE(credited) << transaction;
    EXPECT_TRUE(pendingEntries(home()).empty());
    EXPECT_EQ(readText(file.string() + ".broken"), cut) << "the cut file is kept aside as it was";
    EXPECT_NE(relaunch.err.find("the pending receipts cannot all be read"), std::string::npos) << relaunch.err;
}

} // namespace
} // namespace tessaly::test::newplayer::paidwhatever
