/*
 * Talks to a running development server over HTTP as the game client does, and checks both the
 * answers and what the server remembers of them. Commands go out as remoting packets through
 * GatewayClient, which also sorts replies into short texts such as "reply" or "error 404 notify".
 * The server() handle is the other way in: it writes fixtures, reads the request log and the
 * player's state, and resets them. One fixture class fixes the server's clock, the other gives it
 * a salt and a client version. Tests count log entries and coins from the starting state, so they
 * rely on a server no other test has used.
 */
#include "GatewayClient.h"
#include "foundation/Md5.h"
#include "foundation/StringUtils.h"
#include "foundation/UrlSession.h"
#include "support/DevServerFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

// Date checks are computed from this value, so they give the same result on whatever day the tests
// run.
constexpr std::int64_t kServerTime = 1300000000;

class DevServerTests : public DevServerFixture {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.serverTime = kServerTime;
        return options;
    }

    // Sends one command for a fixed device in the zh_cn edition. The number becomes the response
    // address of the call: 5 is logged as "/5" and answered at "/5/onResult".
    GatewayClient::Call call(const std::string& command, Value arguments = Value::array(), std::int32_t number = 1)
    {
        return GatewayClient::call(
            server().gatewayUrl() + "?mb_sig_user=dev-1&locale=zh_cn/", command, std::move(arguments), number);
    }

    HttpOutcome get(const std::string& pathAndQuery)
    {
        return GatewayClient::fetch(UrlRequest(server().url(pathAndQuery)));
    }

    // Asks the server anew each time, so a test sees the effect of the command before it. The
    // check is an EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    Value user()
    {
        const auto reply = call("user.getVO");
        EXPECT_EQ(GatewayClient::classify(reply), "reply");
        return reply.root()["payload"]["user"];
    }
};

TEST_F(DevServerTests, PublishesAnEnvironmentWhoseAddressesAnswer)
{
    auto environment = UrlSession::propertyListFromUrl(server().environmentUrl(), 10);
    ASSERT_TRUE(environment.ok()) << environment.error();
    const Value& env = *environment;
    EXPECT_EQ(env["gatewayURL"].asString(), server().url("/gateway"));
    EXPECT_EQ(env["cdnBaseURL"].asString(), server().url("/cdn"));
    // The address is a template: the client puts a version number in place of <VER>, as is done
    // with "1" further down.
    EXPECT_TRUE(contains(env["cdnCatalogAssetsXMLURL"].asString(), "<VER>"));
    EXPECT_TRUE(hasPrefix(env["biURL"].asString(), server().baseUrl()));
    EXPECT_EQ(env["biLangCode"].asString(), "zh_CN");
    // The type is checked apart from the value, so that the text "false" would not pass for the
    // boolean.
    EXPECT_TRUE(env["readLocal"].isBool());
    EXPECT_FALSE(env["readLocal"].asBool());

    // The gateway lookup the client makes with the configuration.
    auto gateway = UrlSession::fetchSynchronously(env["gatewayURL"].asString() + "?mb_sig_user=device-1", 10);
    ASSERT_TRUE(gateway.ok()) << gateway.error();
    EXPECT_EQ(gateway->status, 200);
    // The body of the lookup is the bare gateway address, with no markup or line end around it,
    // since the comparison is exact.
    EXPECT_EQ(std::string(gateway->body.begin(), gateway->body.end()), server().gatewayUrl());
    EXPECT_EQ(get("/gateway").status(), 400) << "the lookup names the device";

    // The catalogue at its versioned address, and a catalogued Chinese text at the catalogue's.
    const std::string catalogUrl
        = env["cdnBaseURL"].asString() + replaceAll(env["cdnCatalogAssetsXMLURL"].asString(), "<VER>", "1");
    const HttpOutcome catalog = GatewayClient::fetch(UrlRequest(catalogUrl));
    EXPECT_EQ(catalog.status(), 200);
    EXPECT_TRUE(contains(catalog.text(), "<k>xml/zh_tw/text_manager_panel.xml</k>"));

    // A key from the catalogue is appended directly to the catalogue address, which is in turn
    // appended to the base address. The version travels as a query parameter here, not in the
    // path.
    const std::string textUrl
        = env["cdnBaseURL"].asString() + env["cdnCatalogURL"].asString() + "xml/zh_tw/text_manager_panel.xml?v=1";
    const HttpOutcome text = GatewayClient::fetch(UrlRequest(textUrl));
    EXPECT_EQ(text.status(), 200);
    EXPECT_TRUE(contains(text.contentType(), "xml"));
    EXPECT_TRUE(contains(text.text(), "<DataManager><a1>提示</a1><a2>確定</a2>"));
}

