// Frames as shared textures: composition, reference counts, eviction, highlight and texture identity.
#include "BldCacheFixture.h"

#include <set>

using namespace tessaly;
using namespace tessaly::bldtest;

namespace {

// The cache counts the frame's own pixels at two bytes each, so one of these frames costs 16 * 16
// * 2 = 512 bytes. The budgets and totals in the eviction tests below are multiples of this
// number.
constexpr std::size_t kFrameBytes = 16 * 16 * 2; // a 16 x 16 frame of RGBA 4-4-4-4

// Starts each test with the art for building a already loaded. The tests need three distinct
// frames from it: base, the frame list {0} a new render info starts with; lit, the list {1}; and
// dim, the list {2}.
class TextureCacheTest : public BldCacheTest {
protected:
    void SetUp() override { loaded(a, make(idleArt())); }
    // Asks the recording GL layer, not the manager, so a test can tell a dropped cache entry from
    // a texture name that was really deleted.
    bool live(GLuint name) const { return gl.liveTextures().count(name) != 0; }

    Description a = building("a");
};

// Follows one texture's count through 2, 0 and back to 1, using the upload count as proof of
// whether a frame was composed or found in the cache.
TEST_F(TextureCacheTest, EachDistinctFrameIsComposedOnceAndSharedByReferenceCount)
{
    const RenderInfo base = renderInfo(a);
    std::uint32_t w = 0, h = 0;
    const GLuint first = manager.getAnimationFrameAsTexture(base, &w, &h, false);
    const GLuint second = manager.getAnimationFrameAsTexture(base, &w, &h, false);
    ASSERT_NE(first, BldManager::kNoTexture);
    EXPECT_EQ(second, first);
    EXPECT_EQ(uploads(), 1u);
    EXPECT_EQ(manager.textureRefCount(first), 2);
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 16u);
    EXPECT_TRUE(manager.isTextureCached(base));
    EXPECT_TRUE(holds(uploaded(first, 16, 16), kBase));

    // Both views let go: evictable, yet a third request before eviction reuses it.
    manager.releaseAnimationFrameAsTexture(first, false);
    // The second release brings the count to 0. The texture then joins the released ones but keeps
    // its name and pixels, which is why the next request gets the same name with the upload count
    // still at 1.
    manager.releaseAnimationFrameAsTexture(second, false);
    EXPECT_EQ(manager.textureRefCount(first), 0);
    EXPECT_EQ(manager.releasedTextureCount(), 1u);
    EXPECT_EQ(texture(base), first);
    EXPECT_EQ(uploads(), 1u);
    EXPECT_EQ(manager.textureRefCount(first), 1);
    EXPECT_EQ(manager.releasedTextureCount(), 0u);

    // The other frames are composed once each, whichever way they are reached.
    RenderInfo moving = base;
    // Advancing the resting frame by 50 lands on lit; an advance of 150, as in the render info
    // test further down, lands on the frame after it.
    ASSERT_TRUE(manager.getNextAnimationFrame(moving, 50));
    const GLuint lit = texture(moving);
    ASSERT_TRUE(manager.getFrame(moving, 2)); // frame index 2 wraps round to the first frame
    EXPECT_EQ(texture(moving), lit);
    ASSERT_TRUE(manager.getFrame(moving, 1));
    const GLuint dim = texture(moving);
    // Four requests for two more frames add two uploads at most: base, lit and dim make 3, because
    // the wrapped request for lit was answered from the cache.
    EXPECT_EQ(uploads(), 3u);
    EXPECT_EQ(std::set<GLuint>({ first, lit, dim }).size(), 3u);
    EXPECT_TRUE(holds(uploaded(lit, 16, 16), kLit));
    EXPECT_TRUE(holds(uploaded(dim, 16, 16), kDim));
    EXPECT_EQ(manager.textureCacheSize(), 3 * kFrameBytes);
}

