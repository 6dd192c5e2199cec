// Gifts on the local server: a building accepted from the inbox is kept in the player's
// inventory, a gift of energy gives its energy, and a gift sent to a neighbour lands in that
// neighbour's inbox.

#include "GatewayClient.h"
#include "PlayerState.h"
#include "SocialState.h"
#include "foundation/StringUtils.h"
#include "support/DevServerFixture.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

class GiftServerTests : public ManualClockFixture {
protected:
    GatewayClient::Call call(const std::string& command, Value arguments)
    {
        return GatewayClient::call(server->gatewayUrl(), command, std::move(arguments));
    }
    static bool refused(const GatewayClient::Call& answer) { return !answer.root()["errorVO"].isNullish(); }
    // The mdids of the stored pieces of that building in the player's bootstrap record.
    std::vector<std::int64_t> storedPieces(const std::string& did)
    {
        std::vector<std::int64_t> mdids;
        const Value inventory = call("bootstrap.load", Value::array()).root()["dataVO"]["user_inventory"];
        for (const Value& piece : inventory.items())
            if (stringValueOf(piece["did"]) == did)
                mdids.push_back(longLongValueOf(piece["mdid"]));
        return mdids;
    }
    std::vector<std::string> inboxIds()
    {
        std::vector<std::string> ids;
        const Value inbox = call("requests.get", Value::array({ Value::dictionary({ { "type", "-1" } }) })).root();
        for (const Value& request : inbox["payload"]["requestInboxVOList"].items())
            ids.push_back(stringValueOf(request["request_id"]));
        return ids;
    }

    TempHome home;
    std::unique_ptr<DevServerProcess> server;
};

// The demo's first gift, the pavilion 1201 (request 711), answers the stored piece beside its
// definition; the piece is in the inventory the next bootstrap answers, also after a restart.
TEST_F(GiftServerTests, AnAcceptedBuildingGiftIsStoredAndAnswered)
{
    DevServerOptions options;
    options.stateFile = home.root() / "devserver-state.json";
    server = std::make_unique<DevServerProcess>(options);
    ASSERT_TRUE(server->start());
    const auto before = storedPieces("1201");

    auto answer = call("requests.accept", Value::array({ Value("711") }));
    ASSERT_FALSE(refused(answer));
    const Value data = answer.root()["payload"]["data"];
    EXPECT_EQ(stringValueOf(data["gift_type"]), "1");
    EXPECT_EQ(stringValueOf(data["d_vo"]["did"]), "1201");
    const Value piece = data["md_vo"];
    ASSERT_TRUE(piece.isKeyed()) << "the building comes with its placed record";
    EXPECT_EQ(stringValueOf(piece["did"]), "1201");
    EXPECT_EQ(stringValueOf(piece["loc_x"]), "-1") << "a gift arrives in the inventory";
    const std::int64_t mdid = longLongValueOf(piece["mdid"]);

    auto after = storedPieces("1201");
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_NE(std::find(after.begin(), after.end(), mdid), after.end());
    const auto ids = inboxIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "711"), 0);

    server->kill();
    ASSERT_TRUE(server->restart());
    after = storedPieces("1201");
    EXPECT_NE(std::find(after.begin(), after.end(), mdid), after.end()) << "kept across a restart";
}

// A neighbour's requests carry one sender record between them, so the inbox's answer sends it
// once and refers back to it: the game decodes one record a neighbour, not one a request. A
// request whose sender record differs keeps its own, and the sharing holds after a restart.
TEST_F(GiftServerTests, TheInboxSendsEachSendersRecordOnce)
{
    using Json = DevServerProcess::Json;
    auto sender = [](const char* uid, int xp) {
        return Json { { "$class", "CommunityUserVO" }, { "uid", uid }, { "play_id", std::string("TS") + uid },
            { "xp", xp } };
    };
    Json list = Json::array();
    for (int i = 0; i < 6; ++i)
        list.push_back({ { "$class", "RequestInboxVO" }, { "request_id", 800 + i }, { "request_type", 1 },
            { "gift_type", 3 }, { "gift_id", 1 }, { "sender", sender(i % 2 ? "10002" : "10003", 500) } });
    // The same neighbour, but its record as another request carried it: not the same record.
    list.push_back({ { "$class", "RequestInboxVO" }, { "request_id", 806 }, { "request_type", 1 }, { "gift_type", 3 },
        { "gift_id", 1 }, { "sender", sender("10002", 900) } });
    DevServerOptions options;
    options.stateFile = home.root() / "devserver-state.json";
    server = std::make_unique<DevServerProcess>(options);
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(server->writeReply("requests.get", Json { { "payload", { { "requestInboxVOList", list } } } }.dump()));

    for (const char* when : { "seeded", "after a restart" }) {
        SCOPED_TRACE(when);
        const Value inbox = call("requests.get", Value::array({ Value::dictionary({ { "type", "-1" } }) }))
                                .root()["payload"]["requestInboxVOList"];
        ASSERT_EQ(inbox.size(), 7u);
        for (std::size_t i = 0; i < 6; ++i) {
            const Value& record = inbox.at(i)["sender"];
            EXPECT_EQ(stringValueOf(record["uid"]), i % 2 ? "10002" : "10003");
            EXPECT_EQ(longLongValueOf(record["xp"]), 500);
            EXPECT_EQ(record.identity(), inbox.at(i % 2)["sender"].identity()) << "request " << i;
        }
        EXPECT_NE(inbox.at(0)["sender"].identity(), inbox.at(1)["sender"].identity());
        const Value& other = inbox.at(6)["sender"];
        EXPECT_NE(other.identity(), inbox.at(1)["sender"].identity());
        EXPECT_EQ(longLongValueOf(other["xp"]), 900) << "a different record is sent as it is";
        server->kill();
        ASSERT_TRUE(server->restart());
    }
}

