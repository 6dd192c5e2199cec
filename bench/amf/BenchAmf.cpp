// Decode and encode throughput of three replies, each beside a walk of the same bytes that checks
// every marker, length and reference index and builds nothing: the floor of the decoder's work.
// The payloads: a bootstrap-sized reply of typed records with repeated strings, a numbers-heavy
// one and a strings-heavy one. After the table it prints each measurement as MB/s and as the
// time it takes against the walk of the same payload, measured in the same run.

#include "amf/KeyedDecoder.h"
#include "amf/RecordRegistry.h"
#include "amf/RemotingPacket.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace tessaly;

namespace {

Value record(const char* className, Dictionary members)
{
    return Value::object(className, std::move(members));
}

// 24 members.
Value decoration(int i)
{
    static const char* kinds[] = { "1", "2", "3", "4" };
    return record("DecorationVO",
        {
            { "did", std::to_string(1000 + i) },
            { "name", "decoration_" + std::to_string(i % 50) },
            { "kind", kinds[i % 4] },
            { "source_info", "shop" },
            { "art_extension", ".bld" },
            { "resource_path", "deco_" + std::to_string(i) },
            { "is_upgradable", i % 3 == 0 ? "1" : "0" },
            { "image_path", "shop_tile_" + std::to_string(i % 90) + ".png" },
            { "width", std::to_string(1 + i % 4) },
            { "length", std::to_string(1 + i % 3) },
            { "unlock_level", std::to_string(i % 60) },
            { "available_in_shop", "1" },
            { "xp", i * 5 },
            { "ingame_cash_cost", i * 100 },
            { "real_cash_cost", i % 7 },
            { "animated", false },
            { "display_order", i },
            { "reputation", 1.5 * i },
            { "build_time", 3600 },
            { "is_crystal_building", i % 11 == 0 },
            { "wonder_stages",
                Value::array({ Value::array({ "stage_1", 100, 200 }), Value::array({ "stage_2", 300, 400 }) }) },
            { "title", "Title " + std::to_string(i % 80) },
            { "desc", "A fine decoration for the garden, number " + std::to_string(i % 20) },
            { "en_US", "Title " + std::to_string(i % 80) },
        });
}

// 12 members.
Value instance(int i)
{
    return record("MuseumDecorationVO",
        {
            { "mdid", i },
            { "created_time", std::to_string(1325376000 + i % 500) },
            { "did", std::to_string(1000 + i % 400) },
            { "loc_x", std::to_string(i % 64) },
            { "loc_y", std::to_string(i / 64) },
            { "in_use", 1 },
            { "b_rotation", "0" },
            { "cur_stage", "1" },
            { "time_to_upgrade", 0 },
            { "source_id", Value() },
            { "source_kind", "shop" },
            { "uid", "1000123" },
        });
}

std::vector<std::uint8_t> packetOf(Value value)
{
    RemotingPacket packet;
    packet.bodies.push_back({ "/1/onResult", "null", std::move(value) });
    return *packet.write();
}

std::vector<std::uint8_t> bootstrapReply()
{
    std::vector<Value> decorations, instances;
    for (int i = 0; i < 1200; ++i)
        decorations.push_back(decoration(i));
    for (int i = 0; i < 1500; ++i)
        instances.push_back(instance(i));
    Value user = record("UserVO", { { "uid", "1000123" }, { "xp", 12345 }, { "items", Value::array(instances) } });
    return packetOf(Value::dictionary({
        { "errorVO", record("ErrorVO", { { "errCode", 0 }, { "errMsg", "" }, { "errAction", "" } }) },
        { "serverTime", 1325376000.0 },
        { "dataVO", record("BootstrapVO", { { "decorations", Value::array(decorations) }, { "user", user } }) },
    }));
}

// Score tables: rows of integers of every width and doubles.
std::vector<std::uint8_t> numbersReply()
{
    std::vector<Value> rows;
    for (int r = 0; r < 2000; ++r) {
        std::vector<Value> row;
        for (int c = 0; c < 12; ++c)
            row.push_back(Value::integer((r * 7919 + c * 104729) % (c % 2 ? 300 : 20000000)));
        for (int c = 0; c < 4; ++c)
            row.push_back(r * 0.37 + c);
        rows.push_back(Value::array(std::move(row)));
    }
    return packetOf(Value::array(std::move(rows)));
}

// Text tables: keys and sentences, most of them distinct.
std::vector<std::uint8_t> stringsReply()
{
    std::vector<Value> rows;
    for (int r = 0; r < 3000; ++r)
        rows.push_back(Value::array({ "text_key_" + std::to_string(r),
            "The sentence number " + std::to_string(r) + " of the game's own texts, shown in a popup.",
            "short " + std::to_string(r % 40) }));
    return packetOf(Value::array(std::move(rows)));
}

enum Payload { kBootstrap, kNumbers, kStrings };
const char* const kPayloadNames[] = { "bootstrap", "numbers", "strings" };

const std::vector<std::uint8_t>& payload(std::int64_t which)
{
    static const std::vector<std::uint8_t> bytes[] = { bootstrapReply(), numbersReply(), stringsReply() };
    return bytes[which];
}

// Walks a version-3 remoting packet: every marker, length and reference index is checked against
// the bytes and the reference tables' sizes, nothing is built. Traits keep only what walking
// their objects needs.
class ByteWalk {
public:
    explicit ByteWalk(const std::vector<std::uint8_t>& bytes)
        : m_p(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
    }

