// The local server against input no client of ours sends: products outside the catalogue, gold
// past the client's 32 bits, writes without a nonce, play IDs no one can type, challenges to
// strangers, and control bodies with fields of the wrong type.

#include "DevServer.h"
#include "GatewayClient.h"
#include "SavedState.h"
#include "SocialState.h"
#include "StateFile.h"
#include "StoreState.h"
#include "TempFolder.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "support/DevServerFixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;
using devserver::StoreState;

constexpr const char* kDemoPlayer = "10001"; // the demo player
// The text after the last dot is the gold this product grants, here 52, and the gold test below
// relies on that figure.
constexpr const char* kCatalogueGold52 = "Cn.Osterlin.Tessaly.GoldPurchase.52";

// The receipt as the client's credit command carries it.
std::string base64(const std::string& text)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Each step turns three bytes into four characters. The two-byte text "Ma" packs to 0x4D6100,
    // whose six-bit groups 19, 22 and 4 give "TWE", and the missing third byte becomes "=".
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::size_t left = text.size() - i;
        // Each char goes through uint8_t first, because a byte above 0x7F in a signed char would
        // otherwise spread its sign over the upper bits. The checks on left keep the reads inside
        // the text for a last group of one or two bytes.
        const std::uint32_t triple = (std::uint32_t(std::uint8_t(text[i])) << 16)
            | (left > 1 ? std::uint32_t(std::uint8_t(text[i + 1])) << 8 : 0)
            | (left > 2 ? std::uint32_t(std::uint8_t(text[i + 2])) : 0);
        out += kAlphabet[(triple >> 18) & 63];
        out += kAlphabet[(triple >> 12) & 63];
        // With one byte left both of the last characters are padding, and with two bytes left only
        // the final one is.
        out += left > 1 ? kAlphabet[(triple >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[triple & 63] : '=';
    }
    return out;
}

// The helpers return what the server answered without judging it, so a test can expect a refusal
// as easily as a success. Purchases take two steps: pay obtains a receipt over plain HTTP, and
// credit hands that receipt to the gateway to claim the gold.
class HostileInput : public DevServerFixture {
protected:
    HttpOutcome pay(const std::string& product)
    {
        UrlRequest request(server().url("/store/pay"), "POST");
        request.setHeader("Content-Type", "application/json");
        request.setBody(Json({ { "product", product } }).dump());
        return GatewayClient::fetch(request);
    }

    // The body is sent exactly as given, so a caller decides the JSON type of each field.
    HttpOutcome post(const std::string& path, const std::string& body)
    {
        UrlRequest request(server().url(path), "POST");
        request.setHeader("Content-Type", "application/json");
        request.setBody(body);
        return GatewayClient::fetch(request);
    }

    // Reads the balance through the gateway, as a client would see it. The argument stays the demo
    // player's ID even after a test has switched players, and the first test then expects the new
    // player's balance from it.
    std::int64_t gold()
    {
        auto call = GatewayClient::call(server().gatewayUrl(), "user.getVO", Value::array({ Value(kDemoPlayer) }));
        return longLongValueOf(call.root()["payload"]["user"]["real_cash"]);
    }

    GatewayClient::Call credit(const std::string& receipt)
    {
        return GatewayClient::call(
            server().gatewayUrl(), "credit.appStorePurchase", Value::array({ Value(base64(receipt)) }));
    }
};

