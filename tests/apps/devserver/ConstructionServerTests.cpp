/*
 * Drives construction finishing through the local server's gateway, with the server's clock set by
 * hand. The helpers buy a piece, ask for its finish and read stage and gold back from a fresh
 * bootstrap load, so the tests compare what the server stored and not just what it replied. The
 * cases cover pavilions finished by waiting or by gold, a wonder that needs neighbours, and a
 * crystal building finished through a stage upgrade. Most steps build on the state left by the
 * ones before them.
 */
#include "GatewayClient.h"
#include "foundation/StringUtils.h"
#include "support/DevServerFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// The server's clock at the start, and so the time from which the purchases count their building
// time.
constexpr std::int64_t kBoughtAt = 1300000000;
constexpr std::int64_t kPavilionSeconds = 60;

// Finishing constructions against the local server: what it refuses changes nothing, and what it
// does shows in the next start-up load.
class ConstructionServerTests : public DevServerFixture {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.serverTime = kBoughtAt;
        return options;
    }

    GatewayClient::Call call(const std::string& command, Value arguments = Value::array())
    {
        return GatewayClient::call(
            server().gatewayUrl() + "?mb_sig_user=dev-1&locale=zh_cn/", command, std::move(arguments), 1);
    }

    // Buys a pavilion (60 s to build) at a free cell and answers its mdid.
    std::string buyPavilion(int x)
    {
        const auto bought
            = call("shop.buyItems", Value::array({ "1", "1201", "1", std::to_string(x), "6", "store", "" }));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // helper has to return the mdid.
        EXPECT_EQ(GatewayClient::classify(bought), "reply");
        return std::to_string(bought.root()["dataVO"]["md_vos"].at(0)["mdid"].asInt());
    }

    // The command takes a list of mdids, here with a single entry; `bought` chooses between paying
    // gold and claiming a finish that is due.
    GatewayClient::Call finish(const std::string& mdid, bool bought)
    {
        return call("museum.upgradeDecoration", Value::array({ Value::array({ Value(mdid) }), Value(bought) }));
    }

    // The placed piece and the player as the next start-up load tells them.
    std::pair<std::int64_t, std::int64_t> stageAndGold(const std::string& mdid)
    {
        const Value record = call("bootstrap.load").root()["dataVO"];
        // Stays -1 when the piece is not in the load, so a lost piece cannot pass for one at stage
        // 0.
        std::int64_t stage = -1;
        for (const Value& piece : record["museum_decorations"].items())
            if (stringValueOf(piece["mdid"]) == mdid)
                stage = longLongValueOf(piece["cur_stage"]);
        return { stage, longLongValueOf(record["user"]["real_cash"]) };
    }
};

// Two pavilions share one clock: the first is finished by waiting, the second by gold. Each
// refusal is followed by a look at the stored gold, and the first also at the stage, to show that
// nothing moved.
TEST_F(ConstructionServerTests, AnEarlyFinishIsRefusedADueOneAndAPaidOneShowInTheNextLoad)
{
    const std::string waited = buyPavilion(6);
    const std::string paid = buyPavilion(8);
    const auto [stage0, gold0] = stageAndGold(waited);
    EXPECT_EQ(stage0, 0);

    // The finish time is 1300000000 + 60. At exactly 1300000060 a free finish is still refused;
    // one second later it is accepted, at no cost.
    ASSERT_TRUE(server().setServerTime(kBoughtAt + kPavilionSeconds).ok());
    const auto early = finish(waited, false);
    EXPECT_EQ(GatewayClient::classify(early), "error 400 notify") << "the finish time itself is not past it";
    EXPECT_EQ(stageAndGold(waited), std::make_pair(std::int64_t(0), gold0));

    ASSERT_TRUE(server().setServerTime(kBoughtAt + kPavilionSeconds + 1).ok());
    const auto due = finish(waited, false);
    ASSERT_EQ(GatewayClient::classify(due), "reply");
    EXPECT_EQ(due.root()["dataVO"].className(), "UpgradeVO");
    EXPECT_EQ(stageAndGold(waited), std::make_pair(std::int64_t(1), gold0));

    // The clock goes back to 10 s after the purchase, which leaves the second pavilion 60 - 10 =
    // 50 s to build and so something to pay for.
    ASSERT_TRUE(server().setServerTime(kBoughtAt + 10).ok());
    ASSERT_EQ(GatewayClient::classify(finish(paid, true)), "reply");
    EXPECT_EQ(stageAndGold(paid), std::make_pair(std::int64_t(1), gold0 - 1)) << "50 s left: one gold";
    EXPECT_EQ(GatewayClient::classify(finish(paid, true)), "error 400 notify") << "already finished";
    // The refused second payment took nothing: the gold is still one below the start.
    EXPECT_EQ(stageAndGold(paid).second, gold0 - 1);
}

