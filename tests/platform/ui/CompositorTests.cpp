#include "UiFixture.h"

#include "ui/Animation.h"
#include "ui/Compositor.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using test::UiFixture;

constexpr int W = 1024;
constexpr int H = 768;

// A garden frame of the screen's size: a diagonal pattern, part of it translucent, as GL reads
// it back (bottom row first).
std::vector<std::uint8_t> gardenPixels()
{
    std::vector<std::uint8_t> rgba(std::size_t(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * W + x) * 4];
            p[0] = std::uint8_t(x * 7 + y);
            p[1] = std::uint8_t(y * 3);
            p[2] = std::uint8_t(x ^ y);
            p[3] = (x / 64 + y / 64) % 3 == 0 ? 160 : 255;
        }
    return rgba;
}

// The ready garden's kind of screen: a garden frame under a panel with text, a row of tiles
// and a few free views; a small star on the panel turns for ever.
class CompositorTests : public UiFixture {
public:
    CompositorTests()
    {
        window->setBackgroundColor(Color::clear());
        panel->setBackgroundColor(Color::rgba(0.9, 0.85, 0.7, 0.9));
        panel->setBorderWidth(3);
        panel->setBorderColor(Color::rgba(0.4, 0.2, 0.1, 0.6));
        panel->setCornerRadius(12);
        window->addSubview(panel);
        title->setText("今日花园新闻");
        title->setFont(Font::system(28));
        title->setTextColor(Color::rgba(0.2, 0.1, 0, 1));
        panel->addSubview(title);
        for (int i = 0; i < 4; ++i) {
            auto tile = std::make_shared<View>(Rect { 30.0 + i * 140, 120, 120, 160 });
            tile->setBackgroundColor(Color::rgba(0.2 + 0.2 * i, 0.5, 0.3, 0.8));
            panel->addSubview(tile);
            tiles.push_back(tile);
        }
        star->setBackgroundColor(Color::rgba(1, 0.85, 0, 1));
        star->setCornerRadius(6);
        panel->addSubview(star);
        badge->setBackgroundColor(Color::rgba(0.8, 0.1, 0.1, 0.7));
        badge->addSubview(badgeDot);
        badgeDot->setBackgroundColor(Color::whiteColor());
        window->addSubview(badge);
        window->addSubview(banner);
        banner->setBackgroundColor(Color::rgba(0.1, 0.3, 0.8, 0.85));
    }

    void turnTheStar()
    {
        auto turn = BasicAnimation::withKeyPath("transform.rotation");
        turn->byValue = AnimValue(2 * std::numbers::pi);
        turn->repeatCount = LayerAnimation::infinity;
        turn->duration = 3;
        star->layer().addAnimation(*turn, "turn");
    }

    void compose(Compositor& c, std::uint64_t serial = 1)
    {
        PixelFrame frame { garden.data(), W, H, W * 4, true, serial };
        c.compose(*window, &frame, { W, H }, 1);
    }

    // Whether the kept picture is the one a compositor that keeps nothing draws now.
    ::testing::AssertionResult sameAsFresh()
    {
        Compositor fresh;
        compose(fresh);
        for (int y = 0; y < H; ++y)
            if (std::memcmp(tracking.pixels() + std::size_t(y) * tracking.stride(),
                    fresh.pixels() + std::size_t(y) * fresh.stride(), std::size_t(W) * 4)
                != 0) {
                for (int x = 0; x < W; ++x) {
                    auto a = pixelAt(tracking, x, y), b = pixelAt(fresh, x, y);
                    if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a)
                        return ::testing::AssertionFailure() << "the pixel at " << x << "," << y << " is stale";
                }
            }
        return ::testing::AssertionSuccess();
    }

    std::vector<std::uint8_t> garden = gardenPixels();
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect { 0, 0, W, H });
    std::shared_ptr<View> panel = std::make_shared<View>(Rect { 200, 100, 620, 420 });
    std::shared_ptr<Label> title = std::make_shared<Label>(Rect { 30, 20, 400, 50 });
    std::vector<std::shared_ptr<View>> tiles;
    std::shared_ptr<View> star = std::make_shared<View>(Rect { 560, 20, 40, 40 });
    std::shared_ptr<View> badge = std::make_shared<View>(Rect { 40, 600, 80, 80 });
    std::shared_ptr<View> badgeDot = std::make_shared<View>(Rect { 100, -20, 30, 30 }); // outside its badge
    std::shared_ptr<View> banner = std::make_shared<View>(Rect { 300, 650, 300, 60 });
    Compositor tracking;
};