// Checks two separate barriers: the payment refuses an unknown product, and the credit refuses a
// known one whose gold would not fit.
TEST_F(HostileInput, OnlyCatalogueProductsArePaidAndNeverPastTheClientsGold)
{
    const std::int64_t before = gold();
    // All three are outside the catalogue, and each ends in a figure that would be harmful if it
    // were taken from the name alone: a large sum, a negative one and the largest 64-bit integer.
    for (const char* product : { "not.in.the.catalogue.1000000", "Cn.gold.-5000", "x.9223372036854775807" }) {
        const HttpOutcome refused = pay(product);
        EXPECT_EQ(refused.status(), 404) << product << ": " << refused.text();
    }
    EXPECT_EQ(gold(), before);

    // A catalogue product that would carry the gold past 32 bits is refused, and its receipt stays
    // uncredited.
    ASSERT_TRUE(createFolder(server().contentFolder() / "players"));
    // The balance is set 47 below the bound of 2147483647, so the 52 gold of the product would
    // reach 2147483652, five too many. The file must exist before the control call below switches
    // to this player.
    ASSERT_TRUE(writeFileAtomically(server().contentFolder() / "players" / "rich.json",
        Json({ { "user", { { "real_cash", "2147483600" } } } }).dump()));
    ASSERT_TRUE(server().controlJson("/_control/player", { { "name", "rich" } }));
    const Json paid = Json::parse(pay(kCatalogueGold52).text(), nullptr, false);
    // The payment itself has to succeed, since otherwise there would be no receipt and the refusal
    // below would prove nothing about the bound.
    ASSERT_EQ(paid.value("state", ""), "purchased");
    auto refused = credit(paid["receipt"]);
    EXPECT_EQ(GatewayClient::classify(refused), "error 400 notify");
    // Refused for the bound it meets, not for its product.
    EXPECT_EQ(stringValueOf(refused.root()["errorVO"]["errMsg"]),
        "the credit of 52 gold would take the gold past 2147483647");
    // The credit is refused whole: the balance is not topped up to the bound.
    EXPECT_EQ(gold(), 2147483600);
    auto store = Json::parse(server().controlGet("/_control/store").value(), nullptr, false);
    // Exactly one receipt also shows that the three refused products left none behind. The check
    // has to stop the test, because the next line reads the first entry.
    ASSERT_EQ(store["receipts"].size(), 1u);
    EXPECT_EQ(store["receipts"][0]["credited"], false);
}

TEST(StoreStateTests, TheGoldOfAProductIsAPlainFigureAfterItsLastDot)
{
    // A missing figure, a sign, zero and a missing dot all give no value. So does
    // 9223372036854775807, although it fits the 64-bit result, so the accepted range ends below
    // that type's own limit.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        { "Cn.Osterlin.Tessaly.GoldPurchase.52", 52 },
        { "Tw.gold.999999999", 999999999 },
        { "Cn.gold.-5000", std::nullopt },
        { "x.9223372036854775807", std::nullopt },
        { "Cn.gold.0", std::nullopt },
        { "Cn.gold.+5", std::nullopt },
        { "Cn.gold.", std::nullopt },
        { "nodot", std::nullopt },
    };
    for (const auto& [product, gold] : cases)
        EXPECT_EQ(StoreState::goldOf(product), gold) << product;
}

TEST_F(HostileInput, AWriteWithoutANonceChangesNothingAndAReadIsStillAnswered)
{
    // Taken before the purchases, so that the comparison after them shows that neither one moved
    // the gold.
    const std::int64_t before = gold();
    // The same purchase bytes twice, unsigned.
    const UrlRequest unsignedBuy = GatewayClient::amfRequest(server().gatewayUrl() + "?mb_sig_nonce=", "shop.buyItems",
        Value::array({ "3", "11", "1", "-1", "-1", "coin_exchange_popup", "" }), 7);
    // The second post must get the same 401 as the first. A different answer would mean that the
    // refused request had left a trace, such as being remembered as already handled.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            GatewayClient::classify(GatewayClient::decode(GatewayClient::fetch(unsignedBuy))), "error 401 notify");
    EXPECT_EQ(gold(), before);

    // The address has the same empty nonce as the purchase, so the different answer comes from the
    // command: reading needs no nonce here, while buying does.
    const UrlRequest read = GatewayClient::amfRequest(
        server().gatewayUrl() + "?mb_sig_nonce=", "user.getVO", Value::array({ Value(kDemoPlayer) }), 8);
    EXPECT_EQ(GatewayClient::classify(GatewayClient::decode(GatewayClient::fetch(read))), "reply");
}

struct PlayIdCase {
    const char* what;
    // A std::string rather than a C string, so that it can carry a zero byte in its middle.
    std::string playId;
    bool taken;
};