// The picture is 12 x 5, neither side a power of two, so the texture is padded to 16 x 8. The test
// separates three sizes: the frame size reported to the caller, the padded size handed to GL and
// the bytes charged to the cache.
TEST_F(BldCacheTest, UploadsThePaddedFrameAsRgba4444WithLinearMinificationAndClampedEdges)
{
    auto b = building("b");
    loaded(b, make(plainArt(12, 5)));
    std::uint32_t w = 0, h = 0;
    const GLuint name = manager.getAnimationFrameAsTexture(renderInfo(b), &w, &h, false);
    ASSERT_NE(name, BldManager::kNoTexture);
    EXPECT_EQ(w, 12u) << "the frame's full size, not the texture's";
    EXPECT_EQ(h, 5u);
    // The charge is 12 * 5 * 2 = 120 bytes, although the padded upload covers 16 * 8 * 2 = 256.
    EXPECT_EQ(manager.textureCacheSize(), 12u * 5 * 2);

    const auto n = double(name);
    const std::vector<RecordingGl::Call> expected = {
        { "genTextures", { 1, n } },
        { "bindTexture", { GL_TEXTURE_2D, n } },
        { "texParameteri", { GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR } },
        { "texParameteri", { GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE } },
        { "texParameteri", { GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE } },
        { "texImage2D", { GL_TEXTURE_2D, 0, GL_RGBA, 16, 8, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4 } },
    };
    // Equal sizes keep the indexing below in range, and also show that loading the art and
    // composing the frame made no GL call beyond these six. The loop then fixes their order.
    ASSERT_EQ(gl.calls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(gl.calls()[i].name, expected[i].name) << i;
        // For genTextures just the count of names is compared, so the second expected argument
        // plays no part.
        if (expected[i].name == "genTextures")
            EXPECT_EQ(gl.calls()[i].args.front(), 1) << "one name";
        else
            EXPECT_EQ(gl.calls()[i].args, expected[i].args) << expected[i].name;
    }
    EXPECT_TRUE(holds(uploaded(name, 12, 5), solid(12, 5, 'R')));
}

TEST_F(TextureCacheTest, ReleasedTexturesGoLeastRecentlyReleasedFirstAndTexturesInUseNever)
{
    const GLuint base = texture(frame(a, 0, 0));
    const GLuint lit = texture(frame(a, 0, 2));
    const GLuint dim = texture(frame(a, 0, 1));
    // Lit is released before base although base was composed first, so that release order and
    // composition order give different victims.
    manager.releaseAnimationFrameAsTexture(lit, false);
    manager.releaseAnimationFrameAsTexture(base, false);
    ASSERT_EQ(manager.textureCacheSize(), 3 * kFrameBytes);

    // The cache holds exactly 1536 bytes and the limit is 1536, yet one texture goes: the total
    // has to fall below the limit, not merely meet it. Dropping lit leaves 1024, which is enough,
    // so base survives with a count of 0.
    manager.shrinkTextureCache(3 * kFrameBytes);
    EXPECT_EQ(manager.textureRefCount(lit), -1) << "released first, dropped first";
    EXPECT_FALSE(live(lit));
    EXPECT_EQ(manager.textureRefCount(base), 0);
    EXPECT_EQ(manager.textureCacheSize(), 2 * kFrameBytes);

    // No total is below 0, so this drops whatever has been released. Base goes and dim, still
    // held, keeps its 512 bytes in the cache.
    manager.shrinkTextureCache(0);
    EXPECT_EQ(manager.textureRefCount(base), -1);
    EXPECT_EQ(manager.textureRefCount(dim), 1) << "a texture in use stays";
    EXPECT_TRUE(live(dim));
    EXPECT_EQ(manager.textureCacheSize(), kFrameBytes);
    EXPECT_EQ(manager.cachedTextureCount(), 1u);
    EXPECT_EQ(gl.count("deleteTextures"), 2u);

    // A dropped frame is composed again when asked for.
    const GLuint again = texture(frame(a, 0, 2));
    // The new name is checked against kNoTexture and not against lit, since GL may hand out a
    // deleted name again. The fourth upload is the proof of a fresh composition.
    EXPECT_NE(again, BldManager::kNoTexture);
    EXPECT_EQ(uploads(), 4u);
}

TEST_F(TextureCacheTest, EachNewTextureTrimsReleasedOnesToTheBudget)
{
    // The budget is 1124 bytes: room for two frames (1024) but not for three (1536).
    manager.setTextureCacheSizeThreshold(2 * kFrameBytes + 100);
    const GLuint base = texture(frame(a, 0, 0));
    const GLuint lit = texture(frame(a, 0, 2));
    manager.releaseAnimationFrameAsTexture(base, false);
    manager.releaseAnimationFrameAsTexture(lit, false);
    // Composing dim brings the total to 1536, over the budget. The new texture's bytes count in
    // the trimming: base, released first, is dropped, and at 1024 the trimming stops before it
    // reaches lit.
    const GLuint dim = texture(frame(a, 0, 1));
    EXPECT_EQ(manager.textureRefCount(base), -1);
    EXPECT_EQ(manager.textureRefCount(lit), 0);
    EXPECT_EQ(manager.textureRefCount(dim), 1);
    EXPECT_EQ(manager.textureCacheSize(), 2 * kFrameBytes);

    // Over budget with everything in use: nothing can go.
    manager.setTextureCacheSizeThreshold(kFrameBytes);
    // Taking lit again first puts its count back to 1. Were it still released, composing base on
    // the next line would evict it under the 512 byte budget.
    EXPECT_EQ(texture(frame(a, 0, 2)), lit);
    const GLuint baseAgain = texture(frame(a, 0, 0));
    EXPECT_EQ(manager.textureCacheSize(), 3 * kFrameBytes);
    for (GLuint name : { lit, dim, baseAgain })
        EXPECT_EQ(manager.textureRefCount(name), 1);
}

