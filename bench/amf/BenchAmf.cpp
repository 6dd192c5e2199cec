// Decode and encode throughput of a bootstrap-sized reply (hundreds of typed records with
// repeated strings and nested arrays), beside a plain copy of the same bytes in the same run.
// After the table it prints each measurement as MB/s and as a ratio to the copy.

#include "amf/KeyedDecoder.h"
#include "amf/RecordRegistry.h"
#include "amf/RemotingPacket.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace tessaly;

namespace {

Value record(const char* className, Dictionary members)
{
    return Value::object(className, std::move(members));
}

Value decoration(int i)
{
    static const char* kinds[] = { "1", "2", "3", "4" };
    static const char* locales[] = { "en_US", "es_LA", "fr_FR", "de_DE", "ru_RU", "nl_NL", "pl_PL" };
    Dictionary d {
        { "did", std::to_string(1000 + i) },
        { "name", "decoration_" + std::to_string(i % 50) },
        { "kind", kinds[i % 4] },
        { "source_info", "shop" },
        { "art_extension", ".bld" },
        { "resource_path", "deco_" + std::to_string(i) },
        { "is_upgradable", i % 3 == 0 ? "1" : "0" },
        { "image_path", "shop_tile_" + std::to_string(i) + ".png" },
        { "width", std::to_string(1 + i % 4) },
        { "length", std::to_string(1 + i % 3) },
        { "unlock_level", std::to_string(i % 60) },
        { "available_in_shop", "1" },
        { "is_gift", "0" },
        { "xp", i * 5 },
        { "ingame_cash_cost", i * 100 },
        { "real_cash_cost", i % 7 },
        { "unlock_cost", 12 },
        { "animated", false },
        { "display_order", i },
        { "reputation", 1.5 * i },
        { "build_time", 3600 },
        { "neighbor_req", 0 },
        { "is_crystal_building", i % 11 == 0 },
        { "wonder_stages",
            Value::array({ Value::array({ "stage_1", 100, 200 }), Value::array({ "stage_2", 300, 400 }) }) },
    };
    for (const char* locale : locales)
        d.set(locale, "Title " + std::to_string(i % 80));
    d.set("title", "Title " + std::to_string(i % 80));
    d.set("desc", "A fine decoration for the garden, number " + std::to_string(i % 20));
    return record("DecorationVO", std::move(d));
}

Value instance(int i)
{
    return record("MuseumDecorationVO",
        {
            { "mdid", i },
            { "created_time", std::to_string(1325376000 + i) },
            { "did", std::to_string(1000 + i % 400) },
            { "loc_x", std::to_string(i % 64) },
            { "loc_y", std::to_string(i / 64) },
            { "in_use", 1 },
            { "b_rotation", "0" },
            { "cur_stage", "1" },
            { "time_to_upgrade", 0 },
            { "source_id", Value() },
            { "source_kind", "shop" },
            { "wonder_helps", Value::array() },
            { "uid", "1000123" },
            { "upgrade_stage", "0" },
        });
}

std::vector<std::uint8_t> bootstrapReply()
{
    std::vector<Value> decorations, levels, instances;
    for (int i = 0; i < 400; ++i)
        decorations.push_back(decoration(i));
    for (int i = 1; i <= 100; ++i)
        levels.push_back(record("LevelDefinitionVO",
            { { "level", i }, { "required_xp", std::to_string(i * i * 50) }, { "reward_real_cash", i % 5 },
                { "reward_ingame_cash", std::to_string(i * 250) }, { "max_energy", std::to_string(20 + i) } }));
    for (int i = 0; i < 300; ++i)
        instances.push_back(instance(i));
    Value user = record("UserVO", { { "uid", "1000123" }, { "xp", 12345 }, { "items", Value::array(instances) } });
    Value envelope = Value::dictionary({
        { "errorVO", record("ErrorVO", { { "errCode", 0 }, { "errMsg", "" }, { "errAction", "" } }) },
        { "serverTime", 1325376000.0 },
        { "questVOs", Value::array() },
        { "dataVO",
            record("BootstrapVO",
                { { "decorations", Value::array(decorations) }, { "levels", Value::array(levels) },
                    { "user", user } }) },
    });
    RemotingPacket packet;
    packet.bodies.push_back({ "/1/onResult", "null", envelope });
    return *packet.write();
}

const std::vector<std::uint8_t>& reply()
{
    static const auto bytes = bootstrapReply();
    return bytes;
}

struct BenchRecord : Record {
    explicit BenchRecord(const KeyedDecoder& coder)
        : id(coder.decodeInt("mdid"))
        , did(coder.decodeString("did").value_or(""))
    {
    }
    std::int32_t id;
    std::string did;
};

void Copy(benchmark::State& state)
{
    const auto& bytes = reply();
    std::vector<std::uint8_t> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void DecodeGeneric(benchmark::State& state)
{
    const auto& bytes = reply();
    for (auto _ : state) {
        auto packet = RemotingPacket::read(bytes);
        if (!packet)
            state.SkipWithError(packet.error().c_str());
        benchmark::DoNotOptimize(packet);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void DecodeRecords(benchmark::State& state)
{
    const auto& bytes = reply();
    RecordRegistry registry;
    registry.add<BenchRecord>("MuseumDecorationVO");
    registry.add<BenchRecord>("DecorationVO");
    for (auto _ : state) {
        auto packet = RemotingPacket::decodeReply(bytes, kParserTypeRecords, registry);
        if (!packet)
            state.SkipWithError(packet.error().c_str());
        benchmark::DoNotOptimize(packet);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void Encode(benchmark::State& state)
{
    const auto& bytes = reply();
    const RemotingPacket packet = *RemotingPacket::read(bytes);
    for (auto _ : state) {
        auto out = packet.write();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(Copy);
BENCHMARK(DecodeGeneric);
BENCHMARK(DecodeRecords);
BENCHMARK(Encode);

// Keeps each benchmark's throughput for the summary.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                rates[run.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Listing (--benchmark_list_tests) runs nothing, so nothing is built or summed up.
    if (reporter.rates.empty())
        return 0;
    std::printf("\nreply: %zu bytes\n", reply().size());
    auto copy = reporter.rates.find("Copy");
    if (copy == reporter.rates.end() || copy->second <= 0)
        return 0;
    std::printf("\n%-14s %12s %14s\n", "", "MB/s", "ratio to copy");
    for (const auto& [name, rate] : reporter.rates)
        std::printf("%-14s %12.1f %14.5f  (copy is %.0fx faster)\n", name.c_str(), rate / 1e6, rate / copy->second,
            copy->second / rate);
    return 0;
}