TEST_F(HostileInput, APlayIdIsOneToFifteenVisibleCharacters)
{
    // The limit counts characters, not bytes: the fifteen CJK characters take 45 bytes in UTF-8
    // and are accepted, while sixteen Latin letters in 16 bytes are not. The zero-byte case passes
    // its length of 5, as the text would otherwise end after "ab". The control case is split into
    // two literals because "c" and "d" are hex digits and would be read as part of the \x escape.
    const PlayIdCase cases[] = {
        { "Blank", "", false },
        { "Spaces", "   ", false },
        { "IdeographicSpaces", "\u3000\u3000", false },
        { "Nul", std::string("ab\0cd", 5), false },
        { "Control",
            "ab\x07"
            "cd",
            false },
        { "BidiOverride", "\u202Eabc", false },
        { "BidiIsolate", "abc\u2066", false },
        { "NotUtf8", "ab\xff", false },
        { "SixteenCharacters", "abcdefghijklmnop", false },
        { "SixteenCjk", "花园里的茶馆花园里的茶馆花园里的", false },
        { "SixCjk", "花园里的茶馆", true },
        { "FifteenCjk", "花园里的茶馆花园里的茶馆花园里", true },
        { "Latin", "Gardener_7", true },
    };
    for (const PlayIdCase& c : cases) {
        auto set = GatewayClient::call(server().gatewayUrl(), "user.setPlayID", Value::array({ Value(c.playId) }));
        // The expectation does not stop the loop, so one run reports each play ID that is judged
        // wrongly.
        EXPECT_EQ(GatewayClient::classify(set), c.taken ? "reply" : "error 400 notify") << c.what;
    }
}

TEST_F(HostileInput, AChallengeGoesToANeighbourForAMissionThatExists)
{
    // A neighbour and a mission of the demo content, as the server itself answers them.
    auto friends = GatewayClient::call(server().gatewayUrl(), "friends.getAllFriends", Value::array({ kDemoPlayer }));
    // The loop below has no break, so the last listed user who is not the player is kept.
    std::string neighbour;
    for (const Value& each : friends.root()["payload"]["neighbors"]["list"].items())
        if (stringValueOf(each["uid"]) != kDemoPlayer)
            neighbour = stringValueOf(each["uid"]);
    auto stories = GatewayClient::call(server().gatewayUrl(), "stories.get_stories", Value::array({ kDemoPlayer }));
    const std::string mission = stringValueOf(stories.root()["dataVO"]["stories"].at(0)["missions"].at(0)["mid"]);
    // Without a real neighbour and a real mission, the refusals below would pass for the wrong
    // reason.
    ASSERT_FALSE(neighbour.empty());
    ASSERT_FALSE(mission.empty());

    // Returns only the classified answer, so each expectation below is a single comparison.
    const auto send = [&](const std::string& receiver, const std::string& mid) {
        return GatewayClient::classify(GatewayClient::call(
            server().gatewayUrl(), "challenges.send", Value::array({ Value(receiver), Value(mid) })));
    };
    // Each refused call changes one half of a valid pair. The last call sends that pair unchanged
    // and succeeds, which shows that the refusals come from the changed half.
    EXPECT_EQ(send("99999999", mission), "error 410 notify") << "no such user";
    EXPECT_EQ(send(kDemoPlayer, mission), "error 410 notify") << "the player";
    EXPECT_EQ(send(neighbour, "987654"), "error 410 notify") << "no such mission";
    EXPECT_EQ(send(neighbour, mission), "reply");
}