// Covers the names a caller can wrongly pass: no texture, a name the cache doesn't know, a held
// name with the highlight flag, and a name released once too often.
TEST_F(TextureCacheTest, ReleasingNamesThatAreNotHeldChangesNothing)
{
    const GLuint name = texture(renderInfo(a));
    manager.releaseAnimationFrameAsTexture(BldManager::kNoTexture, false);
    manager.releaseAnimationFrameAsTexture(name + 1000, false);
    manager.releaseAnimationFrameAsTexture(name, true); // a highlight release never counts
    EXPECT_EQ(manager.textureRefCount(name), 1);
    EXPECT_EQ(manager.releasedTextureCount(), 0u);

    manager.releaseAnimationFrameAsTexture(name, false);
    // The count stops at 0 and the texture isn't listed as released a second time. A negative
    // count would clash with -1, the answer for unknown names, and a double entry could delete the
    // same texture twice.
    manager.releaseAnimationFrameAsTexture(name, false); // one release too many
    EXPECT_EQ(manager.textureRefCount(name), 0);
    EXPECT_EQ(manager.releasedTextureCount(), 1u);
    manager.shrinkTextureCache(0);
    EXPECT_EQ(gl.count("deleteTextures"), 1u);
    EXPECT_EQ(manager.textureCacheSize(), 0u);
}

// Both states have the same frame list and hash but different pictures, so the state must take
// part in the texture's identity. The two assertions on frames and hash make sure the test really
// meets that situation.
TEST_F(BldCacheTest, StatesWhoseFrameListsHashAlikeNeverShareATexture)
{
    auto b = building("b");
    loaded(b, make(twoStateArt()));
    const RenderInfo work = renderInfo(b, 0);
    const RenderInfo rotten = renderInfo(b, 1);
    ASSERT_EQ(work.frames, rotten.frames);
    ASSERT_EQ(work.hashCode, rotten.hashCode);

    const GLuint red = texture(work);
    // Looked up after the work texture is cached and before the rotten one is composed, so a cache
    // that ignored the state would answer true here.
    EXPECT_FALSE(manager.isTextureCached(rotten));
    const GLuint blue = texture(rotten);
    EXPECT_NE(red, blue);
    EXPECT_EQ(uploads(), 2u);
    EXPECT_TRUE(holds(uploaded(red, 8, 8), solid(8, 8, 'R')));
    EXPECT_TRUE(holds(uploaded(blue, 8, 8), solid(8, 8, 'B')));
}

// Here the state is the same and the lists {1, 0} and {0, 32} differ but share a hash code, so a
// lookup has to compare the lists themselves. If the hash function changes, the assertion on equal
// codes fails and a new colliding pair is needed.
TEST_F(BldCacheTest, UnequalFrameListsThatHashAlikeNeverShareATexture)
{
    const Bytes file = make(collidingListsArt());
    ASSERT_FALSE(load(file)->isPrecomposed()) << "the reader must compose these frames from the sheet";
    auto b = building("b");
    loaded(b, file);
    const RenderInfo corner = frame(b, 0, 1);
    const RenderInfo farCorner = frame(b, 0, 2);
    ASSERT_EQ(corner.frames, (std::vector<int> { 1, 0 }));
    ASSERT_EQ(farCorner.frames, (std::vector<int> { 0, 32 }));
    ASSERT_EQ(corner.hashCode, farCorner.hashCode);

    const GLuint one = texture(corner);
    const GLuint other = texture(farCorner);
    EXPECT_NE(one, other);
    // The 2 x 2 marks sit in opposite corners of the 16 x 16 frame, at 0,0 and at 14,14, so a
    // texture shared by mistake would show the wrong one.
    EXPECT_TRUE(holds(uploaded(one, 16, 16), overlay(kCollidingBase, solid(2, 2, 'B'), 0, 0)));
    EXPECT_TRUE(holds(uploaded(other, 16, 16), overlay(kCollidingBase, solid(2, 2, 'G'), 14, 14)));
}

// Equal art under two descriptions gives two textures: identity follows the building, not the
// pixels.
TEST_F(TextureCacheTest, BuildingsWithTheSameArtHaveTheirOwnTextures)
{
    auto twin = building("twin");
    loaded(twin, make(idleArt()));
    const GLuint mine = texture(renderInfo(a));
    const GLuint theirs = texture(renderInfo(twin));
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(uploads(), 2u);
}