TEST_F(DevServerTests, ServesContentFilesAndNothingBeside)
{
    EXPECT_EQ(get("/cdn/xml/zh_cn/text_manager_ui.xml").status(), 200);
    // The base address joined to a key without a separator still finds it.
    EXPECT_EQ(get("/cdn/catalog/xml/zh_cn/text_manager_ui.xml?v=9").status(), 200);
    EXPECT_EQ(get("/cdnxml/zh_cn/text_manager_ui.xml").status(), 200);
    EXPECT_EQ(get("/cdn/xml/zh_cn/missing.xml").status(), 404);
    // %2e%2e is ".." in percent-encoding. The server has to judge the decoded path, or these
    // requests would climb out of the content folder to its configuration and reply fixtures.
    EXPECT_EQ(get("/cdn/%2e%2e/devserver.json").status(), 404);
    EXPECT_EQ(get("/cdn/xml/%2e%2e/%2e%2e/replies/bootstrap.load.json").status(), 404);
    EXPECT_EQ(get("/replies/bootstrap.load.json").status(), 404);

    // A file the test adds is served from the next request on.
    ASSERT_TRUE(server().writeContentFile("img/test/fresh.png", "\x89PNG").ok());
    const HttpOutcome fresh = get("/cdn/img/test/fresh.png");
    EXPECT_EQ(fresh.status(), 200);
    EXPECT_EQ(fresh.contentType(), "image/png");
    EXPECT_EQ(fresh.text(), "\x89PNG");
}

// The demo's chapter offers run: each ends a few days after this server's clock, whatever the
// date the content was made on.
TEST_F(DevServerTests, TheDemoOffersEndAFewDaysAfterTheServersClock)
{
    const auto reply = call("stories.get_stories", Value::array(), 7);
    ASSERT_EQ(GatewayClient::classify(reply), "reply") << reply.http.text();
    const Value stories = reply.root()["dataVO"];
    // Each list has its own offset in days. With the clock at 1300000000, featured offers end at
    // 1300259200 and crystal offers at 1300432000.
    struct Case {
        const char* list;
        std::int64_t days;
    };
    for (const Case c : { Case { "featured_stories", 3 }, Case { "crystal_stories", 5 } }) {
        SCOPED_TRACE(c.list);
        // An empty list would skip the loop below and pass without checking an offer.
        ASSERT_GT(stories[c.list].size(), 0u);
        for (const Value& offer : stories[c.list].items()) {
            EXPECT_EQ(longLongValueOf(offer["end_date"]), kServerTime + c.days * 86400);
            // The client gets the finished date only; the relative number of days must not be left
            // in the reply.
            EXPECT_FALSE(offer.contains("ends_in_days"));
        }
    }
}