TEST(SocialStateChallenges, ThePlayersStoredChallengesHaveABound)
{
    // Works on the state object directly, without a server. The 40 neighbours (20000 to 20039) and
    // 10 missions (1000 to 1009) give 400 different pairs, so no challenge repeats an earlier one.
    devserver::SocialState social;
    std::vector<Value> neighbours;
    for (int i = 0; i < 40; ++i)
        neighbours.push_back(Value::dictionary({ { "uid", Value(std::to_string(20000 + i)) } }));
    std::vector<Value> missions;
    for (int i = 0; i < 10; ++i)
        missions.push_back(Value::dictionary({ { "mid", Value(std::to_string(1000 + i)) } }));
    // The neighbours are nested as in the friends reply, under payload, neighbors and list. They
    // have to be seeded before the first challenge, since a challenge goes only to a neighbour.
    social.seed(Value::dictionary({ { "payload",
        Value::dictionary(
            { { "neighbors", Value::dictionary({ { "list", Value::array(std::move(neighbours)) } }) } }) } }));
    const Value stories = Value::dictionary(
        { { "stories", Value::array({ Value::dictionary({ { "missions", Value::array(std::move(missions)) } }) }) } });
    int sent = 0;
    for (int n = 0; n < 40; ++n)
        for (int m = 0; m < 10; ++m) {
            const Value answer = social.sendChallenge(
                Value::array({ Value(std::to_string(20000 + n)), Value(std::to_string(1000 + m)) }), kDemoPlayer,
                stories);
            // The type is tested before the value is read, so an answer without a boolean success
            // counts as not sent.
            sent += answer["payload"]["success"].isBool() && answer["payload"]["success"].asBool() ? 1 : 0;
        }
    // Reaching the bound does not refuse a challenge: all 400 are accepted, and only the stored
    // list is kept short.
    EXPECT_EQ(sent, 400);
    EXPECT_LE(social.saved()["challengesSent"].size(), devserver::SocialState::kMaxChallengesSent);
}

struct WrongTypeCase {
    const char* what;
    const char* path;
    const char* body;
    const char* field;
};

TEST_F(HostileInput, AControlOrStoreFieldOfTheWrongTypeIsA400NamingIt)
{
    // The bodies are well-formed JSON, so only the type of the field can be at fault. The device
    // and payment cases name a catalogue product, so that the product gives no reason for a
    // refusal.
    const WrongTypeCase cases[] = {
        { "ReleaseAll", "/_control/release", R"({"all":"x"})", "all" },
        { "ReleaseCount", "/_control/release", R"({"count":"2"})", "count" },
        { "StoreNext", "/_control/store/next", R"({"outcome":1})", "outcome" },
        { "Player", "/_control/player", R"({"name":["a"]})", "name" },
        { "Pay", "/store/pay", R"({"product":52})", "product" },
        { "PayDevice", "/store/pay", R"({"product":"Cn.Osterlin.Tessaly.GoldPurchase.52","device_id":7})",
            "device_id" },
        { "PayPayment", "/store/pay", R"({"product":"Cn.Osterlin.Tessaly.GoldPurchase.52","payment":[1]})", "payment" },
    };
    for (const WrongTypeCase& c : cases) {
        const HttpOutcome answer = post(c.path, c.body);
        EXPECT_EQ(answer.status(), 400) << c.what << ": " << answer.text();
        // The search includes the opening quote, as in "count, so the field has to be named in
        // quotes and a chance use of the word in the message does not pass.
        EXPECT_NE(answer.text().find(std::string("\"") + c.field), std::string::npos)
            << c.what << ": " << answer.text();
    }
    // A refusal must not cost the server its life, so it has to be still running after the whole
    // series.
    EXPECT_TRUE(server().isRunning());
}

} // namespace
} // namespace tessaly::test

namespace tessaly::devserver {
namespace {

using Json = nlohmann::json;

// The server's own state file for a new player, and a server started on a copy of it.
class HostileStateFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A real start and stop produce the state file, so the cases begin from a state the server
        // wrote itself and each differs from it only where the test changes it. The server is
        // stopped before the file is read.
        DevServer first(settings("tutorial"));
        ASSERT_TRUE(first.start().ok());
        first.stop();
        auto text = StateFile::dumpJson(m_folder / "state.json");
        ASSERT_TRUE(text) << text.error();
        m_saved = Json::parse(*text);
    }

