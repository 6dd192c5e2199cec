// A purchase against the local server's state file as the circle grows: three servers (the
// built tessaly-devserver, or $TESSALY_DEVSERVER), each with --state and the demo garden's player
// among 10, 1,000 and 5,000 neighbours, are sent "shop.buyItems" (a building placed on a free cell,
// sold again untimed so the state keeps its size) in turns, one purchase each a round, so a burst of load on the shared
// machine meets all three alike. Prints each size's p50 and p99 (the client's wall time from the request to the decoded
// answer) and the server's processor time a purchase, and the ratios of 1,000 and 5,000 to 10.
// Goal: 5,000 neighbours at most 1.5 times 10, p50 and p99. A smoke run makes a few purchases.
#include "BenchSummary.h"
#include "GatewayClient.h"
#include "foundation/StringUtils.h"
#include "support/DevServerFixture.h"

#include "Alternating.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace tessaly;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::int64_t kSizes[] = { 10, 1000, 5000 };
const int kRounds = bench::smoke() ? 3 : 400;
// The first purchases of each server fill its caches; they are left out.
const int kSettling = bench::smoke() ? 0 : 20;
constexpr double kGoal = 1.5;
// A building of 150 silver (the demo content's "1001"), placed on a free cell.
const Value kPurchase = Value::array({ "1", "1001", "1", "0", "0", "store", "" });

struct Size {
    std::int64_t neighbours = 0;
    std::string folder;
    std::unique_ptr<test::DevServerProcess> server;
    std::vector<double> ms;
    double cpuBefore = 0;
    double cpuAfter = 0;
    std::uintmax_t stateBytes = 0;
};

std::optional<std::vector<Size>> g_sizes;
// Every folder made, removed at the end whether or not the run got through.
std::vector<std::string> g_folders;

double processCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The state as the server wrote it: the JSON file of a server before the database, or the
// database's dump.
std::optional<Json> readState(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json json = Json::parse(text, nullptr, false);
    if (json.is_object())
        return json;
    auto dumped = test::DevServerProcess::savedState(file);
    return dumped ? std::optional<Json>(*dumped) : std::nullopt;
}

test::DevServerOptions optionsFor(const fs::path& stateFile)
{
    test::DevServerOptions options;
    options.stateFile = stateFile;
    options.player = "demo";
    return options;
}

// A server whose state holds the demo player, rich in silver, among `neighbours` neighbours
// (copies of the fixture's first one under ids of their own).
Status prepare(Size& size)
{
    char made[] = "/tmp/tessaly-bench-state-XXXXXX";
    if (!mkdtemp(made))
        return Status::failure("cannot make a folder");
    size.folder = made;
    g_folders.push_back(size.folder);
    const fs::path file = fs::path(size.folder) / "server-state.json";
    {
        test::DevServerProcess seeding(optionsFor(file));
        if (Status started = seeding.start(); !started)
            return started;
        // The player and the circle are seeded by their first calls.
        for (const char* command : { "user.getVO", "friends.getAllFriends" }) {
            const auto seeded
                = test::GatewayClient::call(seeding.gatewayUrl(), command, Value::array({ Value("10001") }));
            if (test::GatewayClient::classify(seeded) != "reply")
                return Status::failure(std::string(command) + ": " + test::GatewayClient::classify(seeded));
        }
        seeding.stop();
    }
    auto state = readState(file);
    if (!state || !(*state)["social"]["neighbours"].is_array() || (*state)["social"]["neighbours"].empty()
        || !(*state)["player"]["user"].is_object())
        return Status::failure("the seeded state has no player or no neighbours");
    Json& neighbours = (*state)["social"]["neighbours"];
    const Json model = neighbours.back();
    while (std::int64_t(neighbours.size()) < size.neighbours + 1) {
        Json copy = model;
        const std::string uid = std::to_string(500000 + neighbours.size());
        for (auto* record : { &copy, copy.contains("members") ? &copy["members"] : nullptr })
            if (record && record->contains("uid"))
                (*record)["uid"] = uid;
        neighbours.push_back(std::move(copy));
    }
    (*state)["player"]["user"]["ingame_cash"] = "2000000000";
    std::error_code ignored;
    for (const char* suffix : { "-wal", "-shm" })
        fs::remove(file.string() + suffix, ignored);
    fs::remove(file, ignored);
    std::ofstream(file) << state->dump(1);
    size.server = std::make_unique<test::DevServerProcess>(optionsFor(file));
    if (Status started = size.server->start(); !started)
        return Status::failure(started.error() + " " + size.server->serverOutput());
    return {};
}