TEST_F(DevServerTests, EveryFixtureReachesTheClientInTheReplyEnvelope)
{
    // Names the member that carries the result and its class. Results under "dataVO" are typed
    // objects, while those under "payload" are keyed but have an empty class name.
    struct Case {
        const char* command;
        const char* member;
        const char* className;
    };
    const Case cases[] = {
        { "service_meta.get_meta_data", "payload", "" },
        { "bootstrap.load", "dataVO", "BootstrapVO" },
        { "stories.get_stories", "dataVO", "StoriesVO" },
        { "user.getVO", "payload", "" },
    };
    // Raised before each call, so the commands go out as 41 to 44. Differing numbers show that the
    // reply address is taken from the request and is not a constant.
    std::int32_t number = 40;
    for (const Case& c : cases) {
        const auto reply = call(c.command, Value::array(), ++number);
        ASSERT_EQ(GatewayClient::classify(reply), "reply") << c.command << ": " << reply.http.text();
        EXPECT_EQ(reply.target(), "/" + std::to_string(number) + "/onResult") << c.command;
        const Value root = reply.root();
        // The member is present in successful replies too, so a client cannot take its mere
        // presence for an error.
        EXPECT_TRUE(root.contains("errorVO")) << c.command;
        EXPECT_EQ(root["serverTime"].asInt(), kServerTime) << c.command;
        EXPECT_EQ(root[c.member].className(), c.className) << c.command;
        EXPECT_TRUE(root[c.member].isKeyed()) << c.command;
    }
    EXPECT_EQ(call("user.getVO").root()["payload"]["user"].className(), "UserVO");
    EXPECT_TRUE(
        call("service_meta.get_meta_data").root()["payload"]["serviceMetaCollectionVo"]["gameVersion"].isNumber());

    // A fixture the test writes answers its command at once, typed objects and all.
    ASSERT_TRUE(server()
                    .writeReply("gift.getAllGifts",
                        R"({"dataVO": {"$class": "GiftListVO", "gifts": [{"$class": "GiftVO", "gift_id": 7}]}})")
                    .ok());
    // No restart lies between writing the fixture and this call. The "$class" members of the JSON
    // come back as class names, at the top and inside the array.
    const Value gifts = call("gift.getAllGifts").root()["dataVO"];
    EXPECT_EQ(gifts.className(), "GiftListVO");
    EXPECT_EQ(gifts["gifts"].at(0)["gift_id"].asInt(), 7);
}

TEST_F(DevServerTests, UnknownCommandsAndBrokenRequestsGetAnswers)
{
    const auto unknown = call("nobody.knowsThis");
    // A command without a fixture still gets a well-formed reply with an error record, whose
    // message names the command.
    EXPECT_EQ(GatewayClient::classify(unknown), "error 404 notify");
    EXPECT_TRUE(contains(unknown.root()["errorVO"]["errMsg"].asString(), "nobody.knowsThis"));

    // The fixture can be written although it is not JSON; the fault shows only when the command is
    // called, and then as an error record.
    ASSERT_TRUE(server().writeReply("broken.fixture", "{ this is not json").ok());
    EXPECT_EQ(GatewayClient::classify(call("broken.fixture")), "error 500 notify");

    UrlRequest garbage(server().gatewayUrl(), "POST");
    garbage.setHeader("Content-Type", "application/x-amf");
    // The length has to be given: the bytes begin with a zero, and without it the string would be
    // empty and this case the same as the next one.
    garbage.setBody(std::string("\x00\x03\x00\x01\xff\xff", 6));
    EXPECT_EQ(GatewayClient::fetch(garbage).status(), 400);
    UrlRequest nothing(server().gatewayUrl(), "POST");
    EXPECT_EQ(GatewayClient::fetch(nothing).status(), 400);

    // The server is still there.
    EXPECT_EQ(GatewayClient::classify(call("user.getVO")), "reply");
    auto log = server().requestsTo("/amf");
    ASSERT_TRUE(log.ok());
    // Entries are in order of arrival: the unknown command, the broken fixture, then the garbage
    // at index 2. A request that could not be read is logged all the same, with its error.
    ASSERT_GE(log->size(), 4u);
    EXPECT_TRUE((*log)[2].contains("error"));
}