    // The tests leave the player empty when they start on a saved state, so that the player comes
    // from the file. Only SetUp names one, to create that state.
    DevServerSettings settings(const std::string& player = {})
    {
        DevServerSettings s;
        s.contentRoots = { test::DevServerProcess::demoContentFolder() };
        s.stateFile = m_folder / "state.json";
        s.startingPlayer = player;
        s.serverTime = 1'400'000'000;
        s.quiet = true;
        return s;
    }

    void writeState(const Json& state) { m_folder.write("state.json", state.dump(1)); }
    // The raw text, for checking that a refused file was not touched. readState is for comparing
    // members, where the layout of the file does not matter.
    std::string stateText()
    {
        auto text = readTextFile(m_folder / "state.json");
        return text ? *text : std::string();
    }
    // The state the server keeps, as JSON.
    Json readState()
    {
        auto text = StateFile::dumpJson(m_folder / "state.json");
        return text ? Json::parse(*text, nullptr, false) : Json();
    }

    // The test framework builds a new fixture for each test, so no test sees a state file changed
    // by another.
    test::TempFolder m_folder;
    Json m_saved;
};

struct StateCase {
    const char* name;
    std::string pointer; // the member replaced; empty: the whole state
    Json value;
    // Looked for as a part of the error message, so a case may give just the member's path or the
    // path with the complaint.
    std::string named; // what the refusal names
};

// Google Test finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileStates : public HostileStateFile, public ::testing::WithParamInterface<StateCase> { };

// The start is refused with a message naming the member, and the file keeps every byte.
TEST_P(HostileStates, AreRefusedAtStartAndTheFileKept)
{
    const StateCase& c = GetParam();
    Json state = m_saved;
    // An empty pointer refers to the whole document, so those cases replace the entire state. A
    // pointer such as /player/user/level replaces that one member and leaves the rest valid, so
    // the refusal can only be about it.
    state[Json::json_pointer(c.pointer)] = c.value;
    writeState(state);
    // Read after the bad state is written and before the server starts, so any rewrite during the
    // failed start shows as a difference.
    const std::string before = stateText();

    DevServer server(settings());
    const Status started = server.start();
    // Stops here if the start succeeded, since there would be no error message to examine below.
    ASSERT_FALSE(started.ok()) << "a state with " << c.name << " was taken";
    EXPECT_NE(started.error().find(c.named), std::string::npos) << started.error();
    // The message must also mention the command-line option that leads to the file, besides the
    // member at fault.
    EXPECT_NE(started.error().find("--state"), std::string::npos) << started.error();
    EXPECT_EQ(stateText(), before);
}

