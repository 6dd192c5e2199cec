// The whole client's social round by touch, in real processes against the local server: a
// building gift accepted from the inbox stays in the inventory across a relaunch on the same home,
// a gift sent by the demo player is accepted by its neighbour playing on a home of its own, a
// failed invitation batch goes out again with the next one, and a purchase whose store answer was
// cut is credited once after a relaunch. Every press is a finger's (the scripts live in
// tests/e2e/scripts, where force- steps are refused).
#include "support/DevServerFixture.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kPavilion = "1201";
// A headless run draws every tick on the software GL driver; the bound only meets a hung run.
constexpr double kRunSeconds = 300;

std::string idOf(const Json& value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

long long numberOf(const Json& value)
{
    if (value.is_number())
        return value.get<long long>();
    return value.is_string() ? std::stoll(value.get<std::string>()) : -1;
}

class SocialRoundByTouch : public DevServerFixture {
protected:
    // The game on `home` (under the test's folder) running one script of tests/e2e/scripts.
    ProcessRun play(const std::string& home, const char* script, const std::vector<std::string>& extra = {})
    {
        const fs::path folder = m_folder.root() / (home + "-" + std::to_string(++m_runs));
        fs::create_directories(folder);
        std::vector<std::string> arguments { "--environment", server().environmentUrl(), "--home",
            (m_folder.root() / home).string(), "--script", (fs::path(TESSALY_E2E_SCRIPTS) / script).string() };
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runTessaly(folder, arguments, kRunSeconds);
    }

    // The "state" lines a run printed, in order.
    static std::vector<Json> states(const ProcessRun& run)
    {
        std::vector<Json> found;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("{\"line\":", 0) == 0)
                found.push_back(Json::parse(line, nullptr, false));
        return found;
    }

    // How many pieces of that building a garden state's inventory holds.
    static int heldInInventory(const Json& state, const std::string& did)
    {
        int count = 0;
        for (const Json& piece : state["garden"].value("inventory", Json::array()))
            count += idOf(piece.value("did", Json(""))) == did ? 1 : 0;
        return count;
    }

    std::size_t callsOf(std::string_view command)
    {
        auto calls = server().requestsFor(command);
        return calls ? calls->size() : 0;
    }

    TempHome m_folder;
    int m_runs = 0;
};

#define ASSERT_RAN(run) ASSERT_EQ((run).status, 0) << (run).ending() << "\n" << (run).out << (run).err

// The pavilion of request 711, accepted by a tap on its row, is in the inventory and still there
// when the game starts again on the same home.
TEST_F(SocialRoundByTouch, ABuildingGiftAcceptedFromTheInboxStaysInTheInventoryAfterARelaunch)
{
    const ProcessRun accepted = play("demo", "social-round-gift-accept.script");
    ASSERT_RAN(accepted);
    const std::vector<Json> before = states(accepted);
    ASSERT_EQ(before.size(), 2u) << accepted.out;
    const int held = heldInInventory(before[0], kPavilion);
    EXPECT_EQ(heldInInventory(before[1], kPavilion), held + 1) << before[1].dump();

    const ProcessRun relaunched = play("demo", "social-round-relaunch.script");
    ASSERT_RAN(relaunched);
    const std::vector<Json> after = states(relaunched);
    ASSERT_EQ(after.size(), 1u) << relaunched.out;
    EXPECT_EQ(heldInInventory(after[0], kPavilion), held + 1) << after[0].dump();
}

