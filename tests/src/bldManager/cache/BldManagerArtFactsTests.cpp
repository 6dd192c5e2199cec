// The art facts the world's building views read from the cache.
#include "BldCacheFixture.h"
#include "isoEngine/building/BldManagerArtFacts.h"

using namespace tessaly;
using namespace tessaly::bldtest;

namespace {

// While the answer is outstanding the facts must read as unknown, which differs from the frame
// count of 1 given for loaded art without such a state.
TEST_F(BldCacheTest, ArtFactsAreUnknownUntilTheArtArrivesThenReadFromIt)
{
    // Built before the request and kept throughout, so the later values show that it reads the
    // cache afresh.
    BldManagerArtFacts facts(manager);
    Listener listener("view");
    auto a = building("a");
    manager.loadArt(a, IResourceStream::kClassNormal, &listener.callback, false);
    EXPECT_EQ(facts.headerFlags(a), IBuildingArtFacts::kUnknownFlags);
    EXPECT_EQ(facts.frameCount(a, 0), IBuildingArtFacts::kUnknownFrameCount);

    const Bytes file = make(idleArt());
    stream.deliver("a.bld", file);
    // Decoding the same bytes outside the cache gives an independent value to compare with.
    const auto art = load(file);
    EXPECT_EQ(facts.headerFlags(a), art->flags());
    EXPECT_EQ(facts.frameCount(a, 0), 2) << "the idle state cycles two frames";
    EXPECT_EQ(facts.frameCount(a, 99), 1) << "a state the art lacks counts as a still picture";
    EXPECT_EQ(facts.frameCount(building("never-loaded"), 0), IBuildingArtFacts::kUnknownFrameCount);
}

} // namespace