TEST_F(BldCacheTest, HighlightIsTheOutlinedFrameInItsOwnUncachedTexture)
{
    auto b = building("b");
    loaded(b, make(plainArt(12, 5)));
    const RenderInfo info = renderInfo(b);
    const GLuint plain = texture(info);
    // Taken before the highlight is made, to show that the highlight adds nothing to the cache's
    // bytes.
    const std::size_t cachedBytes = manager.textureCacheSize();

    std::uint32_t w = 0, h = 0;
    const GLuint first = manager.getAnimationFrameAsTexture(info, &w, &h, true);
    ASSERT_NE(first, BldManager::kNoTexture);
    EXPECT_NE(first, plain) << "composed afresh although the plain frame is cached";
    EXPECT_EQ(w, 12u);
    EXPECT_EQ(h, 5u);
    EXPECT_EQ(manager.highlightTexture(), first);
    EXPECT_EQ(manager.cachedTextureCount(), 1u);
    EXPECT_EQ(manager.textureCacheSize(), cachedBytes);
    // The reference count doesn't know the highlight; -1 is the same answer a dropped texture
    // gets.
    EXPECT_EQ(manager.textureRefCount(first), -1);

    // Opaque yellow within two pixels of the picture, inside the padded 16 x 8 texture.
    Art outlined = overlay(solid(16, 8, '.'), solid(12, 5, 'R'), 0, 0);
    // The outline covers columns 12 to 13 of rows 2 to 4, then columns 2 to 13 of row 5. The rest
    // of the padding stays '.'.
    outlined = overlay(outlined, solid(2, 3, 'Y'), 12, 2);
    outlined = overlay(outlined, solid(12, 1, 'Y'), 2, 5);
    EXPECT_TRUE(holds(uploaded(first, 16, 8), outlined));

    // There is one highlight at a time, so a new request replaces and deletes the last one, even
    // for the same frame. Callers can't keep using an earlier highlight name.
    const GLuint second = texture(info, true);
    EXPECT_NE(second, first);
    EXPECT_EQ(manager.highlightTexture(), second);
    EXPECT_FALSE(gl.liveTextures().count(first)) << "the previous highlight is deleted";
    manager.releaseAnimationFrameAsTexture(second, true);
    // Releasing with either flag leaves the highlight alive, and the plain frame's count stays at
    // 1.
    manager.releaseAnimationFrameAsTexture(second, false);
    EXPECT_TRUE(gl.liveTextures().count(second));
    EXPECT_EQ(manager.textureRefCount(plain), 1);
}

TEST_F(TextureCacheTest, RenderInfosFollowTheArtAndNeedADescriptionAndAState)
{
    RenderInfo info;
    ASSERT_TRUE(manager.initRenderInfo(a, 0, info));
    EXPECT_EQ(info.description, a);
    EXPECT_EQ(info.state, 0);
    EXPECT_TRUE(info.isAnimated);
    EXPECT_EQ(info.frames, (std::vector<int> { 0 }));
    EXPECT_EQ(info.hashCode, frameListHash({ 0 }));
    // From {0}, an advance of 150 passes {1} and reaches {2}. Frame index 2 below wraps back to
    // {1}.
    ASSERT_TRUE(manager.getNextAnimationFrame(info, 150));
    EXPECT_EQ(info.frames, (std::vector<int> { 2 }));
    EXPECT_EQ(info.hashCode, frameListHash({ 2 }));
    ASSERT_TRUE(manager.getFrame(info, 2));
    EXPECT_EQ(info.frames, (std::vector<int> { 1 }));

    RenderInfo noState = info;
    noState.state = -1;
    RenderInfo noDescription = info;
    // Clears the description in the copy; info itself stays usable for the eviction checks below.
    noDescription.description.reset();
    for (RenderInfo* bad : { &noState, &noDescription }) {
        EXPECT_FALSE(manager.getFrame(*bad, 1));
        EXPECT_FALSE(manager.getNextAnimationFrame(*bad, 10));
        EXPECT_EQ(texture(*bad), BldManager::kNoTexture);
        EXPECT_EQ(texture(*bad, true), BldManager::kNoTexture);
    }
    EXPECT_FALSE(manager.isTextureCached(noDescription));

    // Once the art is evicted nothing more comes from it, cached textures included.
    EXPECT_NE(texture(info), BldManager::kNoTexture);
    // The texture of info was cached just above, so kNoTexture after this shows that the art is
    // looked up before a cached texture is returned.
    manager.shrinkBLDCache(0);
    EXPECT_FALSE(manager.getFrame(info, 2));
    EXPECT_EQ(texture(info), BldManager::kNoTexture);
    RenderInfo fresh;
    EXPECT_FALSE(manager.initRenderInfoForFrame(a, 0, fresh, 1));
    EXPECT_EQ(fresh.description, a) << "description and state are set before the art is looked up";
    EXPECT_EQ(fresh.state, 0);
}

} // namespace