// The demo player's gift waits in its neighbour's inbox; the neighbour, played on a home of its
// own, accepts it by a tap, once.
TEST_F(SocialRoundByTouch, AGiftSentByOneDemoPlayerIsAcceptedByAnother)
{
    const ProcessRun sent = play("demo", "social-round-gift-send.script");
    ASSERT_RAN(sent);
    auto social = server().socialState();
    ASSERT_TRUE(social) << social.error();
    ASSERT_EQ((*social)["giftsDelivered"].size(), 1u) << social->dump();
    const Json delivered = (*social)["giftsDelivered"][0];
    EXPECT_EQ(idOf(delivered["receiver"]), "10002");
    EXPECT_EQ(idOf(delivered["request"]["sender"]["uid"]), "10001");
    const std::string requestId = idOf(delivered["request"]["request_id"]);

    const ProcessRun accepted = play("neighbour", "social-round-neighbour-accepts.script");
    ASSERT_RAN(accepted);
    auto accepts = server().requestsFor("requests.accept");
    ASSERT_TRUE(accepts) << accepts.error();
    ASSERT_EQ(accepts->size(), 1u);
    EXPECT_EQ(idOf((*accepts)[0]["arguments"][0]), requestId) << "the neighbour accepted the demo player's gift";
    social = server().socialState();
    ASSERT_TRUE(social) << social.error();
    EXPECT_TRUE((*social)["giftsDelivered"].empty()) << social->dump();
    for (const Json& request : (*social)["inbox"])
        EXPECT_NE(idOf(request["request_id"]), requestId) << "accepted once";
}

// The server fails the first "requests.send" of the batch: the next batch tells it the same two
// invitations again, and nothing is left queued.
TEST_F(SocialRoundByTouch, AFailedInvitationBatchIsSentAgainWithTheNextBatch)
{
    const ProcessRun invited = play("tw", "social-round-invite-retry.script", { "--edition", "zh_tw" });
    ASSERT_RAN(invited);
    auto sends = server().requestsFor("requests.send");
    ASSERT_TRUE(sends) << sends.error();
    ASSERT_EQ(sends->size(), 2u) << "the failed batch and the next one";
    EXPECT_TRUE((*sends)[0].contains("fault")) << (*sends)[0].dump();
    EXPECT_FALSE((*sends)[1].contains("fault"));
    EXPECT_EQ((*sends)[1]["arguments"], (*sends)[0]["arguments"]) << "the same invitations";
    const std::vector<Json> last = states(invited);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back()["social"]["manager"]["inviteQueue"], 0);
}

// The store paid but its answer was cut, and the game could not ask after it before it ended: the
// relaunch on the same home hears the payment from the store and the server credits it once.
TEST_F(SocialRoundByTouch, APurchaseWhoseStoreAnswerWasCutIsCreditedOnceAfterARelaunch)
{
    const ProcessRun cut = play("buyer", "social-round-purchase-cut.script", { "--edition", "zh_cn" });
    ASSERT_RAN(cut);
    const std::vector<Json> first = states(cut);
    ASSERT_EQ(first.size(), 1u) << cut.out;
    EXPECT_EQ(first[0]["store"]["gold"], 20) << "nothing credited yet";
    EXPECT_EQ(callsOf("credit.appStorePurchase"), 0u);
    auto store = server().controlGet("/_control/store");
    ASSERT_TRUE(store);
    const Json issued = Json::parse(*store)["receipts"];
    ASSERT_EQ(issued.size(), 1u) << "the store paid";
    EXPECT_EQ(issued[0]["credited"], false);

    const ProcessRun relaunched = play("buyer", "social-round-purchase-relaunch.script", { "--edition", "zh_cn" });
    ASSERT_RAN(relaunched);
    const std::vector<Json> second = states(relaunched);
    ASSERT_EQ(second.size(), 1u) << relaunched.out;
    EXPECT_EQ(second[0]["store"]["gold"], 72);
    EXPECT_EQ(second[0]["store"]["pendingReceipts"], Json::array());
    EXPECT_EQ(callsOf("credit.appStorePurchase"), 1u) << "credited once";
    store = server().controlGet("/_control/store");
    ASSERT_TRUE(store);
    const Json settled = Json::parse(*store)["receipts"];
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0]["credited"], true);
    auto player = server().playerState();
    ASSERT_TRUE(player) << player.error();
    EXPECT_EQ(numberOf((*player)["user"]["real_cash"]), 72);
}

} // namespace
} // namespace tessaly::test
