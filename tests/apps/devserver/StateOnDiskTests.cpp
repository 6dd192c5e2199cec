// The local server's state on disk: a change is answered only once it is written (a file-size
// bound stands in for a full disk), one server per state file (a killed one's lock blocks nothing),
// the leftovers of killed writes go at the next start, and every sum stays within what a start
// reads back.
#include "DevServer.h"
#include "EncodedReceipt.h"
#include "GatewayClient.h"
#include "SavedState.h"
#include "StateFile.h"
#include "TempFolder.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "support/DevServerFixture.h"
#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using devserver::kMaxAmount;

constexpr const char* kProduct = "Cn.Osterlin.Tessaly.GoldPurchase.52";
constexpr std::int64_t kProductGold = 52;

class StateOnDisk : public ManualClockFixture {
protected:
    DevServerOptions options() const
    {
        DevServerOptions made;
        made.stateFile = m_folder / "state.json";
        made.player = "cans";
        return made;
    }

    static HttpOutcome pay(DevServerProcess& server)
    {
        UrlRequest request(server.url("/store/pay"), "POST");
        request.setHeader("Content-Type", "application/json");
        request.setBody(Json({ { "product", kProduct } }).dump());
        return GatewayClient::fetch(request);
    }
    static GatewayClient::Call credit(DevServerProcess& server, const std::string& receipt)
    {
        return GatewayClient::call(
            server.gatewayUrl(), "credit.appStorePurchase", Value::array({ Value(encodedReceipt(receipt)) }));
    }
    static std::int64_t gold(DevServerProcess& server)
    {
        auto player = server.playerState();
        if (!player)
            return -1;
        const Json& cash = (*player)["user"]["real_cash"];
        return cash.is_string() ? std::stoll(cash.get<std::string>()) : cash.get<std::int64_t>();
    }
    // Each receipt the server issued -> whether it was credited.
    static std::map<std::string, bool> receipts(DevServerProcess& server)
    {
        std::map<std::string, bool> issued;
        auto reply = server.controlGet("/_control/store");
        const Json store = reply ? Json::parse(*reply, nullptr, false) : Json();
        for (const Json& entry : store.value("receipts", Json::array()))
            issued[entry.value("receipt", "")] = entry.value("credited", false);
        return issued;
    }
    // The state the server keeps, as the JSON its dump prints.
    std::string stateText() const
    {
        auto text = devserver::StateFile::dumpJson(m_folder / "state.json");
        return text ? *text : std::string();
    }

    TempFolder m_folder;
};

// Fault 2: with the disk full, neither a payment nor a credit is answered as done; what the
// server answered stays answered after a restart, and the refused credit goes through once the
// disk has room, once.
TEST_F(StateOnDisk, AChangeTheDiskCannotTakeIsRefusedAndUndone)
{
    DevServerProcess server(options());
    ASSERT_TRUE(server.start().ok()) << server.serverOutput();
    const std::int64_t before = gold(server);
    ASSERT_GE(before, 0);
    const Json paid = Json::parse(pay(server).text(), nullptr, false);
    ASSERT_EQ(paid.value("state", ""), "purchased") << paid.dump();
    const std::string receipt = paid["receipt"];

    // Every write of the state fails from here, as on a full disk.
    const std::string written = stateText();
    ASSERT_TRUE(server.limitFileSize(16).ok());
    const auto refused = credit(server, receipt);
    EXPECT_EQ(GatewayClient::classify(refused), "error 507 notify");
    EXPECT_NE(stringValueOf(refused.root()["errorVO"]["errMsg"]).find("cannot save"), std::string::npos);
    EXPECT_EQ(gold(server), before) << "the refused credit stayed in memory";
    EXPECT_EQ(receipts(server), (std::map<std::string, bool> { { receipt, false } }));
    const HttpOutcome second = pay(server);
    EXPECT_EQ(second.status(), 503) << second.text();
    EXPECT_NE(second.text().find("cannot save"), std::string::npos) << second.text();
    EXPECT_EQ(receipts(server).size(), 1u) << "the refused payment stayed in memory";
    // A read changes nothing and is answered as ever.
    EXPECT_EQ(GatewayClient::classify(
                  GatewayClient::call(server.gatewayUrl(), "user.getVO", Value::array({ Value("10001") }))),
        "reply");
    EXPECT_EQ(stateText(), written);

    // Restarted with room: what it answered is on record, what it refused is not.
    server.kill();
    ASSERT_TRUE(server.restart().ok()) << server.serverOutput();
    EXPECT_EQ(gold(server), before);
    EXPECT_EQ(receipts(server), (std::map<std::string, bool> { { receipt, false } }));
    const auto again = credit(server, receipt);
    ASSERT_EQ(GatewayClient::classify(again), "reply");
    EXPECT_EQ(longLongValueOf(again.root()["dataVO"]["real_cash"]), before + kProductGold);
    EXPECT_EQ(longLongValueOf(credit(server, receipt).root()["dataVO"]["real_cash"]), before + kProductGold);
    server.kill();
    ASSERT_TRUE(server.restart().ok()) << server.serverOutput();
    EXPECT_EQ(gold(server), before + kProductGold) << "credited once, and on disk";
    EXPECT_EQ(receipts(server), (std::map<std::string, bool> { { receipt, true } }));
}

