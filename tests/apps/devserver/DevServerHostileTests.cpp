// The local server against a client that asks for more than it may: a building bought far outside
// the garden, a layout at the largest cell there is, one construction listed fifty times in one
// finish, a purchase posted twice, and sixty requests at once in a small address space.

#include "GatewayClient.h"
#include "RequestSignature.h"
#include "foundation/BuildInfo.h"
#include "foundation/StringUtils.h"
#include "support/DevServerFixture.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace tessaly::test {
namespace {

constexpr std::int64_t kNow = 1300000000;
constexpr const char* kSalt = "test-salt";
constexpr const char* kPlayer = "10001"; // the demo player
constexpr const char* kPagoda = "1202"; // 2 x 2, 2500 silver, 300 s to build

// The demo player's totals and placed pieces.
struct Totals {
    std::int64_t silver = 0;
    std::int64_t gold = 0;
    std::size_t placed = 0;
};

struct HostileCallCase {
    const char* what;
    // The call, given the mdid of a pagoda bought just before at (8, 8).
    std::function<std::pair<std::string, Value>(const std::string& pagoda)> call;
    int sends; // the same bytes, posted this often
    const char* lastAnswer; // what the last post is answered
    Totals change; // what the calls together changed
};

// A case prints as its name, so its tests keep their names from run to run.
void PrintTo(const HostileCallCase& c, std::ostream* os)
{
    *os << c.what;
}

const std::vector<HostileCallCase>& cases()
{
    static const std::vector<HostileCallCase> rows = {
        { "BuildingBoughtFarOutsideTheGarden",
            [](const std::string&) {
                return std::pair { std::string("shop.buyItems"),
                    Value::array({ "1", kPagoda, "1", "1000000000", "-5", "store", "" }) };
            },
            1, "error 400 notify", {} },
        { "LayoutAtTheLargestCell",
            [](const std::string& pagoda) {
                const Value moved = Value::object("MuseumDecorationVO",
                    Dictionary { { "mdid", Value(pagoda) }, { "loc_x", "9223372036854775807" }, { "loc_y", "0" },
                        { "b_rotation", "0" } });
                return std::pair { std::string("museum.decorate"),
                    Value::array({ kPlayer,
                        Value::object("MuseumConfigUpdateVO",
                            Dictionary {
                                { "repositioned", Value::array({ moved }) }, { "removed", Value::array() } }) }) };
            },
            1, "error 400 notify", {} },
        // 300 s left is one gold, however often the piece is named.
        { "OneConstructionListedFiftyTimes",
            [](const std::string& pagoda) {
                std::vector<Value> mdids(50, Value(pagoda));
                return std::pair { std::string("museum.upgradeDecoration"),
                    Value::array({ Value::array(std::move(mdids)), true }) };
            },
            1, "reply", { 0, 1, 0 } },
        { "PurchasePostedTwice",
            [](const std::string&) {
                return std::pair { std::string("shop.buyItems"),
                    Value::array({ "1", kPagoda, "1", "4", "8", "store", "" }) };
            },
            // Paid once: the pagoda's 2,500 silver, less the level-4 reward its experience brings
            // (400 silver and 1 gold).
            2, "error 409 notify", { 2100, -1, 1 } },
    };
    return rows;
}

class HostileCalls : public DevServerFixture, public ::testing::WithParamInterface<HostileCallCase> {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.serverTime = kNow;
        options.salt = kSalt;
        return options;
    }

    // The gateway's address signed as the client signs it, at the server's time.
    std::string signedAddress()
    {
        devserver::QueryParameters query { { "mb_sig_user", kPlayer }, { "sn_type", "iphone" },
            { "mb_sig_time", std::to_string(kNow) }, { "tz", "8" }, { "device_id", "device-1" },
            { "apn_cert_type", "200" } };
        std::string address = server().gatewayUrl() + "?";
        for (const auto& [name, value] : query)
            address += name + "=" + value + "&";
        return address + "mb_sig_nonce=" + devserver::RequestSignature::compute(query, kSalt);
    }

    // Posts the call's bytes `times` times; the last answer.
    GatewayClient::Call post(const std::string& command, Value arguments, int times = 1)
    {
        const UrlRequest request
            = GatewayClient::amfRequest(signedAddress(), command, std::move(arguments), ++m_number);
        GatewayClient::Call last;
        for (int i = 0; i < times; ++i)
            last = GatewayClient::decode(GatewayClient::fetch(request));
        return last;
    }