TEST_F(CompositorTests, AStillGardenWithATurningStarRecomposesOnlyTheStar)
{
    turnTheStar();
    compose(tracking);
    EXPECT_EQ(tracking.composedPixels(), std::int64_t(W) * H); // the first picture is drawn whole

    // The star turns about its centre: what it sweeps is a circle through its corners, the 40-point
    // square's diagonal (57 points) across, with a pixel of edge on each side.
    const std::int64_t sweep = 62 * 62;
    for (int step = 0; step < 20; ++step) {
        advance(0.05);
        compose(tracking);
        EXPECT_GT(tracking.composedPixels(), 0) << step;
        EXPECT_LE(tracking.composedPixels(), sweep) << step;
        // Only the way down to the star is looked at: the window, the panel and the star.
        EXPECT_EQ(tracking.surveyedViews(), 3) << step;
        ASSERT_TRUE(sameAsFresh()) << step;
    }

    // Nothing turning: nothing composed.
    star->layer().removeAllAnimations();
    compose(tracking);
    advance(0.05);
    compose(tracking);
    EXPECT_EQ(tracking.composedPixels(), 0);
    EXPECT_TRUE(tracking.changedBoxes().empty());

    // A new garden frame changes the whole picture.
    compose(tracking, 2);
    EXPECT_EQ(tracking.composedPixels(), std::int64_t(W) * H);
}

// A garden frame of the picture's size is read where it is: the compositor keeps no converted copy
// of it, and what it redraws is still the frame under the views. One of another size is scaled
// once and kept until a frame of the picture's size comes again.
TEST_F(CompositorTests, AGardenFrameOfThePicturesSizeIsNotKeptTwice)
{
    turnTheStar();
    compose(tracking, 1);
    EXPECT_EQ(tracking.keptGardenBytes(), 0u);
    for (int step = 0; step < 5; ++step) {
        advance(0.05);
        compose(tracking, 1);
        ASSERT_TRUE(sameAsFresh()) << step;
    }
    std::vector<std::uint8_t> half(std::size_t(W / 2) * (H / 2) * 4, 200);
    PixelFrame small { half.data(), W / 2, H / 2, W * 2, true, 2 };
    tracking.compose(*window, &small, { W, H }, 1);
    EXPECT_EQ(tracking.keptGardenBytes(), std::size_t(W) * H * 4);
    advance(0.05);
    tracking.compose(*window, &small, { W, H }, 1);
    EXPECT_EQ(pixelAt(tracking, 5, 5).r, 200); // the small frame, scaled, under the star's redraw too
    // The frame of the picture's size again (another frame: serial 3) is drawn whole.
    compose(tracking, 3);
    EXPECT_EQ(tracking.keptGardenBytes(), 0u);
    EXPECT_EQ(tracking.composedPixels(), std::int64_t(W) * H);
    ASSERT_TRUE(sameAsFresh());
}