    bool packet()
    {
        std::uint32_t headers, bodies;
        if (!skip(2) || !u16(headers))
            return false;
        for (std::uint32_t i = 0; i < headers; ++i)
            if (!name() || !skip(1) || !value0())
                return false;
        if (!u16(bodies))
            return false;
        for (std::uint32_t i = 0; i < bodies; ++i)
            if (!name() || !name() || !value0())
                return false;
        return true;
    }

private:
    struct Traits {
        std::uint32_t sealed;
        bool dynamic;
        bool externalizable;
    };

    bool skip(std::size_t n)
    {
        if (n > std::size_t(m_end - m_p))
            return false;
        m_p += n;
        return true;
    }
    bool u8(std::uint8_t& out)
    {
        if (m_p == m_end)
            return false;
        out = *m_p++;
        return true;
    }
    bool u16(std::uint32_t& out)
    {
        if (m_end - m_p < 2)
            return false;
        out = std::uint32_t(m_p[0]) << 8 | m_p[1];
        m_p += 2;
        return true;
    }
    bool u29(std::uint32_t& out)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 3; ++i) {
            std::uint8_t b;
            if (!u8(b))
                return false;
            if (!(b & 0x80)) {
                out = value << 7 | b;
                return true;
            }
            value = value << 7 | (b & 0x7f);
        }
        std::uint8_t last;
        if (!u8(last))
            return false;
        out = value << 8 | last;
        return true;
    }
    bool name()
    {
        std::uint32_t length;
        return u16(length) && skip(length);
    }
    // A header or body value: its stated length, then the switch to AMF3.
    bool value0()
    {
        std::uint8_t marker;
        if (!skip(4) || !u8(marker) || marker != 0x11)
            return false;
        m_strings = m_objects = 0;
        m_traits.clear();
        return value();
    }
    bool string()
    {
        bool empty;
        return string(empty);
    }
    bool string(bool& empty)
    {
        std::uint32_t header;
        if (!u29(header))
            return false;
        empty = header == 1;
        if (!(header & 1))
            return (header >> 1) < m_strings;
        if (header >> 1 != 0)
            ++m_strings;
        return skip(header >> 1);
    }
    // Key and value pairs up to the empty key.
    bool members()
    {
        for (;;) {
            bool empty;
            if (!string(empty))
                return false;
            if (empty)
                return true;
            if (!value())
                return false;
        }
    }
    // The U29 header of a referenceable value; `inlined` is false for a valid reference.
    bool header(std::uint32_t& out, bool& inlined)
    {
        if (!u29(out))
            return false;
        inlined = out & 1;
        return inlined || (out >> 1) < m_objects;
    }
    bool value()
    {
        std::uint8_t marker;
        if (!u8(marker))
            return false;
        std::uint32_t h;
        bool inlined;
        switch (marker) {
        case 0x00:
        case 0x01:
        case 0x02:
        case 0x03: return true;
        case 0x04: return u29(h);
        case 0x05: return skip(8);
        case 0x06: return string();
        case 0x07:
        case 0x0b:
        case 0x0c:
            if (!header(h, inlined))
                return false;
            m_objects += inlined;
            return !inlined || skip(h >> 1);
        case 0x08:
            if (!header(h, inlined))
                return false;
            m_objects += inlined;
            return !inlined || skip(8);
        case 0x09: {
            if (!header(h, inlined))
                return false;
            if (!inlined)
                return true;
            ++m_objects;
            if (!members())
                return false;
            for (std::uint32_t i = 0; i < h >> 1; ++i)
                if (!value())
                    return false;
            return true;
        }
        case 0x0a: return object();
        default: return false;
        }
    }
    bool object()
    {
        std::uint32_t h;
        bool inlined;
        if (!header(h, inlined))
            return false;
        if (!inlined)
            return true;
        Traits traits;
        if (!(h & 2)) {
            if ((h >> 2) >= m_traits.size())
                return false;
            traits = m_traits[h >> 2];
        } else {
            traits = { h >> 4, (h & 8) != 0, (h & 4) != 0 };
            if (!string())
                return false;
            for (std::uint32_t i = 0; i < traits.sealed; ++i)
                if (!string())
                    return false;
            m_traits.push_back(traits);
        }
        ++m_objects;
        if (traits.externalizable)
            return value();
        for (std::uint32_t i = 0; i < traits.sealed; ++i)
            if (!value())
                return false;
        return !traits.dynamic || members();
    }

    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
    std::uint32_t m_strings = 0;
    std::uint32_t m_objects = 0;
    std::vector<Traits> m_traits;
};