    Totals totals()
    {
        auto state = server().playerState();
        EXPECT_TRUE(state.ok()) << state.error();
        if (!state.ok())
            return {};
        const auto& user = (*state)["user"];
        const auto number = [](const nlohmann::json& v) {
            return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<std::int64_t>();
        };
        return { number(user["ingame_cash"]), number(user["real_cash"]), (*state)["museum_decorations"].size() };
    }

    std::int32_t m_number = 0;
};

TEST_P(HostileCalls, AreCheckedAndChargedOnce)
{
    const HostileCallCase& c = GetParam();
    const auto bought = post("shop.buyItems", Value::array({ "1", kPagoda, "1", "8", "8", "store", "" }));
    ASSERT_EQ(GatewayClient::classify(bought), "reply");
    const std::string pagoda = std::to_string(bought.root()["dataVO"]["md_vos"].at(0)["mdid"].asInt());
    const Totals before = totals();

    auto [command, arguments] = c.call(pagoda);
    const auto answer = post(command, std::move(arguments), c.sends);
    EXPECT_EQ(GatewayClient::classify(answer), c.lastAnswer);
    const Totals after = totals();
    EXPECT_EQ(before.silver - after.silver, c.change.silver);
    EXPECT_EQ(before.gold - after.gold, c.change.gold);
    EXPECT_EQ(after.placed - before.placed, c.change.placed);
}

INSTANTIATE_TEST_SUITE_P(DevServer, HostileCalls, ::testing::ValuesIn(cases()),
    [](const ::testing::TestParamInfo<HostileCallCase>& info) { return std::string(info.param.what); });

// Sixty requests inside the server at once, each kept there a moment, in a 1 GB address space: the
// workers' stacks and malloc arenas fit, and every request is answered, three times over.
class CrowdedServer : public DevServerFixture {
protected:
    void SetUp() override
    {
        // The server bounds its arenas itself: it must not inherit a bound from the test's runner.
        std::optional<std::string> arenas;
        if (const char* set = std::getenv("MALLOC_ARENA_MAX"))
            arenas = set;
        unsetenv("MALLOC_ARENA_MAX");
        DevServerFixture::SetUp();
        if (arenas)
            setenv("MALLOC_ARENA_MAX", arenas->c_str(), 1);
    }
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        if (!isSanitizerBuild()) // its shadow memory alone is past any such limit: the test is skipped
            options.addressLimitKb = 1000000;
        // Sixty readers on a loaded machine may each stall past the usual 5 s between writes: the
        // test is of memory, not of slow peers.
        options.extraArguments = { "--io-timeout", "30" };
        return options;
    }
};

TEST_F(CrowdedServer, SixtyConcurrentRequestsInALimitedAddressSpace)
{
    if (isSanitizerBuild())
        GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit";
    // Four megabytes each: every worker allocates at once, which is what makes glibc add arenas.
    constexpr std::size_t kBytes = std::size_t { 4 } << 20;
    ASSERT_TRUE(server().writeContentFile("crowd.bin", std::string(kBytes, 'c')).ok());
    // Held a moment in the server, so that the sixty are inside it together.
    ASSERT_TRUE(server().addFault({ { "path", "/cdn/crowd.bin" }, { "delayMs", 200 } }).ok());
    constexpr int kRequests = 60;
    constexpr int kRounds = 3;
    std::atomic<int> answered { 0 };
    std::mutex failuresMutex;
    std::map<std::string, int> failures; // what went wrong, how often
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> clients;
        for (int i = 0; i < kRequests; ++i) {
            clients.emplace_back([&] {
                httplib::Client client("127.0.0.1", server().port());
                client.set_read_timeout(30, 0);
                auto reply = client.Get("/cdn/crowd.bin");
                if (reply && reply->status == 200 && reply->body.size() == kBytes) {
                    ++answered;
                    return;
                }
                const std::string why = reply
                    ? "HTTP " + std::to_string(reply->status) + ", " + std::to_string(reply->body.size()) + " bytes"
                    : httplib::to_string(reply.error());
                std::lock_guard lock(failuresMutex);
                ++failures[why];
            });
        }
        for (auto& client : clients)
            client.join();
    }
    std::string why;
    for (const auto& [what, count] : failures)
        why += what + " x" + std::to_string(count) + "; ";
    EXPECT_EQ(answered.load(), kRequests * kRounds) << why << "\n" << server().serverOutput();
    EXPECT_TRUE(server().isRunning());
}

} // namespace
} // namespace tessaly::test