// The demo's "Energy +5" (request 712) gives five energy at once, in the form the record keeps
// energy, and the reply's progress record brings the client the new energy; no can is added, and
// a second answer to the same request gives nothing.
TEST_F(GiftServerTests, AnAcceptedEnergyGiftGivesItsEnergyOnce)
{
    server = std::make_unique<DevServerProcess>();
    ASSERT_TRUE(server->start());
    auto user = [&] {
        auto state = server->playerState();
        return state && state->is_object() ? (*state)["user"] : DevServerProcess::Json();
    };
    const auto before = user();
    ASSERT_TRUE(before.is_object());

    auto answer = call("requests.accept", Value::array({ Value("712") }));
    ASSERT_FALSE(refused(answer));
    const Value data = answer.root()["payload"]["data"];
    EXPECT_EQ(stringValueOf(data["gift_type"]), "3");
    EXPECT_EQ(longLongValueOf(data["energy"]), 5) << "the reply names the energy it gave";
    const std::int64_t energy = std::stoll(before["energy"].get<std::string>()) + 5;
    EXPECT_EQ(answer.root()["questVOs"]["energy"], Value(std::to_string(energy)));
    EXPECT_TRUE(answer.root()["questVOs"]["ingame_cash"].isNullish()) << "only the energy moved";

    const auto after = user();
    EXPECT_EQ(after["energy"], std::to_string(energy)) << "kept as text, as the record had it";
    EXPECT_EQ(after["energy_cans"], before["energy_cans"]) << "no can";
    call("requests.accept", Value::array({ Value("712") }));
    EXPECT_EQ(user()["energy"], after["energy"]) << "answered once, given once";
}

// A gift the demo player sends to a neighbour waits in that neighbour's inbox as a request from
// the sender; the neighbour, played here as the named player "neighbour", accepts it once.
TEST_F(GiftServerTests, ASentGiftReachesTheNeighboursInbox)
{
    server = std::make_unique<DevServerProcess>();
    ASSERT_TRUE(server->start());
    const auto before = inboxIds();
    auto sent = call("gift.send",
        Value::array({ Value::array({ Value("10002") }),
            Value::object("GiftVO", Dictionary({ { "gift_id", Value::integer(2) } })) }));
    ASSERT_FALSE(refused(sent));
    ASSERT_EQ(sent.root()["payload"]["recievers"].size(), 1u);
    EXPECT_EQ(inboxIds(), before) << "not the sender's own inbox";

    ASSERT_TRUE(server->controlJson("/_control/player", { { "name", "neighbour" } }));
    std::string giftId;
    const Value inbox = call("requests.get", Value::array({ Value::dictionary({ { "type", "-1" } }) })).root();
    for (const Value& request : inbox["payload"]["requestInboxVOList"].items())
        if (stringValueOf(request["sender"]["uid"]) == "10001") {
            giftId = stringValueOf(request["request_id"]);
            EXPECT_EQ(longLongValueOf(request["request_type"]), 1);
            EXPECT_EQ(longLongValueOf(request["gift_id"]), 2);
        }
    ASSERT_FALSE(giftId.empty()) << "the gift from 10001 is in the neighbour's inbox";
    auto accepted = call("requests.accept", Value::array({ Value(giftId) }));
    EXPECT_FALSE(refused(accepted));
    EXPECT_EQ(longLongValueOf(accepted.root()["payload"]["data"]["gift_id"]), 2);
    const auto after = inboxIds();
    EXPECT_EQ(std::find(after.begin(), after.end(), giftId), after.end()) << "accepted once";
}

// A building gift whose building the server does not know is refused, and the request stays in
// the inbox: nothing is taken without being given.
TEST(GiftInboxStateTests, AnUnknownBuildingGiftIsRefusedAndKept)
{
    devserver::PlayerState player;
    const Value pavilion = Value::dictionary({ { "did", "1201" }, { "kind", "7" } });
    ASSERT_TRUE(player
                    .seed(Value::dictionary({ { "user", Value::dictionary({ { "uid", "10001" } }) },
                        { "decoration_definitions", Value::array({ pavilion }) } }))
                    .ok());
    devserver::SocialState social;
    auto gift = [](int id, int did) {
        return Value::dictionary({ { "request_id", id }, { "request_type", 1 }, { "gift_type", 1 }, { "gift_id", did },
            { "sender", Value::dictionary({ { "uid", "10002" } }) } });
    };
    social.seedInbox(
        Value::dictionary({ { "payload",
            Value::dictionary({ { "requestInboxVOList", Value::array({ gift(1, 1201), gift(2, 9999) }) },
                { "decorations", Value::dictionary({ { "1201", pavilion }, { "9999", pavilion } }) } }) } }),
        Value());
    const Value given = social.answerInboxRequest("1", true, player, 100);
    EXPECT_EQ(stringValueOf(given["payload"]["data"]["md_vo"]["did"]), "1201");
    EXPECT_EQ(player.snapshot()["user_inventory"].size(), 1u);

    const Value refusal = social.answerInboxRequest("2", true, player, 100);
    EXPECT_FALSE(refusal["errorVO"].isNullish());
    EXPECT_EQ(player.snapshot()["user_inventory"].size(), 1u);
    const Value inbox = social.inbox()["payload"]["requestInboxVOList"];
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(stringValueOf(inbox.at(0)["request_id"]), "2");
}

} // namespace
} // namespace tessaly::test
