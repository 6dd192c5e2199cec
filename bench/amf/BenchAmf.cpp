// Decode and encode of three replies, each beside the floor of the same work measured in the same
// loop, taking turns: decoding beside a walk of the same bytes that checks every marker, length and
// reference index and builds nothing; encoding beside a byte writer that emits the same bytes from
// a prepared list of markers, lengths and byte runs (no reference tables). Decoding also beside a
// conventional AMF3 decoder (PeerAmf3Decoder.h: a std::variant tree with std::string texts,
// std::vector arrays and std::map members), the speed reference of a peer library. The payloads: a
// bootstrap-sized reply of typed records with repeated strings, a numbers-heavy one and a
// strings-heavy one. Then the decode time per typed object of replies of 100 to 100,000 objects,
// which stays flat when nothing in the decoder or the allocator grows worse with the reply's size:
// each size is measured in a fresh process of its own (this program, started again with
// --one-size), so no size finds the heap an earlier one grew, once with the allocator's own
// thresholds and once with each setting measured here (the game's first among them), and the
// strings reply against its walk and the peer decoder the same way (--one-reply), in a few rounds of those children
// taken in turns, their medians printed. Other allocators the system has installed (jemalloc,
// mimalloc) are measured the same way, preloaded into the child only: the game itself keeps the
// system's allocator.

#include "amf/KeyedDecoder.h"
#include "amf/RecordRegistry.h"
#include "amf/RemotingPacket.h"
#include "foundation/HeapSettings.h"

#include "Alternating.h"
#include "BenchSummary.h"
#include "PeerAmf3Decoder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

// One piece of a packet as the byte writer emits it: a marker byte, a big-endian 16-bit length, a
// U29 length or index, or a run of bytes copied as they are.
struct Token {
    enum Kind : std::uint8_t { U8, U16, U29, Bytes };
    Kind kind;
    std::uint32_t value; // the number, or the run's length
    const std::uint8_t* bytes;
};

// Walks a version-3 remoting packet: every marker, length and reference index is checked against
// the bytes and the reference tables' sizes, nothing is built. Traits keep only what walking
// their objects needs. With kRecord the walk also lists the packet's tokens for the byte writer.
template <bool kRecord> class ByteWalk {
public:
    explicit ByteWalk(const std::vector<std::uint8_t>& bytes, std::vector<Token>* tokens = nullptr)
        : m_p(bytes.data())
        , m_end(bytes.data() + bytes.size())
        , m_tokens(tokens)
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

    void note(Token::Kind kind, std::uint32_t value, const std::uint8_t* bytes = nullptr)
    {
        if constexpr (kRecord)
            m_tokens->push_back({ kind, value, bytes });
    }
    bool skip(std::size_t n)
    {
        if (n > std::size_t(m_end - m_p))
            return false;
        note(Token::Bytes, std::uint32_t(n), m_p);
        m_p += n;
        return true;
    }
    bool byte(std::uint8_t& out)
    {
        if (m_p == m_end)
            return false;
        out = *m_p++;
        return true;
    }
    bool u8(std::uint8_t& out)
    {
        if (!byte(out))
            return false;
        note(Token::U8, out);
        return true;
    }
    bool u16(std::uint32_t& out)
    {
        if (m_end - m_p < 2)
            return false;
        out = std::uint32_t(m_p[0]) << 8 | m_p[1];
        m_p += 2;
        note(Token::U16, out);
        return true;
    }
    bool u29(std::uint32_t& out)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 3; ++i) {
            std::uint8_t b;
            if (!byte(b))
                return false;
            if (!(b & 0x80)) {
                out = value << 7 | b;
                note(Token::U29, out);
                return true;
            }
            value = value << 7 | (b & 0x7f);
        }
        std::uint8_t last;
        if (!byte(last))
            return false;
        out = value << 8 | last;
        note(Token::U29, out);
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
    std::vector<Token>* m_tokens;
    std::uint32_t m_strings = 0;
    std::uint32_t m_objects = 0;
    std::vector<Traits> m_traits;
};