struct BenchRecord : Record {
    explicit BenchRecord(const KeyedDecoder& coder)
        : id(coder.decodeInt("mdid"))
        , did(coder.decodeString("did").value_or(""))
    {
    }
    std::int32_t id;
    std::string did;
};

void Walk(benchmark::State& state)
{
    const auto& bytes = payload(state.range(0));
    for (auto _ : state) {
        ByteWalk walk(bytes);
        if (!walk.packet())
            state.SkipWithError("the walk fails");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The bootstrap reply decodes as a remoting call does, its typed objects becoming records.
void Decode(benchmark::State& state)
{
    const auto& bytes = payload(state.range(0));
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
    const auto& bytes = payload(state.range(0));
    const RemotingPacket packet = *RemotingPacket::read(bytes);
    for (auto _ : state) {
        auto out = packet.write();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void payloads(benchmark::internal::Benchmark* b)
{
    b->ArgName("payload");
    for (int which : { kBootstrap, kNumbers, kStrings })
        b->Arg(which);
}

BENCHMARK(Walk)->Apply(payloads);
BENCHMARK(Decode)->Apply(payloads);
BENCHMARK(Encode)->Apply(payloads);

// Keeps each benchmark's throughput for the summary, by kind and payload.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end() || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            const auto colon = name.rfind(':');
            if (slash == std::string::npos || colon == std::string::npos)
                continue;
            rates[name.substr(0, slash)][std::stoi(name.substr(colon + 1))] = it->second.value;
        }
    }
    std::map<std::string, std::map<int, double>> rates;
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
    for (int which : { kBootstrap, kNumbers, kStrings })
        std::printf("%-10s %zu bytes\n", kPayloadNames[which], payload(which).size());
    const auto& walks = reporter.rates["Walk"];
    std::printf("\n%-8s %-10s %10s %16s\n", "", "payload", "MB/s", "time vs walk");
    for (const char* kind : { "Walk", "Decode", "Encode" }) {
        for (const auto& [which, rate] : reporter.rates[kind]) {
            auto walk = walks.find(which);
            if (walk == walks.end() || rate <= 0)
                continue;
            std::printf("%-8s %-10s %10.1f %15.2fx\n", kind, kPayloadNames[which], rate / 1e6, walk->second / rate);
        }
    }
    return 0;
}