// A garden frame with no pixels of its own is read where it lies, a box at a time: only the boxes
// being redrawn are read, and the picture is the one drawn from the whole frame.
TEST_F(CompositorTests, AGardenFrameReadABoxAtATimeIsReadOnlyWhereItIsRedrawn)
{
    std::int64_t read = 0;
    // The frame's rows are kept bottom up; a box comes top row first.
    const auto readBox = [&](int x, int y, int width, int height, std::uint8_t* rgba) {
        for (int r = 0; r < height; ++r)
            std::memcpy(rgba + std::size_t(r) * width * 4,
                garden.data() + (std::size_t(H - 1 - (y + r)) * W + std::size_t(x)) * 4, std::size_t(width) * 4);
        read += std::int64_t(width) * height;
        return true;
    };
    const auto composeRead = [&](std::uint64_t serial) {
        PixelFrame frame { nullptr, W, H, W * 4, false, serial, readBox };
        tracking.compose(*window, &frame, { W, H }, 1);
    };
    turnTheStar();
    composeRead(1);
    EXPECT_EQ(read, std::int64_t(W) * H);
    ASSERT_TRUE(sameAsFresh());
    for (int step = 0; step < 5; ++step) {
        advance(0.05);
        read = 0;
        composeRead(1);
        EXPECT_GT(read, 0) << step;
        EXPECT_EQ(read, tracking.composedPixels()) << step;
        ASSERT_TRUE(sameAsFresh()) << step;
    }
    EXPECT_EQ(tracking.keptGardenBytes(), 0u);
}

// A bar's shimmer over a still garden: two translucent pictures, scaled to their view, taking
// turns. Each is drawn once and kept, and the garden under them is read once for that frame;
// every picture is still the one drawn afresh, and another garden frame is read again.
TEST_F(CompositorTests, AFrameAnimationOverAStillGardenDrawsEachPictureOnceAndReadsTheGardenOnce)
{
    std::int64_t read = 0;
    const auto readBox = [&](int x, int y, int width, int height, std::uint8_t* rgba) {
        for (int r = 0; r < height; ++r)
            std::memcpy(rgba + std::size_t(r) * width * 4,
                garden.data() + (std::size_t(H - 1 - (y + r)) * W + std::size_t(x)) * 4, std::size_t(width) * 4);
        read += std::int64_t(width) * height;
        return true;
    };
    const auto composeRead = [&](std::uint64_t serial) {
        PixelFrame frame { nullptr, W, H, W * 4, false, serial, readBox };
        tracking.compose(*window, &frame, { W, H }, 1);
    };
    const auto picture = [](Color colour) {
        return Image::draw({ 40, 12 }, 1, [&](GraphicsContext& ctx) {
            ctx.setFillColor(colour);
            ctx.fillRect({ 0, 0, 40, 12 });
        });
    };
    // The bar the shimmer runs over, half under it.
    auto bar = std::make_shared<View>(Rect { 600, 44, 100, 16 });
    bar->setBackgroundColor(Color::rgba(0.2, 0.6, 0.9, 0.8));
    window->addSubview(bar);
    auto shimmer = std::make_shared<ImageView>(Rect { 620, 40, 120, 24 });
    shimmer->setAnimationImages({ picture(Color::rgba(1, 1, 1, 0.4)), picture(Color::rgba(1, 0.9, 0.2, 0.6)) });
    shimmer->setAnimationDuration(0.6);
    shimmer->startAnimating();
    window->addSubview(shimmer);

    composeRead(1);
    // Between two of its frames, so that each step below shows the other picture.
    advance(0.05);
    std::size_t keptBytes = 0;
    // The bar changes under the shimmer at this step: that one is drawn, not taken from a picture
    // kept of the box.
    constexpr int kBarChanges = 4;
    for (int step = 0; step < 8; ++step) {
        advance(0.3);
        if (step == kBarChanges)
            bar->setBackgroundColor(Color::rgba(0.9, 0.3, 0.2, 0.8));
        read = 0;
        const std::int64_t reusedBefore = tracking.reusedPixels();
        composeRead(1);
        EXPECT_GT(tracking.composedPixels(), 0) << step;
        EXPECT_LT(tracking.composedPixels(), 130 * 34) << step;
        // Nothing but the shimmer changed: the views are not looked at again. Each of its two
        // pictures is composed once over the still bar and garden, and then shown from what was
        // kept of the box.
        EXPECT_EQ(tracking.surveyedViews() > 0, step == kBarChanges) << step;
        const bool reused = (step >= 2 && step < kBarChanges) || step >= kBarChanges + 3;
        EXPECT_EQ(tracking.reusedPixels() - reusedBefore, reused ? tracking.composedPixels() : 0) << step;
        // The first redraw reads the garden under the shimmer; from then on it is kept, until the
        // bar's change redraws another box (and the shimmer's alone after it).
        const bool reads = step == 0 || step == kBarChanges || step == kBarChanges + 1;
        EXPECT_EQ(read, reads ? tracking.composedPixels() : 0) << step;
        if (step == 1)
            keptBytes = shimmer->contentCacheBytes();
        if (step > 1) {
            EXPECT_EQ(shimmer->contentCacheBytes(), keptBytes) << "both pictures kept, nothing more";
        }
        PixelFrame whole { garden.data(), W, H, W * 4, true, 1 };
        Compositor fresh;
        fresh.compose(*window, &whole, { W, H }, 1);
        ASSERT_EQ(std::memcmp(tracking.pixels(), fresh.pixels(), std::size_t(tracking.stride()) * H), 0) << step;
    }
    EXPECT_GT(keptBytes, 0u);
    // A new garden frame is read whole; the next picture over it reads its box again.
    composeRead(2);
    advance(0.3);
    read = 0;
    composeRead(2);
    EXPECT_EQ(read, tracking.composedPixels());
    // Stopped, the shimmer's pictures go.
    shimmer->stopAnimating();
    composeRead(2);
    EXPECT_LE(shimmer->contentCacheBytes(), keptBytes / 2);
}