// The byte writer: the packet's bytes again from its prepared tokens, into a new buffer of the
// known size, with no reference tables and no values to look at.
std::vector<std::uint8_t> emitTokens(const std::vector<Token>& tokens, std::size_t size)
{
    std::vector<std::uint8_t> out;
    out.reserve(size);
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Token::U8: out.push_back(std::uint8_t(t.value)); break;
        case Token::U16:
            out.push_back(std::uint8_t(t.value >> 8));
            out.push_back(std::uint8_t(t.value));
            break;
        case Token::U29:
            if (t.value < 0x80) {
                out.push_back(std::uint8_t(t.value));
            } else if (t.value < 0x4000) {
                out.push_back(std::uint8_t(t.value >> 7 | 0x80));
                out.push_back(std::uint8_t(t.value & 0x7f));
            } else if (t.value < 0x200000) {
                out.push_back(std::uint8_t(t.value >> 14 | 0x80));
                out.push_back(std::uint8_t(t.value >> 7 | 0x80));
                out.push_back(std::uint8_t(t.value & 0x7f));
            } else {
                out.push_back(std::uint8_t(t.value >> 22 | 0x80));
                out.push_back(std::uint8_t(t.value >> 15 | 0x80));
                out.push_back(std::uint8_t(t.value >> 8 | 0x80));
                out.push_back(std::uint8_t(t.value));
            }
            break;
        case Token::Bytes: out.insert(out.end(), t.bytes, t.bytes + t.value); break;
        }
    }
    return out;
}