TEST_F(DevServerTests, OnlyPacketVersionsZeroAndThreeAreAnswered)
{
    // 65535 is the largest version the 16-bit field can hold.
    const std::pair<std::uint16_t, int> rows[]
        = { { 0, 200 }, { 3, 200 }, { 1, 400 }, { 2, 400 }, { 4, 400 }, { 65535, 400 } };
    for (const auto& [version, status] : rows) {
        SCOPED_TRACE(version);
        // The packet is otherwise valid and names a command that works, so the version alone
        // decides the status.
        RemotingPacket packet;
        packet.version = version;
        packet.bodies.push_back({ "user.getVO", "/1", Value::array() });
        auto bytes = packet.write();
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        UrlRequest request(server().gatewayUrl() + "?mb_sig_user=dev-1", "POST");
        request.setHeader("Content-Type", "application/x-amf");
        request.setBody(std::string(bytes->begin(), bytes->end()));
        const auto outcome = GatewayClient::fetch(request);
        EXPECT_EQ(outcome.status(), status);
        if (status == 400) {
            EXPECT_TRUE(contains(outcome.text(), "version")) << outcome.text();
        }
    }
    auto log = server().requestsTo("/amf");
    ASSERT_TRUE(log.ok());
    // One entry per row, in the order of the rows: index 1 is version 3, which was answered, and
    // index 2 is version 1, which was refused.
    ASSERT_EQ(log->size(), 6u);
    EXPECT_FALSE((*log)[1].contains("error"));
    EXPECT_TRUE((*log)[2].contains("error"));
}

TEST_F(DevServerTests, TheRequestLogRecordsWhatTheClientSent)
{
    ASSERT_EQ(
        GatewayClient::classify(call("shop.buyItems", Value::array({ "3", "12", "1", "-1", "-1", "store", "" }), 5)),
        "reply");
    // Selects the entries by command name.
    auto entries = server().requestsFor("shop.buyItems");
    ASSERT_TRUE(entries.ok()) << entries.error();
    ASSERT_EQ(entries->size(), 1u);
    const Json& entry = entries->front();
    EXPECT_EQ(entry["method"], "POST");
    EXPECT_EQ(entry["path"], "/amf");
    EXPECT_EQ(entry["response"], "/5");
    // The arguments are logged as the texts that were sent, down to the empty last one; none is
    // turned into a number.
    EXPECT_EQ(entry["arguments"], Json::parse(R"(["3", "12", "1", "-1", "-1", "store", ""])"));
    EXPECT_EQ(entry["query"]["mb_sig_user"], "***") << "identifiers are masked";
    // The slash belongs to the value the client sends and is logged with it.
    EXPECT_EQ(entry["query"]["locale"], "zh_cn/");
    EXPECT_EQ(entry["headers"]["Content-Type"], "application/x-amf");
    EXPECT_EQ(entry["amfHeaders"]["appVersion"], "1.2.5");
    // This server was given no salt, so there is nothing to check a signature against.
    EXPECT_EQ(entry["signature"], "unchecked");
    EXPECT_FALSE(entry.contains("fault"));

    ASSERT_TRUE(server().clearLog().ok());
    // Reading the log leaves no entry of its own, or it could not be empty here.
    auto cleared = server().requestLog();
    ASSERT_TRUE(cleared.ok());
    EXPECT_TRUE(cleared->empty());
}