// Each change recomposes the boxes where the changed views were and are now (a pixel of edge
// around them), and the picture is then the one drawn afresh.
TEST_F(CompositorTests, AChangeRecomposesWhereItShowsAndNoMore)
{
    struct Case {
        const char* what;
        std::function<void(CompositorTests&)> change;
        // Where the change shows, in screen points, before and after.
        std::function<std::vector<Rect>(CompositorTests&)> where;
    };
    const Rect banner0 { 300, 650, 300, 60 };
    const Case cases[] = {
        { "nothing", [](CompositorTests&) {}, [](CompositorTests&) { return std::vector<Rect> {}; } },
        { "a view moves",
            [](CompositorTests& t) {
                t.banner->setCenter({ 700, 700 });
            },
            [&](CompositorTests& t) {
                return std::vector<Rect> { banner0, t.banner->frame() };
            } },
        { "new text", [](CompositorTests& t) { t.title->setText("明日花园新闻"); },
            [](CompositorTests& t) {
                return std::vector<Rect> { t.title->convertRectTo(t.title->bounds(), nullptr) };
            } },
        { "a tile hides", [](CompositorTests& t) { t.tiles[1]->setHidden(true); },
            [](CompositorTests& t) {
                return std::vector<Rect> { t.tiles[1]->convertRectTo(t.tiles[1]->bounds(), nullptr) };
            } },
        { "a view goes", [](CompositorTests& t) { t.banner->removeFromSuperview(); },
            [](CompositorTests& t) { return std::vector<Rect> { t.banner->frame() }; } },
        { "a view comes",
            [](CompositorTests& t) {
                auto toast = std::make_shared<View>(Rect { 860, 40, 120, 40 });
                toast->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));
                t.window->addSubview(toast);
            },
            [](CompositorTests&) {
                return std::vector<Rect> { { 860, 40, 120, 40 } };
            } },
        { "a tile comes to the front over its neighbour",
            [](CompositorTests& t) {
                t.tiles[0]->setCenter({ 150, 200 }); // half over the second tile
                t.panel->bringSubviewToFront(t.tiles[1].get());
            },
            [](CompositorTests& t) {
                return std::vector<Rect> { { 230, 220, 120, 160 },
                    t.tiles[0]->convertRectTo(t.tiles[0]->bounds(), nullptr),
                    t.tiles[1]->convertRectTo(t.tiles[1]->bounds(), nullptr) };
            } },
        { "a badge fades with what it holds", [](CompositorTests& t) { t.badge->setAlpha(0.4); },
            [](CompositorTests&) {
                return std::vector<Rect> { { 40, 580, 130, 100 } };
            } },
        { "a badge moves and carries what it holds",
            [](CompositorTests& t) {
                t.badge->setCenter({ 80, 400 });
            },
            [](CompositorTests&) {
                return std::vector<Rect> { { 40, 580, 130, 100 }, { 40, 340, 130, 100 } };
            } },
        { "a tile turns a quarter",
            [](CompositorTests& t) { t.tiles[3]->setTransform(AffineTransform::rotation(0.5)); },
            [](CompositorTests& t) {
                return std::vector<Rect> { { 650, 220, 120, 160 },
                    t.tiles[3]->convertRectTo(t.tiles[3]->bounds(), nullptr) };
            } },
    };
    for (const Case& c : cases) {
        CompositorTests& t = *this;
        compose(tracking);
        c.change(t);
        const std::vector<Rect> where = c.where(t);
        compose(tracking);
        // No more than the boxes of the views that changed, an edge pixel around each.
        std::int64_t bound = 0;
        for (const Rect& r : where)
            bound += std::int64_t(std::ceil(r.width()) + 4) * std::int64_t(std::ceil(r.height()) + 4);
        EXPECT_LE(tracking.composedPixels(), bound) << c.what;
        if (!where.empty()) {
            EXPECT_GT(tracking.composedPixels(), 0) << c.what;
        }
        for (const PixelBox& b : tracking.changedBoxes()) {
            const Rect box { double(b.x), double(b.y), double(b.width), double(b.height) };
            bool inside = false;
            for (const Rect& r : where)
                inside = inside || box.intersects(r.insetBy(-2, -2));
            EXPECT_TRUE(inside) << c.what << ": " << b.x << "," << b.y << " " << b.width << "x" << b.height;
        }
        // Everywhere it shows.
        EXPECT_TRUE(sameAsFresh()) << c.what;
    }
}