// The second argument of the instant finish names the wonder's stage: "99" is refused and "13011"
// accepted for this piece. With 3 neighbours needed and 2 present, the price is 3 - 2 = 1 gold.
TEST_F(ConstructionServerTests, AnInstantWonderFinishChargesTheMissingNeighboursAndKeepsOneRecord)
{
    // The stored great wall (mdid 11, 3 neighbours; the friends list makes 2) goes into the garden.
    const Value batch = Value::object("MuseumConfigUpdateVO",
        Dictionary { { "repositioned",
                         Value::array({ Value::object("MuseumDecorationVO",
                             Dictionary { { "mdid", 11 }, { "did", "1301" }, { "loc_x", "6" }, { "loc_y", "6" },
                                 { "b_rotation", "0" } }) }) },
            { "removed", Value::array() } });
    // The wonder has to be moved into the garden first, as the stage is read from the placed
    // decorations in the load.
    ASSERT_EQ(GatewayClient::classify(call("museum.decorate", Value::array({ "dev-1", batch }))), "reply");
    const auto [stage0, gold0] = stageAndGold("11");
    ASSERT_EQ(stage0, 0);

    // A free finish is tried before the paid one, to show that the missing neighbour is what holds
    // the wonder back.
    EXPECT_EQ(GatewayClient::classify(finish("11", false)), "error 400 notify") << "one neighbour is missing";
    EXPECT_EQ(
        GatewayClient::classify(call("museum.instantFinishWonder", Value::array({ "11", "99" }))), "error 400 notify")
        << "wrong stage";
    const auto bought = call("museum.instantFinishWonder", Value::array({ "11", "13011" }));
    ASSERT_EQ(GatewayClient::classify(bought), "reply");
    EXPECT_EQ(stringValueOf(bought.root()["dataVO"]["real_cash"]), std::to_string(gold0 - 1));
    EXPECT_EQ(stageAndGold("11"), std::make_pair(std::int64_t(1), gold0 - 1)) << "one gold per missing neighbour";
    // The finish must change the stored record in place; appending a finished copy would leave two
    // entries with mdid 11.
    int records = 0;
    const Value load = call("bootstrap.load").root(); // kept: the loop reads into it
    for (const Value& piece : load["dataVO"]["museum_decorations"].items())
        records += stringValueOf(piece["mdid"]) == "11" ? 1 : 0;
    EXPECT_EQ(records, 1);
    EXPECT_EQ(GatewayClient::classify(call("museum.instantFinishWonder", Value::array({ "11", "13011" }))),
        "error 400 notify")
        << "finished already";
}

// The demo's crystal building: on offer to the demo player, bought for silver it stands at stage 0;
// neither the clock nor gold finishes it, its upgrade to stage 1 does, paid in time crystals.
TEST_F(ConstructionServerTests, TheDemosCrystalBuildingIsFinishedByTimeCrystalsOnly)
{
    const Value load = call("bootstrap.load").root();
    // Points into `load`, which therefore has to stay alive and unchanged for as long as this is
    // used.
    const Value* crystal = nullptr;
    for (const Value& item : load["dataVO"]["decoration_definitions"].items())
        if (item["is_crystal_building"].isBool() && item["is_crystal_building"].asBool())
            crystal = &item;
    ASSERT_NE(crystal, nullptr) << "no crystal building in the demo's catalogue";
    const std::string did = stringValueOf((*crystal)["did"]);
    // These four fields are the conditions for the demo player to buy the building and upgrade it
    // later.
    EXPECT_EQ(stringValueOf((*crystal)["available_in_shop"]), "1");
    EXPECT_LE(longLongValueOf((*crystal)["unlock_level"]), 3) << "the demo player is of level 3";
    EXPECT_EQ(stringValueOf((*crystal)["is_upgradable"]), "1");
    EXPECT_EQ(stringValueOf((*crystal)["construction_mode"]), "1");

    const auto bought = call("shop.buyItems", Value::array({ "1", Value(did), "1", "6", "6", "store", "" }));
    ASSERT_EQ(GatewayClient::classify(bought), "reply");
    const std::string mdid = std::to_string(bought.root()["dataVO"]["md_vos"].at(0)["mdid"].asInt());
    EXPECT_EQ(stageAndGold(mdid).first, 0);

    // Far past the purchase, so that the refusal below cannot be put down to a clock that has not
    // run long enough.
    ASSERT_TRUE(server().setServerTime(kBoughtAt + 100000).ok());
    EXPECT_EQ(GatewayClient::classify(finish(mdid, false)), "error 400 notify") << "not by the clock";
    EXPECT_EQ(GatewayClient::classify(finish(mdid, true)), "error 400 notify") << "not by gold";
    // Read again after both refusals, since the upgrade below has to start from stage 0.
    EXPECT_EQ(stageAndGold(mdid).first, 0);

    const auto upgraded = call("museum.upgradeStage",
        Value::array({ Value::dictionary({ { "mdid", Value(mdid) }, { "toStage", 1 }, { "money_charged", 0 } }) }));
    ASSERT_EQ(GatewayClient::classify(upgraded), "reply");
    EXPECT_EQ(longLongValueOf(upgraded.root()["dataVO"]["to_stage"]), 1);
    // Stays -1 if the reply holds no entry of kind 11, which keeps a missing entry apart from a
    // count of zero. The expected count is 3 - 2 = 1.
    std::int64_t crystals = -1;
    for (const Value& held : upgraded.root()["payload"]["nonplaceable_inventory"].items())
        if (longLongValueOf(held["kind"]) == 11)
            crystals = longLongValueOf(held["count"]);
    EXPECT_EQ(crystals, 1) << "two of the demo player's three crystals";
    EXPECT_EQ(stageAndGold(mdid).first, 1);
}

} // namespace
} // namespace tessaly::test