TEST_F(DevServerTests, BuyingAndSellingShowInTheNextUserRecord)
{
    // Amounts in the user record are texts, whereas the reply to a purchase carries them as
    // numbers.
    EXPECT_EQ(user()["ingame_cash"].asString(), "5000");
    EXPECT_EQ(user()["real_cash"].asString(), "50");

    // A pavilion for 1000 silver placed at (6, 6), a cherry tree for 5 gold.
    const auto pavilion = call("shop.buyItems", Value::array({ "1", "1201", "1", "6", "6", "store", "" }));
    ASSERT_EQ(GatewayClient::classify(pavilion), "reply");
    const Value shop = pavilion.root()["dataVO"];
    EXPECT_EQ(shop.className(), "ShopVO");
    EXPECT_EQ(shop["ingame_cash"].asInt(), 4000);
    // The server gives the new piece this id, and selling needs it: it names one placed piece,
    // while "1201" names the kind.
    const std::int64_t mdid = shop["md_vos"].at(0)["mdid"].asInt();
    ASSERT_EQ(GatewayClient::classify(call("shop.buyItems", Value::array({ "1", "1010", "1", "7", "7", "store", "" }))),
        "reply");

    // Both purchases show here: 5000 - 1000 leaves 4000 silver and 50 - 5 leaves 45 gold. Each
    // price is taken from its own currency.
    EXPECT_EQ(user()["ingame_cash"].asString(), "4000");
    EXPECT_EQ(user()["real_cash"].asString(), "45");
    const Value garden = call("bootstrap.load").root()["dataVO"]["museum_decorations"];
    // The nine pieces of the demo garden (its time machine among them), then the two purchases.
    EXPECT_EQ(garden.size(), 11u);
    // New pieces are added at the end, so index 9 is the first one after the nine of the demo
    // garden.
    EXPECT_EQ(garden.at(9)["did"].asString(), "1201");
    EXPECT_EQ(garden.at(9)["loc_x"].asString(), "6");

    // Selling it back pays a fifth of its silver price.
    ASSERT_EQ(GatewayClient::classify(call("shop.sellItem", Value::array({ "1", std::to_string(mdid) }))), "reply");
    // A fifth of 1000 is 200, added to the 4000 that were left.
    EXPECT_EQ(user()["ingame_cash"].asString(), "4200");
    EXPECT_EQ(call("bootstrap.load").root()["dataVO"]["museum_decorations"].size(), 10u);

    // A wonder for 80 gold is beyond 45: refused, nothing changes.
    EXPECT_EQ(GatewayClient::classify(call("shop.buyItems", Value::array({ "1", "1303", "1", "1", "1", "store", "" }))),
        "error 402 notify");
    EXPECT_EQ(user()["real_cash"].asString(), "45");

    // The same state read past the gateway: it has to agree with what the client was told, and the
    // refused purchase must have left no piece behind.
    auto state = server().playerState();
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_EQ((*state)["user"]["ingame_cash"], "4200");
    EXPECT_EQ((*state)["museum_decorations"].size(), 10u);

    // A reset starts the player again from the bootstrap fixture.
    ASSERT_TRUE(server().resetPlayerState().ok());
    EXPECT_EQ(user()["ingame_cash"].asString(), "5000");
}

TEST_F(DevServerTests, RecordsBothAnalyticsFeeds)
{
    auto environment = UrlSession::propertyListFromUrl(server().environmentUrl(), 10);
    ASSERT_TRUE(environment.ok());
    // Fetching the environment was a request as well. Clearing the log after it leaves just the
    // two analytics requests to count below.
    ASSERT_TRUE(server().clearLog().ok());
    // The parameters are appended as they are, so the published address has to end where a query
    // can go on.
    const HttpOutcome studio
        = GatewayClient::fetch(UrlRequest((*environment)["biURL"].asString() + "app=tessaly_cn&tag=12&user_id=10001"));
    EXPECT_EQ(studio.status(), 200);

    UrlRequest partner(server().url("/itslBI/login"), "POST");
    partner.setHeader("Content-Type", "application/x-www-form-urlencoded");
    // Holds both escapes of form encoding: %5F has to arrive as an underscore and the plus sign as
    // a space.
    partner.setBody("uid=10001&level=3&locale=zh%5FCN&name=a+b");
    EXPECT_EQ(GatewayClient::fetch(partner).status(), 200);

    auto log = server().requestLog();
    ASSERT_TRUE(log.ok());
    ASSERT_EQ(log->size(), 2u);
    EXPECT_EQ((*log)[0]["feed"], "studio");
    EXPECT_EQ((*log)[0]["query"]["tag"], "12");
    EXPECT_EQ((*log)[1]["feed"], "partner");
    // The operation is the last part of the path.
    EXPECT_EQ((*log)[1]["operation"], "login");
    EXPECT_EQ((*log)[1]["form"]["level"], "3");
    EXPECT_EQ((*log)[1]["form"]["locale"], "zh_CN");
    EXPECT_EQ((*log)[1]["form"]["name"], "a b");
}