void purchase(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Size> sizes;
        for (std::int64_t neighbours : kSizes) {
            Size size;
            size.neighbours = neighbours;
            if (Status prepared = prepare(size); !prepared) {
                state.SkipWithError(("prepare " + std::to_string(neighbours) + ": " + prepared.error()).c_str());
                return;
            }
            sizes.push_back(std::move(size));
        }
        double total = 0;
        for (int round = 0; round < kRounds + kSettling; ++round) {
            for (Size& size : sizes) {
                if (round == kSettling)
                    size.cpuBefore = processCpuSeconds(size.server->pid());
                const auto start = std::chrono::steady_clock::now();
                const auto bought = test::GatewayClient::call(size.server->gatewayUrl(), "shop.buyItems", kPurchase);
                const double ms
                    = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                if (test::GatewayClient::classify(bought) != "reply") {
                    state.SkipWithError(("purchase " + std::to_string(round + 1) + " at "
                        + std::to_string(size.neighbours) + " neighbours: " + test::GatewayClient::classify(bought)
                        + " " + stringValueOf(bought.root()["errorVO"]["errMsg"]))
                                            .c_str());
                    return;
                }
                // Sold again, untimed, so the player's state keeps its size from round to round.
                const Value mdid = bought.root()["dataVO"]["md_vos"].at(0)["mdid"];
                const auto sold = test::GatewayClient::call(
                    size.server->gatewayUrl(), "shop.sellItem", Value::array({ Value("1"), mdid }));
                if (test::GatewayClient::classify(sold) != "reply") {
                    state.SkipWithError(("sale " + std::to_string(round + 1) + ": "
                        + test::GatewayClient::classify(sold) + " " + stringValueOf(sold.root()["errorVO"]["errMsg"]))
                                            .c_str());
                    return;
                }
                if (round >= kSettling) {
                    size.ms.push_back(ms);
                    total += ms / 1000;
                }
            }
        }
        for (Size& size : sizes) {
            size.cpuAfter = processCpuSeconds(size.server->pid());
            size.server->stop();
            std::error_code ignored;
            size.stateBytes = fs::file_size(fs::path(size.folder) / "server-state.json", ignored);
        }
        state.SetIterationTime(total);
        g_sizes = std::move(sizes);
    }
}

BENCHMARK(purchase)->Name("state/purchase_10_1000_5000")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(share * double(values.size())));
    return values[at];
}

} // namespace

int main(int argc, char** argv)
{
    if (!bench::runNamedBenchmarks(&argc, argv))
        return 1;
    const auto removeFolders = [] {
        for (const std::string& folder : g_folders) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    };
    if (!g_sizes) {
        removeFolders();
        return 0;
    }
    const Size& smallest = g_sizes->front();
    const double p50Small = percentile(smallest.ms, 0.5);
    const double p99Small = percentile(smallest.ms, 0.99);
    std::printf("\nA purchase (shop.buyItems) against --state, %zu in turns at each size:\n", smallest.ms.size());
    for (Size& size : *g_sizes) {
        const double p50 = percentile(size.ms, 0.5);
        const double p99 = percentile(size.ms, 0.99);
        const double cpu = size.ms.empty() ? 0 : (size.cpuAfter - size.cpuBefore) / double(size.ms.size()) * 1000;
        std::printf("  %5lld neighbours  p50 %7.2f ms  p99 %7.2f ms  server processor %6.2f ms a purchase and sale  "
                    "state %6.0f KiB  against 10: p50 %.2fx  p99 %.2fx\n",
            static_cast<long long>(size.neighbours), p50, p99, cpu, double(size.stateBytes) / 1024,
            p50Small > 0 ? p50 / p50Small : 0, p99Small > 0 ? p99 / p99Small : 0);
    }
    const Size& largest = g_sizes->back();
    const double p50Ratio = p50Small > 0 ? percentile(largest.ms, 0.5) / p50Small : 0;
    const double p99Ratio = p99Small > 0 ? percentile(largest.ms, 0.99) / p99Small : 0;
    std::printf("  5,000 against 10: p50 %.2fx  p99 %.2fx  goal <= %.1fx %s\n", p50Ratio, p99Ratio, kGoal,
        p50Ratio <= kGoal && p99Ratio <= kGoal ? "met" : "missed");
    g_sizes.reset();
    removeFolders();
    return 0;
}