// The packet's tokens; empty when the walk fails.
std::vector<Token> tokensOf(const std::vector<std::uint8_t>& bytes)
{
    std::vector<Token> tokens;
    ByteWalk<true> walk(bytes, &tokens);
    if (!walk.packet())
        tokens.clear();
    return tokens;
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

bool walks(const std::vector<std::uint8_t>& bytes)
{
    ByteWalk<false> walk(bytes);
    return walk.packet();
}

RecordRegistry& registry()
{
    static RecordRegistry* records = [] {
        auto* r = new RecordRegistry;
        r->add<BenchRecord>("MuseumDecorationVO");
        r->add<BenchRecord>("DecorationVO");
        return r;
    }();
    return *records;
}

// The reply decodes as a remoting call does, its typed objects becoming records.
bool decodes(const std::vector<std::uint8_t>& bytes)
{
    auto packet = RemotingPacket::decodeReply(bytes, kParserTypeRecords, registry());
    benchmark::DoNotOptimize(packet);
    return packet.ok();
}

// The same bytes through the conventional decoder.
bool peerDecodes(const std::vector<std::uint8_t>& bytes)
{
    bench::peer::Packet packet;
    const bool ok = bench::peer::decodePacket(bytes, packet);
    benchmark::DoNotOptimize(packet);
    return ok;
}

void Walk(benchmark::State& state)
{
    const auto& bytes = payload(state.range(0));
    for (auto _ : state)
        if (!walks(bytes))
            state.SkipWithError("the walk fails");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void Decode(benchmark::State& state)
{
    const auto& bytes = payload(state.range(0));
    for (auto _ : state)
        if (!decodes(bytes))
            state.SkipWithError("the reply does not decode");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void PeerDecode(benchmark::State& state)
{
    const auto& bytes = payload(state.range(0));
    for (auto _ : state)
        if (!peerDecodes(bytes))
            state.SkipWithError("the peer does not decode the reply");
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

void EmitPrepared(benchmark::State& state)
{
    const auto& bytes = payload(state.range(0));
    const std::vector<Token> tokens = tokensOf(bytes);
    for (auto _ : state) {
        auto out = emitTokens(tokens, bytes.size());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// A reply of `count` typed objects (12 members each, as a player's placed decorations).
const std::vector<std::uint8_t>& objectsReply(std::int64_t count)
{
    static std::map<std::int64_t, std::vector<std::uint8_t>> replies;
    auto it = replies.find(count);
    if (it == replies.end()) {
        std::vector<Value> objects;
        objects.reserve(std::size_t(count));
        for (std::int64_t i = 0; i < count; ++i)
            objects.push_back(instance(int(i)));
        it = replies.emplace(count, packetOf(Value::array(std::move(objects)))).first;
    }
    return it->second;
}

void DecodeObjects(benchmark::State& state)
{
    const auto& bytes = objectsReply(state.range(0));
    for (auto _ : state)
        if (!decodes(bytes))
            state.SkipWithError("the reply does not decode");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void payloads(benchmark::internal::Benchmark* b)
{
    b->ArgName("payload");
    for (int which : { kBootstrap, kNumbers, kStrings })
        b->Arg(which);
}

constexpr std::int64_t kAllObjectCounts[] = { 100, 1000, 10000, 100000 };
// The two smallest in a smoke run: building and decoding the large replies is its whole cost, and
// they take the same code as the small ones.
const std::span<const std::int64_t> kObjectCounts
    = bench::smoke() ? std::span(kAllObjectCounts).first(2) : std::span(kAllObjectCounts);

void objectCounts(benchmark::internal::Benchmark* b)
{
    b->ArgName("objects");
    for (std::int64_t count : kObjectCounts)
        b->Arg(count);
}

BENCHMARK(Walk)->Apply(payloads);
BENCHMARK(Decode)->Apply(payloads);
BENCHMARK(PeerDecode)->Apply(payloads);
BENCHMARK(Encode)->Apply(payloads);
BENCHMARK(EmitPrepared)->Apply(payloads);
BENCHMARK(DecodeObjects)->Apply(objectCounts)->Unit(benchmark::kMicrosecond);

// Rounds enough for about `bytes` of work on each side.
int roundsFor(std::size_t payloadBytes, double bytes = 40e6)
{
    return bench::rounds(std::clamp(int(bytes / double(std::max<std::size_t>(payloadBytes, 1))), 9, 4001));
}

// ---- Each size in a process of its own

constexpr std::string_view kOneSize = "--one-size"; // COUNT HEAP
constexpr std::string_view kOneReply = "--one-reply"; // strings HEAP
constexpr const char* kResultTag = "result";

// How the child sets the allocator up before it builds anything.
struct HeapChoice {
    const char* name;
    const char* what;
    std::size_t trimBytes; // 0: the allocator's own
    std::size_t mapBytes;
    // A shared library preloaded into the child in place of the system's allocator (nullptr: none).
    const char* preload = nullptr;
};

const HeapChoice kHeapChoices[] = {
    { "system", "the allocator's own thresholds", 0, 0 },
    { "keep",
        "the game's, HeapSettings::keepFreedHeapForReuse(): free top kept up to 64 MiB, blocks from 4 MiB "
        "mapped, no fast lists (small freed blocks merged as they are freed)",
        HeapSettings::kTrimBytes, HeapSettings::kMapBytes },
    { "keep-large", "free top kept up to 64 MiB, blocks from 32 MiB mapped", std::size_t(64) << 20,
        std::size_t(32) << 20 },
    { "keep-fast", "the game's thresholds with the allocator's fast lists (small freed blocks swept later)",
        HeapSettings::kTrimBytes, HeapSettings::kMapBytes },
    { "jemalloc", "jemalloc preloaded, its own settings", 0, 0, "libjemalloc.so.2" },
    { "mimalloc", "mimalloc preloaded, its own settings", 0, 0, "libmimalloc.so.2" },
};

// Where the library of a preloaded allocator is installed; empty when it is not.
std::string preloadPath(const HeapChoice& choice)
{
    if (!choice.preload)
        return {};
    for (const char* dir :
        { "/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib", "/usr/local/lib" }) {
        std::filesystem::path path = std::filesystem::path(dir) / choice.preload;
        std::error_code error;
        if (std::filesystem::exists(path, error))
            return path.string();
    }
    return {};
}

const HeapChoice* heapChoice(std::string_view name)
{
    for (const HeapChoice& c : kHeapChoices)
        if (name == c.name)
            return &c;
    return nullptr;
}

void applyHeap(const HeapChoice& choice)
{
    if (std::string_view(choice.name) == "keep")
        HeapSettings::keepFreedHeapForReuse();
    else if (choice.trimBytes > 0)
        HeapSettings::setThresholds(choice.trimBytes, choice.mapBytes);
}

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The child: decode and walk of one reply in turns, then (with `withPeer`) decode and the peer
// decoder in turns; one result line on standard output.
int measureAlone(const std::vector<std::uint8_t>& bytes, long long count, bool withPeer)
{
    const int rounds = roundsFor(bytes.size(), 20e6);
    const long faults0 = minorFaults();
    const bench::Paired p = bench::alternate(
        rounds, [&] { decodes(bytes); }, [&] { walks(bytes); });
    const long faults = minorFaults() - faults0;
    if (!decodes(bytes) || !walks(bytes) || (withPeer && !peerDecodes(bytes))) {
        std::fprintf(stderr, "the reply does not decode\n");
        return 1;
    }
    bench::Paired peer;
    if (withPeer)
        peer = bench::alternate(
            rounds, [&] { decodes(bytes); }, [&] { peerDecodes(bytes); });
    std::printf("%s %lld %zu %.9g %.9g %.1f %.9g %.9g\n", kResultTag, count, bytes.size(), p.project.wall,
        p.reference.wall, double(faults) / rounds, peer.project.wall, peer.reference.wall);
    return 0;
}

int childMain(int argc, char** argv)
{
    const std::string_view mode = argv[1];
    const HeapChoice* heap = argc == 4 ? heapChoice(argv[3]) : nullptr;
    if (!heap) {
        std::fprintf(stderr, "usage: %s --one-size COUNT HEAP | --one-reply strings HEAP\n", argv[0]);
        return 2;
    }
    // As the game does first thing.
    applyHeap(*heap);
    if (mode == kOneSize) {
        const long long count = std::atoll(argv[2]);
        if (count <= 0)
            return 2;
        return measureAlone(objectsReply(count), count, false);
    }
    if (std::string_view(argv[2]) != "strings")
        return 2;
    return measureAlone(payload(kStrings), 0, true);
}

struct AloneResult {
    std::size_t bytes = 0;
    double decode = 0;
    double walk = 0;
    double faultsPerRound = 0;
    // Beside the peer decoder, in turns of their own (the strings reply only).
    double decodeBesidePeer = 0;
    double peer = 0;
};

// This program started again with `args` (with `preload` preloaded when given); its result line,
// or nothing when it failed.
std::optional<AloneResult> runAlone(const std::vector<std::string>& args, const std::string& preload = {})
{
    static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> all { self };
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
            env.emplace_back(*e);
    if (!preload.empty())
        env.push_back("LD_PRELOAD=" + preload);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(out[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto at = text.find(kResultTag);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos)
        return std::nullopt;
    AloneResult r;
    long long count = 0;
    if (std::sscanf(text.c_str() + at + std::strlen(kResultTag), "%lld %zu %lf %lf %lf %lf %lf", &count, &r.bytes,
            &r.decode, &r.walk, &r.faultsPerRound, &r.decodeBesidePeer, &r.peer)
        != 7)
        return std::nullopt;
    return r;
}

// Fresh processes per size and for the strings reply, taken in turns: one child now and then
// meets a burst of other load, and the median of a few is the figure.
// One in a smoke run: every child still starts, measures and reports once.
const int kAloneRounds = bench::smoke() ? 1 : 3;

// Per-object decode time at every size, each in a fresh process; false when a child failed.
bool objectsAlone(const HeapChoice& heap)
{
    const std::string preload = preloadPath(heap);
    if (heap.preload && preload.empty()) {
        std::printf("\nheap: %s (%s): %s is not installed, not measured\n", heap.name, heap.what, heap.preload);
        return true;
    }
    std::printf("\nheap: %s (%s)\n", heap.name, heap.what);
    const std::size_t sizes = kObjectCounts.size();
    std::vector<std::vector<AloneResult>> runs(sizes);
    std::vector<double> stringsRatios, stringsDecode, stringsPeer, stringsFaults;
    std::optional<AloneResult> strings;
    for (int round = 0; round < kAloneRounds; ++round) {
        for (std::size_t i = 0; i < sizes; ++i) {
            const long long count = static_cast<long long>(kObjectCounts[i]);
            const auto r = runAlone({ std::string(kOneSize), std::to_string(count), heap.name }, preload);
            if (!r) {
                std::printf("%10lld the child measuring it failed\n", count);
                return false;
            }
            runs[i].push_back(*r);
        }
        strings = runAlone({ std::string(kOneReply), "strings", heap.name }, preload);
        if (!strings) {
            std::printf("strings reply: the child measuring it failed\n");
            return false;
        }
        stringsRatios.push_back(strings->walk > 0 ? strings->decode / strings->walk : 0.0);
        stringsDecode.push_back(strings->decode);
        stringsFaults.push_back(strings->faultsPerRound);
        stringsPeer.push_back(strings->decodeBesidePeer > 0 ? strings->peer / strings->decodeBesidePeer : 0.0);
    }
    std::printf("%10s %12s %14s %14s %12s %14s\n", "objects", "bytes", "decode us/obj", "walk us/obj", "decode/walk",
        "faults/decode");
    double smallest = 0;
    double largest = 0;
    double smallestOwn = 0;
    double largestOwn = 0;
    for (std::size_t i = 0; i < sizes; ++i) {
        const double count = double(kObjectCounts[i]);
        std::vector<double> decode, walk, faults;
        for (const AloneResult& r : runs[i]) {
            decode.push_back(r.decode / count * 1e6);
            walk.push_back(r.walk / count * 1e6);
            faults.push_back(r.faultsPerRound);
        }
        const double perObject = bench::medianOf(decode);
        const double walkPerObject = bench::medianOf(walk);
        // The cliff can sit at any size, so the goal compares the dearest size with the cheapest.
        smallest = smallest == 0 ? perObject : std::min(smallest, perObject);
        largest = std::max(largest, perObject);
        if (walkPerObject > 0) {
            const double own = perObject / walkPerObject;
            smallestOwn = smallestOwn == 0 ? own : std::min(smallestOwn, own);
            largestOwn = std::max(largestOwn, own);
        }
        std::printf("%10lld %12zu %14.3f %14.3f %11.2fx %14.1f\n", static_cast<long long>(kObjectCounts[i]),
            runs[i].front().bytes, perObject, walkPerObject, walkPerObject > 0 ? perObject / walkPerObject : 0.0,
            bench::medianOf(faults));
    }
    const double ratio = smallest > 0 ? largest / smallest : 0.0;
    std::printf("dearest / cheapest per object: %.2f (goal <= 1.3: %s)\n", ratio, ratio <= 1.3 ? "met" : "missed");
    // A virtual processor can run a fresh process at two speeds a third apart, and the walk, which
    // allocates nothing, moves with it: each size's decode over its own process's walk shows the
    // decoder's cliff without the machine's.
    const double ownRatio = smallestOwn > 0 ? largestOwn / smallestOwn : 0.0;
    std::printf("  the same, each size's decode over its own walk: %.2f (goal <= 1.3: %s)\n", ownRatio,
        ownRatio <= 1.3 ? "met" : "missed");
    const double against = bench::medianOf(stringsRatios);
    const double pace = bench::medianOf(stringsPeer);
    std::printf("strings reply (%zu bytes): decode %.1f MB/s, %.1f faults/decode, %.2fx its walk (goal <= 5: %s), "
                "%.2fx the peer decoder's speed (goal >= 3: %s)\n",
        strings->bytes, double(strings->bytes) / bench::medianOf(stringsDecode) / 1e6, bench::medianOf(stringsFaults),
        against, against <= 5 ? "met" : "missed", pace, pace >= 3 ? "met" : "missed");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (argv[1] == kOneSize || argv[1] == kOneReply))
        return childMain(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::BenchSummary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    // Listing (--benchmark_list_tests) runs nothing, so nothing is built or summed up.
    if (summary.ran == 0)
        return 0;

    std::printf("\nEach side timed in turns in one loop; medians (MB/s of the project's side). Beside the peer:\n"
                "how many times its time the decode takes (goal at least 3x the peer's speed on every payload).\n");
    std::printf("%-10s %9s %8s %12s %16s %12s %12s %16s\n", "payload", "bytes", "decode", "decode/walk",
        "decode cpu/walk", "x peer", "encode", "encode/writer");
    for (int which : { kBootstrap, kNumbers, kStrings }) {
        const auto& bytes = payload(which);
        const int rounds = roundsFor(bytes.size());
        const bench::Paired decode = bench::alternate(
            rounds, [&] { decodes(bytes); }, [&] { walks(bytes); });
        if (!peerDecodes(bytes)) {
            std::printf("%-10s the peer decoder does not read the reply\n", kPayloadNames[which]);
            return 1;
        }
        const bench::Paired peer = bench::alternate(
            rounds, [&] { decodes(bytes); }, [&] { peerDecodes(bytes); });
        const double pace = peer.project.wall > 0 ? peer.reference.wall / peer.project.wall : 0.0;
        const RemotingPacket packet = *RemotingPacket::read(bytes);
        const std::vector<Token> tokens = tokensOf(bytes);
        if (emitTokens(tokens, bytes.size()) != bytes || *packet.write() != bytes) {
            std::printf("%-10s the byte writer or the encoder does not give the same bytes\n", kPayloadNames[which]);
            return 1;
        }
        const bench::Paired encode = bench::alternate(
            rounds,
            [&] {
                auto out = packet.write();
                benchmark::DoNotOptimize(out);
            },
            [&] {
                auto out = emitTokens(tokens, bytes.size());
                benchmark::DoNotOptimize(out);
            });
        std::printf("%-10s %9zu %8.1f %11.2fx %15.2fx %6.2fx %-4s %11.1f %15.2fx\n", kPayloadNames[which], bytes.size(),
            double(bytes.size()) / decode.project.wall / 1e6, decode.wallRatio(), decode.cpuRatio(), pace,
            pace >= 3 ? "met" : "miss", double(bytes.size()) / encode.project.wall / 1e6, encode.wallRatio());
    }

    std::printf("\nDecode time per typed object, each size in a fresh process of its own, reply and walk in "
                "turns (medians)\n");
    bool ok = true;
    for (const HeapChoice& heap : kHeapChoices)
        ok = objectsAlone(heap) && ok;
    if (!ok)
        return 1;
    return 0;
}
