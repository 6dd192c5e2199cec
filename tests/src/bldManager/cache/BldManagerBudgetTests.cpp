// The three budgets: art, still pictures and textures, and what a memory warning does to them.
#include "BldCacheFixture.h"

using namespace tessaly;
using namespace tessaly::bldtest;

namespace {

// Eviction has to undo a load completely: the entry, its share of the size and its callbacks at
// the stream all go, so that a later load starts again with a new request.
TEST_F(BldCacheTest, ShrinkingTheArtCacheToZeroDropsEveryUnkeptArtWhichIsRequestedAgainLater)
{
    const Bytes file = make(idleArt());
    // The size is taken from a separate decode of the same bytes, so the expectations follow the
    // art format instead of a fixed number.
    const std::size_t artSize = load(file)->getSize();
    auto a = building("a"), b = building("b"), kept = building("kept");
    loaded(a, file);
    loaded(b, file);
    loaded(kept, file, true);
    EXPECT_EQ(manager.bldCacheSize(), 2 * artSize) << "kept art is not counted";
    EXPECT_EQ(manager.agedArtCount(), 2u);

    manager.shrinkBLDCache(0);
    EXPECT_FALSE(manager.isArtLoaded(a));
    EXPECT_FALSE(manager.isArtLoaded(b));
    EXPECT_TRUE(manager.isArtLoaded(kept));
    EXPECT_EQ(manager.bldCacheSize(), 0u);
    EXPECT_EQ(manager.cachedArtCount(), 1u);
    ASSERT_EQ(stream.withdrawals().size(), 2u);
    EXPECT_EQ(stream.withdrawals()[0].key, "a.bld");
    EXPECT_EQ(stream.withdrawals()[1].key, "b.bld");
    // The stream gets back the same pair of callbacks that the request carried, oldest building
    // first, so an answer still under way has nobody to reach.
    for (const auto& w : stream.withdrawals()) {
        EXPECT_EQ(w.success, manager.artLoadedCallback());
        EXPECT_EQ(w.failure, manager.artFailedCallback());
    }

    Listener listener("l");
    manager.loadArt(a, IResourceStream::kClassNormal, &listener.callback, false);
    EXPECT_EQ(stream.requestCount("a.bld"), 2u);
    // The listener is called at once only for art the cache holds; here it has to wait for the
    // second answer.
    EXPECT_TRUE(listener.keys.empty());
    stream.deliver("a.bld", file);
    EXPECT_TRUE(manager.isArtLoaded(a));
    EXPECT_EQ(listener.keys, (std::vector<std::string> { "a" }));
    EXPECT_EQ(manager.bldCacheSize(), artSize);

    // The kept entry survived the shrink, so this load is served from the cache and the count
    // stays at the one request made at the start.
    manager.loadArt(kept, IResourceStream::kClassNormal, nullptr, true);
    EXPECT_EQ(stream.requestCount("kept.bld"), 1u);
}

// Use order decides, not load order: the arts arrive as a, b, c, and reading a moves it behind c,
// which leaves b as the oldest.
TEST_F(BldCacheTest, ArtLeastRecentlyUsedIsDroppedFirst)
{
    const Bytes file = make(idleArt());
    const std::size_t s = load(file)->getSize();
    auto a = building("a"), b = building("b"), c = building("c");
    loaded(a, file);
    loaded(b, file);
    loaded(c, file);
    RenderInfo info;
    ASSERT_TRUE(manager.initRenderInfo(a, 0, info)); // a use makes a the newest

    // The cache holds exactly 3 * s here and still drops one art, because trimming goes on until
    // the total is below the given size, not equal to it. The next call does the same at 2 * s and
    // leaves s.
    manager.shrinkBLDCache(3 * s);
    EXPECT_FALSE(manager.isArtLoaded(b));
    EXPECT_TRUE(manager.isArtLoaded(a));
    EXPECT_TRUE(manager.isArtLoaded(c));
    manager.shrinkBLDCache(2 * s);
    EXPECT_FALSE(manager.isArtLoaded(c));
    EXPECT_TRUE(manager.isArtLoaded(a));
    EXPECT_EQ(manager.bldCacheSize(), s);
    manager.shrinkBLDCache(s + 1); // below the budget: nothing to do
    EXPECT_TRUE(manager.isArtLoaded(a));
}

// Starts each test with three loaded buildings and no still picture made yet. The buildings are
// members with initialisers, so they exist by the time SetUp loads them.
class StillPictureTest : public BldCacheTest {
protected:
    void SetUp() override
    {
        const Bytes file = make(idleArt());
        for (const Description& d : { a, b, c })
            loaded(d, file);
    }
    // A still picture takes two bytes a pixel, so one of 16 x 16 counts as 512 bytes.
    static constexpr std::size_t kPicture = 16 * 16 * 2;
    Description a = building("a"), b = building("b"), c = building("c");
};

TEST_F(StillPictureTest, StillPictureIsMadeOnceAtTheTimeAskedAndKeptByTheCache)
{
    const BitmapData* still = manager.getCollisionImage(a, 0);
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(holds(Result<BitmapData>(*still), kBase));
    EXPECT_EQ(manager.heroCacheSize(), kPicture);
    // The time matters only when the picture is made. Building a keeps the bare base made at 0
    // even when asked at 70, whereas b, first asked at 70, gets frame 1.
    EXPECT_EQ(manager.getCollisionImage(a, 70), still) << "the kept picture is served again";
    EXPECT_EQ(manager.heroImageCount(), 1u);
    EXPECT_EQ(manager.heroCacheSize(), kPicture);

    const BitmapData* at70 = manager.getCollisionImage(b, 70);
    ASSERT_NE(at70, nullptr);
    EXPECT_TRUE(holds(Result<BitmapData>(*at70), kLit));

    // Without a description or without loaded art there is nothing to draw; the answer is null and
    // no empty entry is stored, so the count stays at the pictures of a and b.
    EXPECT_EQ(manager.getCollisionImage(nullptr, 0), nullptr);
    EXPECT_EQ(manager.getCollisionImage(building("never loaded"), 0), nullptr);
    EXPECT_EQ(manager.heroImageCount(), 2u);
}

TEST_F(StillPictureTest, StillPicturesLeastRecentlyServedGoFirstAndTheOneServedNever)
{
    // The budget is 1,536 bytes. Pictures a and b take 1,024, and c brings the total to 1,536,
    // which is not below the budget, so the oldest picture, b, goes and 1,024 remain.
    manager.setHeroCacheSizeThreshold(3 * kPicture);
    manager.getCollisionImage(a, 0);
    manager.getCollisionImage(b, 0);
    manager.getCollisionImage(a, 0); // a is now the newest
    manager.getCollisionImage(c, 0);
    EXPECT_EQ(manager.heroImageCount(), 2u);
    EXPECT_EQ(manager.heroCacheSize(), 2 * kPicture);
    const BitmapData* kept = manager.getCollisionImage(a, 0);
    EXPECT_EQ(manager.heroImageCount(), 2u) << "b was dropped, a kept";

    // A budget below one picture still serves the picture asked for.
    manager.setHeroCacheSizeThreshold(1);
    // Making b pushes out a and c, but b itself is exempt although its 512 bytes exceed the budget
    // of 1; otherwise the returned pointer would refer to a dropped picture.
    const BitmapData* only = manager.getCollisionImage(b, 0);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(manager.heroImageCount(), 1u);
    EXPECT_EQ(manager.heroCacheSize(), kPicture);
    // Only the pointer is compared. The picture of a has left the cache by now, so kept must not
    // be read through.
    EXPECT_NE(kept, nullptr);

    // The exemption belongs to the call that serves a picture; a plain shrink to zero drops the
    // last one too.
    manager.shrinkCollisionImageCache(0);
    EXPECT_EQ(manager.heroImageCount(), 0u);
    EXPECT_EQ(manager.heroCacheSize(), 0u);
}

// A texture budget before a memory warning and the one expected after it.
struct WarningCase {
    std::size_t threshold;
    std::size_t after;
};

// Printed in a few words (not as raw bytes), so test names stay the same from run to run.
void PrintTo(const WarningCase& c, std::ostream* out)
{
    *out << "threshold " << c.threshold << " then " << c.after;
}

class MemoryWarningBudget : public BldCacheTest, public testing::WithParamInterface<WarningCase> { };

// The cut is refused when its result would not stay above the floor: 2,666,668 becomes 2,000,001
// and is accepted, while 2,666,664 would become 1,999,998 and is left alone. The art and still
// picture budgets keep their defaults in all cases.
TEST_P(MemoryWarningBudget, CutsTheTextureBudgetByAQuarterWhileItStaysAboveTwoMillionBytes)
{
    manager.setTextureCacheSizeThreshold(GetParam().threshold);
    manager.onMemoryWarning();
    EXPECT_EQ(manager.textureCacheSizeThreshold(), GetParam().after);
    EXPECT_EQ(manager.bldCacheSizeThreshold(), BldManager::kDefaultBldCacheSizeThreshold);
    EXPECT_EQ(manager.heroCacheSizeThreshold(), BldManager::kDefaultHeroCacheSizeThreshold);
}

INSTANTIATE_TEST_SUITE_P(Budgets, MemoryWarningBudget,
    testing::Values(WarningCase { 33554432, 25165824 }, WarningCase { 2519424, 2519424 },
        WarningCase { 4000000, 3000000 }, WarningCase { 2666668, 2000001 }, WarningCase { 2666664, 2666664 },
        WarningCase { 1000000, 1000000 }));

TEST_F(BldCacheTest, FourWarningsFrom32MBCutTheBudgetInStepsAndEachTrimsReleasedTexturesBelowTwoMillionBytes)
{
    // 24 buildings of 256 x 256: 131,072 bytes a texture, 3,145,728 in all; two stay in use.
    constexpr std::size_t kTexture = 256 * 256 * 2;
    const Bytes file = make(plainArt(256, 256));
    std::vector<Description> buildings;
    std::vector<RenderInfo> infos;
    // All buildings use the same bytes, but each has its own key and address, so each gets its own
    // texture.
    for (int i = 0; i < 24; ++i) {
        buildings.push_back(building("b" + std::to_string(i)));
        loaded(buildings.back(), file);
        infos.push_back(renderInfo(buildings.back()));
    }
    // These two are never released. They count towards the cache size but cannot be dropped,
    // whatever the warning asks for.
    const GLuint held0 = texture(infos[0]);
    const GLuint held1 = texture(infos[1]);

    ASSERT_EQ(manager.textureCacheSizeThreshold(), 33554432u);
    // Each step is three quarters of the one before, starting from 33,554,432.
    const std::size_t steps[] = { 25165824, 18874368, 14155776, 10616832 };
    for (std::size_t expected : steps) {
        SCOPED_TRACE(expected);
        // Every other building is drawn once and let go, oldest first.
        for (std::size_t i = 2; i < infos.size(); ++i)
            manager.releaseAnimationFrameAsTexture(texture(infos[i]), false);
        // Even the smallest budget reached exceeds the 3,145,728 bytes of all textures, so those
        // dropped by the last warning are drawn again and nothing is evicted before the next one.
        ASSERT_EQ(manager.textureCacheSize(), 24 * kTexture);

        manager.onMemoryWarning();
        EXPECT_EQ(manager.textureCacheSizeThreshold(), expected);
        EXPECT_LT(manager.textureCacheSize(), BldManager::kWarningTrim);
        // Sixteen textures would be 2,097,152 bytes, still too many; fifteen are 1,966,080. The
        // nine that go are the oldest released, infos 2 to 10, which is why 10 is gone and 11
        // remains.
        EXPECT_EQ(manager.textureCacheSize(), 15 * kTexture) << "nine released textures go";
        EXPECT_FALSE(manager.isTextureCached(infos[10]));
        EXPECT_TRUE(manager.isTextureCached(infos[11]));
        EXPECT_EQ(manager.textureRefCount(held0), 1);
        EXPECT_EQ(manager.textureRefCount(held1), 1);
    }
}

TEST_F(BldCacheTest, WarningTrimsToALowerBudgetAndTrimsTheStillPictures)
{
    constexpr std::size_t kTexture = 256 * 256 * 2;
    const Bytes file = make(plainArt(256, 256));
    std::vector<RenderInfo> infos;
    std::vector<Description> buildings;
    for (int i = 0; i < 10; ++i) {
        buildings.push_back(building("b" + std::to_string(i)));
        loaded(buildings.back(), file);
        infos.push_back(renderInfo(buildings.back()));
        manager.releaseAnimationFrameAsTexture(texture(infos.back()), false);
        ASSERT_NE(manager.getCollisionImage(buildings.back(), 0), nullptr);
    }
    // Under the default budgets everything fits, so the later drops are due to the lowered budgets
    // and the warning alone.
    ASSERT_EQ(manager.textureCacheSize(), 10 * kTexture);
    ASSERT_EQ(manager.heroImageCount(), 10u);

    // The ten textures, 1,310,720 bytes, are already below the fixed trim size, so the lower
    // budget of 655,360 has to set the limit. Five textures would equal it, hence four stay; by
    // the same rule two still pictures stay under a budget of three.
    manager.setTextureCacheSizeThreshold(5 * kTexture);
    manager.setHeroCacheSizeThreshold(3 * kTexture);
    manager.onMemoryWarning();
    EXPECT_EQ(manager.textureCacheSizeThreshold(), 5 * kTexture) << "a quarter less would be 491,520";
    EXPECT_EQ(manager.textureCacheSize(), 4 * kTexture);
    EXPECT_EQ(manager.heroCacheSize(), 2 * kTexture);
    EXPECT_EQ(manager.heroImageCount(), 2u);
}

} // namespace