// The server under these tests has a salt, so it checks the signature of gateway calls. It also
// has a client version to announce in its replies.
class SignedDevServerTests : public DevServerFixture {
protected:
    static constexpr const char* kSalt = "devserver-test-salt";

    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.salt = kSalt;
        options.clientVersions = "1.3";
        return options;
    }

    // Builds a gateway address with a valid signature: the signed parameters in alphabetical
    // order, as name=value with nothing between them, then the salt, hashed with MD5. The locale
    // is in the address but not in the signed text. The two lists have to be changed together, or
    // the server's own hash will no longer match.
    std::string signedAddress(const std::string& user)
    {
        const std::string nonce = md5Hex(
            "apn_cert_type=200device_id=dev-1mb_sig_time=1300000000mb_sig_user=" + user + "sn_type=iphonetz=8" + kSalt);
        return server().gatewayUrl() + "?apn_cert_type=200&device_id=dev-1&locale=zh_cn/&mb_sig_nonce=" + nonce
            + "&mb_sig_time=1300000000&mb_sig_user=" + user + "&sn_type=iphone&tz=8";
    }
};

TEST_F(SignedDevServerTests, AnswersABadSignatureWithTheErrorRecordAndNeverTellsTheSalt)
{
    // The extra parameter is added after signing and the signature still holds, so the server
    // leaves it out of the signed text.
    const auto good = GatewayClient::call(signedAddress("dev-1") + "&initialAMFRequest=1", "user.getVO");
    EXPECT_EQ(GatewayClient::classify(good), "reply");

    // The signature of another user's parameters does not fit these.
    std::string forged = signedAddress("dev-1");
    // Only the user changes; the nonce is still the one computed for dev-1.
    forged = replaceAll(forged, "mb_sig_user=dev-1", "mb_sig_user=dev-2");
    const auto bad = GatewayClient::call(forged, "user.getVO");
    EXPECT_EQ(GatewayClient::classify(bad), "error 401 notify");
    EXPECT_EQ(bad.root()["errorVO"]["errMsg"].asString(), "bad signature");
    // A call without any signature parameters is refused in the same way.
    EXPECT_EQ(GatewayClient::classify(GatewayClient::call(server().gatewayUrl(), "user.getVO")), "error 401 notify");

    auto log = server().requestsFor("user.getVO");
    ASSERT_TRUE(log.ok());
    // Refused calls are logged under their command too, so all three appear.
    ASSERT_EQ(log->size(), 3u);
    EXPECT_EQ((*log)[0]["signature"], "ok");
    EXPECT_EQ((*log)[1]["signature"], "bad");
    for (const Json& entry : *log)
        EXPECT_FALSE(contains(entry.dump(), kSalt));
    // The server's own printed output is searched as well as the log.
    EXPECT_FALSE(contains(server().serverOutput(), kSalt));
}

TEST_F(SignedDevServerTests, SendsTheClientVersionsHeaderWhileConfigured)
{
    const auto withHeader = GatewayClient::call(signedAddress("dev-1"), "service_meta.get_meta_data");
    ASSERT_TRUE(withHeader.packet.ok());
    const RemotingHeader* header = withHeader.packet->header("ClientVersions");
    // Has to stop the test when the header is missing, since the next line reads through the
    // pointer.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->value.asString(), "1.3");

    // Takes effect on the running server: the next reply has no such header at all, not an empty
    // one.
    ASSERT_TRUE(server().setClientVersions(std::nullopt).ok());
    const auto without = GatewayClient::call(signedAddress("dev-1"), "service_meta.get_meta_data");
    ASSERT_TRUE(without.packet.ok());
    EXPECT_EQ(without.packet->header("ClientVersions"), nullptr);
}