// Amounts may be stored as numbers or as text, so bad values come in both forms.
// 1180591620717411303424 is two to the power of 70, too large for any 64-bit integer, and is
// parsed from text because it cannot be written as an integer literal. The case names become part
// of the test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(DevServer, HostileStates,
    ::testing::Values(StateCase { "AnArray", "", Json::array(), "not a JSON object" },
        StateCase { "AnEmptyObject", "", Json::object(), "player is not an object" },
        StateCase { "Null", "", nullptr, "not a JSON object" },
        StateCase { "UserAnArray", "/player/user", Json::array(), "player.user is not an object" },
        StateCase { "PlacedText", "/player/placed", "x", "player.placed is not an array" },
        StateCase { "SeededText", "/player/seeded", "yes", "player.seeded" },
        StateCase { "SocialMissing", "/social", nullptr, "social is not an object" },
        StateCase { "StoreCounterText", "/store/counter", "5", "store.counter is not a whole number" },
        StateCase { "GoldLots", "/player/user/real_cash", "lots", "player.user.real_cash" },
        StateCase { "NegativeSilver", "/player/user/ingame_cash", -5, "player.user.ingame_cash" },
        StateCase { "NegativeSilverText", "/player/user/ingame_cash", "-5", "player.user.ingame_cash" },
        StateCase { "HugeEnergy", "/player/user/energy", 1e300, "player.user.energy" },
        StateCase {
            "ExperienceTwoToTheSeventy", "/player/user/xp", Json::parse("1180591620717411303424"), "player.user.xp" },
        StateCase { "LevelZero", "/player/user/level", 0, "player.user.level" },
        StateCase { "StageMinusThree", "/player/user/tutorial_stage", "-3", "player.user.tutorial_stage" },
        StateCase { "GoldInt64Max", "/player/user/real_cash", std::numeric_limits<std::int64_t>::max(),
            "player.user.real_cash" },
        StateCase { "SilverNearInt64Max", "/player/user/ingame_cash",
            std::to_string(std::numeric_limits<std::int64_t>::max() - 10), "player.user.ingame_cash" },
        StateCase { "FractionalGold", "/player/user/real_cash", 2.5, "player.user.real_cash" }),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(HostileStateFile, PlayerNamesAreCheckedWithOrWithoutAState)
{
    // An empty name, a step to the parent folder, a path separator and a line break: none may pass
    // as a player name.
    for (const char* name : { "", "../x", "a/b", "x\n" }) {
        // SetUp has already left a valid state file, and the name must be refused even when that
        // file is also given.
        for (bool withState : { false, true }) {
            std::vector<std::string> arguments
                = { "--content", test::DevServerProcess::demoContentFolder().string(), "--player", name };
            if (withState) {
                arguments.push_back("--state");
                arguments.push_back((m_folder / "state.json").string());
            }
            auto parsed = DevServerSettings::fromArguments(arguments);
            EXPECT_FALSE(parsed.ok()) << "--player \"" << name << "\"" << (withState ? " with a state" : "");
        }
    }
    // The same arguments with an ordinary name are accepted, which shows that the refusals above
    // were caused by the name.
    EXPECT_TRUE(DevServerSettings::fromArguments(
        { "--content", test::DevServerProcess::demoContentFolder().string(), "--player", "demo" })
                    .ok());
}

// Silver at the top of its range: the daily bonus is paid up to the bound and no further, as
// every sum is, and the member keeps its JSON type (a number stays a number, text stays text)
// when the server rewrites the file.
TEST_F(HostileStateFile, TheDailyBonusNeverPushesTheSilverPastItsRange)
{
    // The silver starts 10 below the bound, once as a number and once as text, so a bonus of more
    // than 10 must be cut to what fits.
    for (const Json& silver : { Json(kMaxAmount - 10), Json(std::to_string(kMaxAmount - 10)) }) {
        Json state = m_saved;
        state["player"]["user"]["ingame_cash"] = silver;
        // One earlier day is counted and the last bonus lies at time zero, so the call below,
        // which passes "2", is due and moves the count from 1 to 2.
        state["player"]["user"]["come_back_count"] = 1;
        state["player"]["user"]["daily_bonus_timestamp"] = "0";
        writeState(state);
        DevServer server(settings());
        ASSERT_TRUE(server.start().ok());
        // The user ID comes from the state, because the player here is the one SetUp created and
        // not the demo player.
        const auto call = test::GatewayClient::call(server.baseUrl() + "/amf", "newspaper.updateDailyBonusCount",
            Value::array({ Value(state["player"]["user"]["uid"].get<std::string>()), Value("2") }));
        EXPECT_EQ(test::GatewayClient::classify(call), "reply") << silver;
        // Something the server does save, so the file is written again.
        test::GatewayClient::call(
            server.baseUrl() + "/amf", "user.setGardenInfo", Value::array({ Value("Garden"), Value(2) }));
        // The server is stopped before its file is read, so that the state examined is the final
        // one.
        server.stop();
        const Json saved = readState();
        // Exactly the bound, in the form the silver started in: the bonus is neither refused nor
        // allowed to run over.
        EXPECT_EQ(saved["player"]["user"]["ingame_cash"],
            silver.is_string() ? Json(std::to_string(kMaxAmount)) : Json(kMaxAmount));
        EXPECT_EQ(saved["player"]["user"]["come_back_count"], 2);
        EXPECT_EQ(saved["player"]["user"]["garden_name"], "Garden");
    }
}

} // namespace
} // namespace tessaly::devserver