// A picture shown at its own size is painted from the image itself, not kept a second time in a
// cache of its view; a darkened one, which needs a surface of its own, and a scaled one, resampled
// once into its cache rather than on every compose, keep their caches. All show the same as when
// the picture is changed and drawn again.
TEST_F(CompositorTests, APictureIsNotKeptTwice)
{
    writeImage("poster.png", { 200, 150 }, Color::rgba(0.9, 0.2, 0.1), 1, Color::rgba(0, 0, 0));
    struct Case {
        const char* what;
        bool dimmed;
        double width; // of the view; the picture is 200 wide
        bool cached;
    };
    for (const Case c : { Case { "as it is", false, 200, false }, Case { "darkened", true, 200, true },
             Case { "scaled", false, 260, true } }) {
        auto poster = std::make_shared<ImageView>(Rect { 40, 40, c.width, 150 });
        poster->setContentMode(ContentMode::ScaleToFill);
        poster->setImage(Image::named("poster.png"));
        poster->setDimmed(c.dimmed);
        window->addSubview(poster);
        Compositor fresh;
        compose(fresh);
        EXPECT_EQ(poster->contentCacheBytes() > 0, c.cached) << c.what;
        const Rgba inside = pixelAt(fresh, 140, 115);
        EXPECT_EQ(inside.r, c.dimmed ? 150 : 230) << c.what;
        EXPECT_LT(pixelAt(fresh, 40, 115).r, 10) << c.what; // the picture's border, where the view starts
        // A change of picture shows at once, and a picture that brightens or comes to its own size
        // drops its cache.
        writeImage("poster2.png", { 200, 150 }, Color::rgba(0.1, 0.2, 0.9));
        poster->setImage(Image::namedUncached("poster2.png"));
        poster->setDimmed(false);
        poster->setFrame({ 40, 40, 200, 150 });
        compose(fresh);
        EXPECT_EQ(poster->contentCacheBytes(), 0u) << c.what;
        EXPECT_GT(pixelAt(fresh, 140, 115).b, 220) << c.what;
        poster->removeFromSuperview();
    }
}

} // namespace
} // namespace tessaly