// Fault 3: a second server on a state file in use is refused at start, naming the first one's pid;
// once the first is killed outright, its lock left behind blocks nothing and the state it had
// answered is all there.
TEST_F(StateOnDisk, OneServerPerStateFileAndAKilledOnesLockBlocksNothing)
{
    DevServerProcess first(options());
    ASSERT_TRUE(first.start().ok()) << first.serverOutput();
    const Json paid = Json::parse(pay(first).text(), nullptr, false);
    ASSERT_EQ(GatewayClient::classify(credit(first, paid.value("receipt", ""))), "reply");
    const std::int64_t credited = gold(first);

    auto lockText = readTextFile(m_folder / "state.json.lock");
    ASSERT_TRUE(lockText) << "no lock beside the state";
    const std::string pid = std::to_string(longLongValue(*lockText));
    ASSERT_FALSE(pid.empty());
    DevServerProcess second(options());
    ASSERT_FALSE(second.start().ok()) << "two servers on one state file";
    EXPECT_NE(second.serverOutput().find("in use by another server (pid " + pid + ")"), std::string::npos)
        << second.serverOutput();
    EXPECT_EQ(gold(first), credited) << "the refused server touched the first one's state";

    // In this process too, one open of the lock refuses the next.
    devserver::DevServerSettings settings;
    settings.contentRoots = { DevServerProcess::demoContentFolder() };
    settings.stateFile = m_folder / "state.json";
    settings.quiet = true;
    devserver::DevServer inProcess(settings);
    const Status refused = inProcess.start();
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("pid " + pid), std::string::npos) << refused.error();

    first.kill();
    ASSERT_TRUE(fs::exists(m_folder / "state.json.lock")) << "the killed server's lock file stays behind";
    ASSERT_TRUE(second.start().ok()) << second.serverOutput();
    EXPECT_EQ(gold(second), credited);
    EXPECT_EQ(receipts(second).size(), 1u);
    second.stop();
    EXPECT_EQ(second.exitStatus(), 0) << second.serverOutput();

    // A server stopped in this process lets the next one in.
    ASSERT_TRUE(inProcess.start().ok());
    inProcess.stop();
    devserver::DevServer next(settings);
    EXPECT_TRUE(next.start().ok());
}

// Fault 7: the temporary files of writes a kill interrupted go at the next start; another file's
// and anything that is not a regular file stay.
TEST_F(StateOnDisk, AKilledWritesLeftoversGoAtTheNextStart)
{
    DevServerProcess server(options());
    ASSERT_TRUE(server.start().ok()) << server.serverOutput();
    server.kill();
    m_folder.write("state.json.tmp-Ab12Cd", "{\"player\":");
    m_folder.write("state.json.tmp-zz99zz", "");
    m_folder.write("notes.json.tmp-Ab12Cd", "kept");
    fs::create_directories(m_folder / "state.json.tmp-folder");
    ASSERT_TRUE(server.restart().ok()) << server.serverOutput();
    EXPECT_FALSE(fs::exists(m_folder / "state.json.tmp-Ab12Cd"));
    EXPECT_FALSE(fs::exists(m_folder / "state.json.tmp-zz99zz"));
    EXPECT_TRUE(fs::exists(m_folder / "notes.json.tmp-Ab12Cd"));
    EXPECT_TRUE(fs::is_directory(m_folder / "state.json.tmp-folder"));
    EXPECT_GE(gold(server), 0) << "the state itself was read";
}

// Fault 4: a balance at the bound the start checks, added to through each path that pays; the
// total is capped there and the written file is read by the next start.
struct RewardPath {
    const char* name;
    const char* command;
    std::vector<std::string> arguments; // "UID" is the player's id
    Json user; // members of the user record before the call
    std::vector<const char*> capped; // the members that end at the bound
};

void PrintTo(const RewardPath& path, std::ostream* out)
{
    *out << path.name;
}

