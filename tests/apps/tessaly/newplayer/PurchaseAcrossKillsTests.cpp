// A paid receipt across a killed server and a killed client, in real processes: the local server
// keeps its state in a file, the game runs its scripts headless on one application home. The
// credit is held at the server, both processes are killed, and the relaunched pair settle it once.
#include "NewPlayerRun.h"

#include "foundation/FileUtils.h"
#include "store/PendingReceipts.h"
#include "store/ReceiptEncoding.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test::newplayer {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProduct = "Cn.Osterlin.Tessaly.GoldPurchase.52";
constexpr long long kProductGold = 52;
constexpr const char* kCredit = "credit.appStorePurchase";

// Every file under `folder` that holds `secret`, besides the two stores that must keep it.
std::vector<std::string> filesHolding(const fs::path& folder, const std::string& secret)
{
    std::vector<std::string> holding;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        const std::string name = it->path().filename().string();
        if (name == PendingReceipts::kFileName || name == "payment_queue.plist")
            continue;
        if (readText(it->path()).find(secret) != std::string::npos)
            holding.push_back(fs::relative(it->path(), folder).string());
    }
    return holding;
}

class PurchaseAcrossKills : public PaidRunFixture {
protected:
    // The server's store: every receipt it issued and whether it was credited.
    Json storeState()
    {
        auto reply = m_server->controlGet("/_control/store");
        return reply ? Json::parse(*reply, nullptr, false) : Json();
    }
};

