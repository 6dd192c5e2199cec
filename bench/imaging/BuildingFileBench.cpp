// Reading a large stateful art file (5 states, 24 frames each, 160 x 120 pixels) against plain
// zlib inflation of the very compressed streams it holds, the two taking turns in one loop; the
// ratios of their medians are printed at the end.

#include "Alternating.h"
#include "BenchSummary.h"
#include "BldWriter.h"
#include "bldManager/BuildingFile.h"
#include "foundation/StandaloneSessions.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace tessaly;
using namespace tessaly::bldtool;

namespace {

constexpr int kStates = 5;
constexpr int kFrames = 24;
constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 120;

// A scene per state: a gradient sky, a building block and a ball that moves across the frames.
Picture frame(int state, int n)
{
    Picture p(kWidth, kHeight);
    p.gradient(0, 0, int(kWidth), int(kHeight) / 2, { 90, 140, 220, 255 }, { 230, 240, 255, 255 }, true);
    p.fillRect(20, 50, 120, 60, { std::uint8_t(60 + 30 * state), 70, 50, 255 });
    p.fillRect(40 + 2 * n, 70, 12, 20, { 240, 220, 120, 255 });
    p.fillCircle(10 + (n * 140) / kFrames, 30 + int(10 * std::sin(n * 0.5)), 8, { 255, 60, 40, 255 });
    p.fillRect(0, 110, int(kWidth), 10, { 0, 0, 0, 0 });
    return p;
}

std::vector<std::uint8_t> makeArt()
{
    BldDescription d;
    d.version = 7;
    d.stateful = true;
    for (int s = 0; s < kStates; ++s) {
        BldStateArtDesc art;
        BldAnimationDesc animation { "loop", {} };
        for (int n = 0; n < kFrames; ++n) {
            art.paletted.frames.push_back(frame(s, n));
            art.header.rects.push_back({ 0, 0, int(kWidth), int(kHeight), 0, 0, true, 0 });
            if (n > 0)
                animation.frames.push_back({ n, 80 });
        }
        art.header.states = { { "s", 0, { 0 } } };
        art.header.animations = { animation };
        d.stateArt.push_back(std::move(art));
    }
    auto bytes = BldWriter::write(d);
    if (!bytes) {
        std::fprintf(stderr, "cannot make the art: %s\n", bytes.error().c_str());
        std::exit(1);
    }
    return *bytes;
}

const std::vector<std::uint8_t>& art()
{
    static const std::vector<std::uint8_t> bytes = makeArt();
    return bytes;
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The compressed header and block streams of every state, found by the file's own offsets.
const std::vector<std::pair<std::size_t, std::size_t>>& streams()
{
    static const auto list = [] {
        std::vector<std::pair<std::size_t, std::size_t>> found;
        const auto& b = art();
        for (int s = 0; s < kStates; ++s) {
            std::size_t at = u32(b, 6 + 4 * std::size_t(s)) + 4;
            const std::size_t headerLength = u32(b, at);
            found.push_back({ at + 4, headerLength });
            at += 4 + headerLength + 1;
            found.push_back({ at + 4, u32(b, at) });
        }
        return found;
    }();
    return list;
}

// Inflates every stream into `out`; answers the bytes produced.
std::size_t inflateAll(std::vector<std::uint8_t>& out)
{
    const auto& b = art();
    std::size_t produced = 0;
    for (auto [at, length] : streams()) {
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, b.data() + at, uLong(length));
        produced += size;
    }
    benchmark::DoNotOptimize(out.data());
    return produced;
}

bool loadArt()
{
    const auto& b = art();
    auto file = BuildingFile::load("bench.bld", b.data(), b.size());
    benchmark::DoNotOptimize(file);
    return file.ok();
}

bool loadAndDrawEveryFrame()
{
    const auto& b = art();
    auto file = BuildingFile::load("bench.bld", b.data(), b.size());
    if (!file)
        return false;
    for (int s = 0; s < kStates; ++s) {
        for (int n = 0; n < kFrames; ++n) {
            RenderInfo info;
            info.state = s;
            (*file)->renderInfoForFrame(info, n, s);
            auto picture = (*file)->compositeFrame(info, true);
            benchmark::DoNotOptimize(picture);
        }
    }
    return true;
}

void BM_Inflate(benchmark::State& state)
{
    std::vector<std::uint8_t> out(8 << 20);
    std::size_t produced = 0;
    for (auto _ : state)
        produced = inflateAll(out);
    state.counters["inflated_bytes"] = double(produced);
}

void BM_LoadArt(benchmark::State& state)
{
    for (auto _ : state)
        if (!loadArt())
            state.SkipWithError("the art does not load");
    state.counters["file_bytes"] = double(art().size());
}

void BM_LoadAndDrawEveryFrame(benchmark::State& state)
{
    for (auto _ : state)
        if (!loadAndDrawEveryFrame()) {
            state.SkipWithError("the art does not load");
            break;
        }
}

BENCHMARK(BM_Inflate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadArt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAndDrawEveryFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // This program runs no game: the floors it asks answer from standalone sessions of its own.
    tessaly::StandaloneSessions standalone;
    benchmark::Initialize(&argc, argv);
    bench::BenchSummary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    if (summary.ran == 0)
        return 0;
    std::printf(
        "\nart file: %zu bytes, %d states x %d frames of %u x %u\n", art().size(), kStates, kFrames, kWidth, kHeight);
    std::vector<std::uint8_t> out(8 << 20);
    constexpr int kRounds = 200;
    const bench::Paired load = bench::alternate(
        kRounds, [] { loadArt(); }, [&] { inflateAll(out); });
    const bench::Paired draw = bench::alternate(
        kRounds / 4, [] { loadAndDrawEveryFrame(); }, [&] { inflateAll(out); });
    std::printf("medians of alternating rounds, against inflating the same streams:\n");
    std::printf("  decode / inflate ratio: %.2f (%.3f ms against %.3f ms)\n", load.wallRatio(), load.project.wall * 1e3,
        load.reference.wall * 1e3);
    std::printf("  decode and draw every frame / inflate ratio: %.2f\n", draw.wallRatio());
    return 0;
}
