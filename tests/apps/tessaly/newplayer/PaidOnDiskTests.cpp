// What a player paid for, in real processes, when the server's disk fills and when a second game
// opens on the same home: what the game shows as paid is on the server's record after its
// restart, what the server refused waits in the game and is credited once when it can be, and a
// second game on an open home says so and touches nothing.
#include "NewPlayerRun.h"

#include "foundation/FileUtils.h"
#include "store/PendingReceipts.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test::newplayer::paid {
namespace {

namespace fs = std::filesystem;

constexpr long long kProductGold = 52;
constexpr const char* kCredit = "credit.appStorePurchase";

// The game's pending calls: the transactions of the receipts it keeps to send again.
std::vector<std::string> pendingTransactions(const fs::path& home)
{
    std::vector<std::string> pending;
    const fs::path file = pendingReceiptsFile(home);
    if (file.empty())
        return pending;
    const PendingReceipts receipts(file);
    for (const PendingReceipts::Entry& entry : receipts.entries())
        pending.push_back(entry.transactionIdentifier);
    return pending;
}

class PaidOnDisk : public PaidRunFixture {
protected:
    // The server's state and the game's pending calls agree: every transaction the game still
    // holds is issued and not credited, every other issued one is credited, and the gold the game
    // showed last is the server's.
    void expectAgreement(long long shownGold, const std::string& stage)
    {
        SCOPED_TRACE(stage);
        EXPECT_EQ(serverGold(), shownGold) << "the gold the game shows is not the server's record";
        const std::vector<std::string> pending = pendingTransactions(home());
        std::map<std::string, bool> expected;
        for (const auto& [transaction, credited] : serverReceipts())
            expected[transaction] = std::find(pending.begin(), pending.end(), transaction) == pending.end();
        EXPECT_EQ(serverReceipts(), expected);
        for (const std::string& transaction : pending)
            EXPECT_TRUE(serverReceipts().count(transaction)) << "a pending receipt the server never issued";
    }
};

// Faults 2 and 7 through the game: three purchases credited, the fourth's credit refused once the
// disk is full, a fifth not paid at all. After the server's restart the game's shown gold is on
// record and the refused receipt is the one pending in the game; with room again the next launch
// credits it once, and nothing of the interrupted writes is left beside the state.
TEST_F(PaidOnDisk, APurchaseTheServerCannotWriteStaysPendingAndIsCreditedOnceWithRoom)
{
    ASSERT_TRUE(m_server->controlJson("/_control/player", { { "name", "cans" } }));
    const long long goldBefore = serverGold();
    ASSERT_EQ(goldBefore, 20);

    // Once the script has seen the fourth credit held (its second state line), the disk is full;
    // then the credit goes on. Releasing before the script saw the hold would leave it waiting for
    // a hold that is gone.
    bool filled = false;
    const fs::path burstOut = m_scratch.path() / "burst" / "out.txt";
    ProcessOptions fillAtHold;
    fillAtHold.signalWhen = [&] {
        if (filled || jsonLines(readText(burstOut)).size() < 2)
            return false;
        auto held = m_server->heldCount();
        if (!held || *held < 1)
            return false;
        filled = m_server->limitFileSize(16).ok();
        m_server->release(1);
        return false;
    };
    const ProcessRun burst = launch("burst", "purchase_disk_full.script", fillAtHold);
    ASSERT_TRUE(filled) << "the disk was never filled\n" << burst.err;
    ASSERT_EQ(burst.status, 0) << burst.ending() << "\n" << burst.err;
    const std::vector<Json> states = jsonLines(burst.out);
    ASSERT_EQ(states.size(), 4u) << burst.out;
    EXPECT_EQ(states[0]["store"]["gold"], goldBefore + 3 * kProductGold);
    EXPECT_EQ(states[0]["store"]["pendingCount"], 0);
    // The fourth credit held: nothing shown for it yet.
    EXPECT_EQ(states[1]["store"]["gold"], goldBefore + 3 * kProductGold);
    // The refused credit: no gold shown, the receipt pending.
    EXPECT_EQ(states[2]["store"]["gold"], goldBefore + 3 * kProductGold);
    EXPECT_EQ(states[2]["store"]["pendingCount"], 1);
    // The payment the server could not write: nothing paid, nothing pending besides.
    EXPECT_EQ(states[3]["store"]["gold"], goldBefore + 3 * kProductGold);
    EXPECT_EQ(states[3]["store"]["pendingCount"], 1);
    const std::vector<std::string> pending = pendingTransactions(home());
    ASSERT_EQ(pending.size(), 1u);

    // The server killed on its full disk and started again: what it answered is what it has.
    m_server->kill();
    ASSERT_TRUE(m_server->restart().ok()) << m_server->serverOutput();
    expectAgreement(goldBefore + 3 * kProductGold, "after the restart on the full disk");
    EXPECT_EQ(serverReceipts().size(), 4u) << "the fifth payment was answered refused, so it is not on record";
    std::vector<std::string> leftovers;
    for (const auto& entry : fs::directory_iterator(m_scratch.path()))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            leftovers.push_back(entry.path().filename().string());
    EXPECT_EQ(leftovers, std::vector<std::string>());

    // With room, the next launch sends the pending receipt once and shows its gold.
    ASSERT_TRUE(m_server->clearLog());
    const ProcessRun relaunch = launch("relaunch", "purchase_relaunch.script");
    ASSERT_EQ(relaunch.status, 0) << relaunch.ending() << "\n" << relaunch.err;
    auto credits = m_server->requestsFor(kCredit);
    ASSERT_TRUE(credits) << credits.error();
    EXPECT_EQ(credits->size(), 1u) << "the pending receipt reaches the server once";
    const std::vector<Json> relaunchStates = jsonLines(relaunch.out);
    ASSERT_FALSE(relaunchStates.empty()) << relaunch.out;
    const Json& shown = relaunchStates.back();
    EXPECT_EQ(shown["store"]["gold"], goldBefore + 4 * kProductGold) << relaunch.out;
    EXPECT_EQ(shown["store"]["pendingCount"], 0);
    m_server->kill();
    ASSERT_TRUE(m_server->restart().ok()) << m_server->serverOutput();
    expectAgreement(goldBefore + 4 * kProductGold, "after the relaunch with room and a restart");
    EXPECT_TRUE(pendingTransactions(home()).empty());
}

// Fault 8 (and fault 7 in the home): a second game on a home that is open says so in its
// edition's words and ends at once without a call or a file; once the first is killed outright,
// its lock left behind, the next launch plays on the home and sends the first one's pending
// credit once; the home holds no interrupted write.
TEST_F(PaidOnDisk, ASecondGameOnAnOpenHomeSaysSoAndAKilledOnesLockBlocksNothing)
{
    ASSERT_TRUE(m_server->controlJson("/_control/player", { { "name", "cans" } }));
    const long long goldBefore = serverGold();

    std::optional<ProcessRun> simplified;
    std::optional<ProcessRun> traditional;
    std::string pendingWhileOpen;
    std::size_t requestsBefore = 0;
    std::size_t requestsAfter = 0;
    ProcessOptions secondWhileHeld;
    secondWhileHeld.signal = SIGKILL;
    secondWhileHeld.signalWhen = [&] {
        auto held = m_server->heldCount();
        if (!held || *held < 1)
            return false;
        pendingWhileOpen = readText(pendingReceiptsFile(home()));
        auto log = m_server->requestLog();
        requestsBefore = log ? log->size() : 0;
        simplified = launch("second", "purchase_relaunch.script");
        traditional = launch("second-tw", "purchase_relaunch.script", {}, "zh_tw");
        log = m_server->requestLog();
        requestsAfter = log ? log->size() : 0;
        return true;
    };
    const ProcessRun first = launch("first", "home_open.script", secondWhileHeld);
    ASSERT_TRUE(simplified && traditional) << "the first game never held its credit\n" << first.err;
    EXPECT_EQ(first.signal, SIGKILL) << first.ending() << "\n" << first.err;

    EXPECT_EQ(simplified->status, 7) << simplified->ending() << "\n" << simplified->err;
    EXPECT_NE(simplified->err.find("游戏已经打开了"), std::string::npos) << simplified->err;
    EXPECT_EQ(traditional->status, 7) << traditional->ending() << "\n" << traditional->err;
    EXPECT_NE(traditional->err.find("遊戲已經開啟了"), std::string::npos) << traditional->err;
    EXPECT_EQ(requestsAfter, requestsBefore) << "a second game made calls on an open home";
    EXPECT_EQ(readText(pendingReceiptsFile(home())), pendingWhileOpen) << "a second game changed the home";

    // The killed game's credit never came back; it waits in the home. A leftover of a killed
    // write sits beside it.
    const std::vector<std::string> pending = pendingTransactions(home());
    ASSERT_EQ(pending.size(), 1u);
    ASSERT_TRUE(fs::exists(home() / "game.lock")) << "the killed game's lock file stays behind";
    const fs::path leftover = pendingReceiptsFile(home()).parent_path() / "payment_queue.plist.tmp-Ab12Cd";
    ASSERT_TRUE(writeFileAtomically(leftover, "cut short").ok());

    // The server goes with the held credit, which it never carried out.
    m_server->kill();
    ASSERT_TRUE(m_server->restart().ok()) << m_server->serverOutput();
    ASSERT_TRUE(m_server->clearLog());
    const ProcessRun next = launch("next", "purchase_relaunch.script");
    ASSERT_EQ(next.status, 0) << next.ending() << "\n" << next.err;
    EXPECT_FALSE(fs::exists(leftover)) << "the interrupted write was left in the home";
    const std::vector<Json> nextStates = jsonLines(next.out);
    ASSERT_FALSE(nextStates.empty()) << next.out;
    const Json& shown = nextStates.back();
    EXPECT_EQ(shown["store"]["gold"], goldBefore + kProductGold) << next.out;
    EXPECT_EQ(shown["store"]["pendingCount"], 0);
    EXPECT_TRUE(pendingTransactions(home()).empty());
    m_server->kill();
    ASSERT_TRUE(m_server->restart().ok()) << m_server->serverOutput();
    EXPECT_EQ(serverGold(), goldBefore + kProductGold) << "credited once";
    EXPECT_EQ(serverReceipts().size(), 1u);
    EXPECT_EQ(serverReceipts().begin()->second, true);
}

} // namespace
} // namespace tessaly::test::newplayer::paid