class BoundedSums : public ::testing::TestWithParam<RewardPath> {
protected:
    devserver::DevServerSettings settings()
    {
        devserver::DevServerSettings s;
        s.contentRoots = { m_content.path(), DevServerProcess::demoContentFolder() };
        s.stateFile = m_folder / "state.json";
        s.startingPlayer = "cans";
        s.serverTime = 1'400'000'000;
        s.quiet = true;
        return s;
    }
    Json readState() const
    {
        auto text = devserver::StateFile::dumpJson(m_folder / "state.json");
        return text ? Json::parse(*text, nullptr, false) : Json();
    }

    TempFolder m_folder;
    TempFolder m_content;
};

TEST_P(BoundedSums, StayWithinWhatTheNextStartReads)
{
    const RewardPath& path = GetParam();
    // The scene's save pays experience past two levels, silver, gold and energy.
    m_content.write("replies/scene_progress.end.json",
        R"({"dataVO": {"xp": 100000, "ingame_cash": 500, "real_cash": 5, "energy": 3}})");
    {
        devserver::DevServer seeding(settings());
        const Status seeded = seeding.start();
        ASSERT_TRUE(seeded.ok()) << seeded.error();
    }
    Json state = readState();
    ASSERT_TRUE(state.is_object());
    for (const auto& [key, value] : path.user.items())
        state["player"]["user"][key] = value;
    const std::string uid = state["player"]["user"].value("uid", std::string("10001"));
    const Json& placed = state["player"]["placed"];
    ASSERT_FALSE(placed.empty());
    const std::string mdid
        = placed[0]["mdid"].is_string() ? placed[0]["mdid"].get<std::string>() : placed[0]["mdid"].dump();
    m_folder.write("state.json", state.dump(1));

    Value arguments = Value::array();
    for (const std::string& argument : path.arguments)
        arguments.append(Value(argument == "UID" ? uid : argument == "MDID" ? mdid : argument));
    {
        devserver::DevServer server(settings());
        ASSERT_TRUE(server.start().ok());
        const auto call = GatewayClient::call(server.baseUrl() + "/amf", path.command, arguments);
        EXPECT_EQ(GatewayClient::classify(call), "reply") << stringValueOf(call.root()["errorVO"]["errMsg"]);
    }
    // The server's own file is taken by its next start, each sum at the bound.
    devserver::DevServer restarted(settings());
    const Status started = restarted.start();
    ASSERT_TRUE(started.ok()) << started.error();
    const Value user = restarted.playerState().user();
    for (const char* member : path.capped)
        EXPECT_EQ(longLongValueOf(user[member]), kMaxAmount) << member;
}

const Json kAtTheBound = { { "ingame_cash", std::to_string(kMaxAmount - 10) },
    { "real_cash", std::to_string(kMaxAmount - 1) }, { "energy", std::to_string(kMaxAmount - 1) } };

INSTANTIATE_TEST_SUITE_P(DevServer, BoundedSums,
    ::testing::Values(RewardPath { "Sale", "shop.sellItem", { "1", "MDID" }, kAtTheBound, { "ingame_cash" } },
        // Past two levels: each level's silver and gold are paid on top of the scene's.
        RewardPath { "SceneAndLevelUp", "scene_progress.end", {},
            { { "ingame_cash", std::to_string(kMaxAmount - 10) }, { "real_cash", std::to_string(kMaxAmount - 1) },
                { "xp", 0 }, { "level", 1 } },
            { "ingame_cash", "real_cash" } },
        RewardPath { "DailyBonus", "newspaper.updateDailyBonusCount", { "UID", "2" },
            { { "ingame_cash", std::to_string(kMaxAmount - 10) }, { "come_back_count", 1 },
                { "daily_bonus_timestamp", "0" } },
            { "ingame_cash" } },
        RewardPath { "GoldForSilver", "shop.buyItems", { "3", "11", "1", "-1", "-1", "coin_exchange_popup", "" },
            kAtTheBound, { "ingame_cash" } },
        RewardPath { "TutorialPresent", "user.updateTutorialStage", { "UID", "17" },
            { { "ingame_cash", std::to_string(kMaxAmount - 10) }, { "tutorial_stage", "15" } }, { "ingame_cash" } }),
    [](const ::testing::TestParamInfo<RewardPath>& info) { return std::string(info.param.name); });

TEST(AmountSum, IsCappedToWhatTheStartCheckAccepts)
{
    using devserver::amountSum;
    using devserver::amountTimes;
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(amountSum(kMaxAmount - 10, 200), kMaxAmount);
    EXPECT_EQ(amountSum(most - 10, 100), kMaxAmount);
    EXPECT_EQ(amountSum(5, -7), 0);
    EXPECT_EQ(amountSum(5, 7), 12);
    EXPECT_EQ(amountTimes(most, 3), kMaxAmount);
    EXPECT_EQ(amountTimes(-4, 3), 0);
    EXPECT_EQ(amountTimes(4, 3), 12);
}

} // namespace
} // namespace tessaly::test