TEST_F(PurchaseAcrossKills, APaidReceiptIsCreditedOnceAfterTheServerAndTheGameWereKilled)
{
    // A player with cans whose gold the purchase adds to.
    ASSERT_TRUE(m_server->controlJson("/_control/player", { { "name", "cans" } }));
    const long long goldBefore = serverGold();
    ASSERT_GE(goldBefore, 0);

    // Once the server holds the credit, the server and then the game are killed outright.
    ProcessOptions killAtHold;
    killAtHold.signal = SIGKILL;
    killAtHold.signalWhen = [this] {
        auto held = m_server->heldCount();
        if (!held || *held < 1)
            return false;
        m_server->kill();
        return true;
    };
    const ProcessRun held = launch("held", "purchase_held.script", killAtHold);
    ASSERT_GE(held.secondsAfterSignal, 0) << "the credit was never held\n" << held.out << held.err;
    EXPECT_EQ(held.status, -1) << "the game ended before it was killed\n" << held.err;
    ASSERT_FALSE(m_server->isRunning());

    // The receipt waits in the home; the killed server credited nothing.
    const fs::path pendingFile = pendingReceiptsFile(home());
    ASSERT_FALSE(pendingFile.empty()) << "no " << PendingReceipts::kFileName << " under the home";
    const PendingReceipts pendingAfterKill(pendingFile);
    ASSERT_EQ(pendingAfterKill.entries().size(), 1u);
    const PendingReceipts::Entry paid = pendingAfterKill.entries().front();
    EXPECT_EQ(paid.productIdentifier, kProduct);
    ASSERT_FALSE(paid.receipt.empty());
    ASSERT_FALSE(paid.transactionIdentifier.empty());

    ASSERT_TRUE(m_server->restart().ok()) << m_server->serverOutput();
    EXPECT_EQ(serverGold(), goldBefore) << "the held credit was carried out by the killed server";
    // The restarted server knows the one receipt it issued, not yet credited: the pending one.
    const Json issued = storeState().value("receipts", Json::array());
    ASSERT_EQ(issued.size(), 1u) << issued.dump();
    EXPECT_EQ(issued[0]["credited"], false);
    EXPECT_EQ(issued[0]["transaction"], paid.transactionIdentifier);
    const std::string issuedReceipt = issued[0].value("receipt", std::string());
    const std::vector<std::uint8_t> receiptBytes(issuedReceipt.begin(), issuedReceipt.end());
    EXPECT_EQ(encodeReceiptBase64(receiptBytes), paid.receipt) << "the pending receipt is not the one issued";

    // The relaunch sends the receipt at "system_ready", once, and the gold arrives.
    const ProcessRun relaunch = launch("relaunch", "purchase_relaunch.script");
    ASSERT_EQ(relaunch.status, 0) << relaunch.err;
    auto credits = m_server->requestsFor(kCredit);
    ASSERT_TRUE(credits) << credits.error();
    ASSERT_EQ(credits->size(), 1u) << "the receipt reaches the new server exactly once";
    // The log keeps a receipt's length only: the pending one's.
    EXPECT_EQ((*credits)[0]["arguments"],
        Json::array({ "receipt of " + std::to_string(paid.receipt.size()) + " characters" }));
    // It goes once the player's data is in: a credit beside the data load could be answered
    // before it and then covered by the load's older gold.
    auto loads = m_server->requestsFor("bootstrap.load");
    ASSERT_TRUE(loads) << loads.error();
    ASSERT_EQ(loads->size(), 1u);
    EXPECT_GT((*credits)[0]["seq"], (*loads)[0]["seq"]) << "the credit went before the player's data load";
    const Json settled = storeState().value("receipts", Json::array());
    ASSERT_EQ(settled.size(), 1u) << settled.dump();
    EXPECT_EQ(settled[0]["credited"], true) << "the server did not credit the pending receipt";

    const std::vector<Json> states = jsonLines(relaunch.out);
    ASSERT_EQ(states.size(), 1u) << relaunch.out;
    const Json& store = states.back()["store"];
    EXPECT_EQ(store["gold"], goldBefore + kProductGold);
    EXPECT_EQ(store["pendingReceipts"], Json::array());
    EXPECT_EQ(serverGold(), goldBefore + kProductGold) << "\"user.getVO\" answers the credited gold";
    EXPECT_TRUE(PendingReceipts(pendingFile).entries().empty()) << readText(pendingFile);
    EXPECT_TRUE(noUnknownCommands(*m_server));

    // A third launch has nothing to send.
    ASSERT_TRUE(m_server->clearLog());
    const ProcessRun third = launch("third", "purchase_third.script");
    ASSERT_EQ(third.status, 0) << third.err;
    credits = m_server->requestsFor(kCredit);
    ASSERT_TRUE(credits) << credits.error();
    EXPECT_TRUE(credits->empty()) << "a credited receipt went out again";
    const std::vector<Json> thirdStates = jsonLines(third.out);
    ASSERT_EQ(thirdStates.size(), 1u) << third.out;
    EXPECT_EQ(thirdStates.back()["store"]["gold"], goldBefore + kProductGold);
    EXPECT_EQ(serverGold(), goldBefore + kProductGold);

    // Neither the receipt nor its transaction is written anywhere but the two stores that keep
    // them: no trace, log or terminal output of the three runs.
    std::string unwrapped = paid.receipt;
    std::erase(unwrapped, '\n');
    for (const std::string& secret : { paid.receipt, unwrapped, issuedReceipt, paid.transactionIdentifier }) {
        EXPECT_EQ(filesHolding(home(), secret), std::vector<std::string>()) << "the home holds a secret";
        for (const char* run : { "held", "relaunch", "third" })
            EXPECT_EQ(filesHolding(m_scratch.path() / run, secret), std::vector<std::string>()) << run;
    }
}

// The server's own restart: killed outright it answers nothing more, and started again on its
// state file it answers on the same port with the state it had written.
TEST(DevServerRestart, AKilledServerStartsAgainOnItsStateFileAndPort)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    DevServerOptions options;
    options.stateFile = scratch.path() / "state.json";
    DevServerProcess server(options);
    ASSERT_TRUE(server.start().ok()) << server.serverOutput();
    ASSERT_TRUE(server.controlJson("/_control/player", { { "name", "cans" } }));
    auto before = server.playerState();
    ASSERT_TRUE(before);
    const int port = server.port();

    server.kill();
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(server.exitStatus(), -1);
    EXPECT_FALSE(server.heldCount()) << "a killed server still answers";
    server.kill(); // a second kill is no error

    ASSERT_TRUE(server.restart().ok()) << server.serverOutput();
    EXPECT_FALSE(server.restart().ok()) << "a running server is not started twice";
    EXPECT_EQ(server.port(), port);
    auto after = server.playerState();
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)["user"], (*before)["user"]);
    auto log = server.requestLog();
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->empty()) << "the new process starts with an empty log";
    server.stop();
    EXPECT_EQ(server.exitStatus(), 0) << server.serverOutput();
}

} // namespace
} // namespace tessaly::test::newplayer