// The tutorial's new player: the time machine stands mid-garden, where the step that asks for it
// points, on cells no other piece takes, and its first chapter opens with the tutorial's scene.
// The demo player keeps the time machine in its corner and the chapters as the content lists them.
// The demo player's garden, first played in the traditional edition, is spelled in its characters
// in the player's record and in the player's own row of both rankings: one garden, one spelling.
TEST_F(DevServerTests, TheDemoGardenIsSpelledInTheEditionItIsPlayedIn)
{
    // Stands in for call(), which is tied to the zh_cn edition.
    const auto callIn = [&](const std::string& command) {
        return GatewayClient::call(
            server().gatewayUrl() + "?mb_sig_user=dev-1&locale=zh_tw/", command, Value::array(), 1);
    };
    const Value bootstrap = callIn("bootstrap.load").root()["dataVO"];
    EXPECT_EQ(bootstrap["user"]["garden_name"].asString(), "晨曦花園");
    // Counted over both rankings. Without the count, a server that left the player out of them
    // would pass, as the spelling check would never run.
    std::size_t ownRows = 0;
    for (const char* board : { "global_like_gardens_leaderboard", "recommended_gardens_leaderboard" })
        for (const Value& row : bootstrap[board].items())
            if (stringValueOf(row["uid"]) == "10001") {
                EXPECT_EQ(row["garden_name"].asString(), "晨曦花園") << board;
                ++ownRows;
            }
    EXPECT_EQ(ownRows, 1u) << "the player ranks on the global board";
    EXPECT_EQ(callIn("user.getVO").root()["payload"]["user"]["garden_name"].asString(), "晨曦花園");
    // Asked later in the other edition, the garden keeps the name it was given.
    EXPECT_EQ(user()["garden_name"].asString(), "晨曦花園");
}

TEST_F(DevServerTests, TheTutorialPlayerHasItsOwnGardenAndFirstChapter)
{
    struct Case {
        const char* player;
        long long timeMachineX, timeMachineY;
        const char* firstMission;
        std::size_t chapters; // the tutorial's own chapter is left empty, so dropped
    };
    // The order matters: the first row takes the player the server starts with, and the second
    // switches the running server to another one.
    const Case cases[] = { { nullptr, 0, 0, "1001", 6 }, { "tutorial", 3, 4, "28", 5 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player ? c.player : "demo player");
        if (c.player) {
            ASSERT_TRUE(server().controlJson("/_control/player", { { "name", c.player } }));
        }
        const Value placed = call("bootstrap.load").root()["dataVO"]["museum_decorations"];
        ASSERT_TRUE(placed.isArray());
        // Holds the garden cells in use. A second insert of the same cell fails, which is how
        // overlapping pieces are found.
        std::set<std::pair<long long, long long>> taken;
        bool timeMachine = false;
        for (const Value& piece : placed.items()) {
            const long long did = longLongValueOf(piece["did"]);
            const long long x = longLongValueOf(piece["loc_x"]), y = longLongValueOf(piece["loc_y"]);
            if (did == 1502)
                continue; // the expansion sizes the garden and stands nowhere
            // These three kinds cover two cells a side, from their location towards higher x and
            // y. The tutorial's time machine at (3, 4) thus takes (3, 4), (3, 5), (4, 4) and (4,
            // 5).
            const int side = did == 1701 || did == 1201 || did == 1004 ? 2 : 1;
            for (int dx = 0; dx < side; ++dx)
                for (int dy = 0; dy < side; ++dy)
                    EXPECT_TRUE(taken.insert({ x + dx, y + dy }).second) << "two pieces on " << x + dx << "," << y + dy;
            if (did == 1701) {
                timeMachine = true;
                EXPECT_EQ(x, c.timeMachineX);
                EXPECT_EQ(y, c.timeMachineY);
            }
        }
        // The location checks in the loop run only if the piece is there, so its presence is
        // checked on its own.
        EXPECT_TRUE(timeMachine);
        const Value stories = call("stories.get_stories").root()["dataVO"]["stories"];
        ASSERT_TRUE(stories.isArray());
        EXPECT_EQ(stories.size(), c.chapters);
        const Value& first = stories.at(0)["missions"].at(0);
        EXPECT_EQ(stringValueOf(first["mid"]), c.firstMission);
        // The mission has to point back to the chapter that lists it.
        EXPECT_EQ(stringValueOf(first["parent_stid"]), stringValueOf(stories.at(0)["stid"]));
    }
}

} // namespace
} // namespace tessaly::test
