#include "UiFixture.h"

#include "ui/Compositor.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ReadableText.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaly {
namespace {

using test::UiFixture;

class RenderingTests : public UiFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect { 0, 0, 400, 200 });
    Compositor compositor;

    void compose(const PixelFrame* garden = nullptr) { compositor.compose(*window, garden, { 400, 200 }, 1); }

    // Pixels inside `r` that differ from the background colour.
    int inkIn(const Rect& r, Rgba background)
    {
        int ink = 0;
        for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y)
            for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
                auto p = pixelAt(compositor, x, y);
                if (std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 60)
                    ++ink;
            }
        return ink;
    }
};

TEST_F(RenderingTests, ChineseTextRendersInsideItsLabel)
{
    window->setBackgroundColor(Color::black());
    struct Case {
        const char* text;
        Font font;
    };
    // Simplified, traditional, and Chinese in a font name the game invents.
    const Case cases[] = {
        { "欢迎来到花园", Font::system(24) },
        { "歡迎來到花園", Font::system(24) },
        { "金币 +100", Font("ClarendonTextTF", 24) },
    };
    for (const auto& c : cases) {
        auto label = std::make_shared<Label>(Rect { 50, 50, 300, 40 });
        label->setText(c.text);
        label->setFont(c.font);
        label->setTextColor(Color::whiteColor());
        window->addSubview(label);
        compose();
        int inside = inkIn(label->frame(), { 0, 0, 0, 255 });
        EXPECT_GT(inside, 300) << c.text; // a few hundred lit pixels: glyphs, not tofu boxes' thin lines
        EXPECT_EQ(inkIn({ 0, 0, 400, 50 }, { 0, 0, 0, 255 }), 0) << c.text;
        EXPECT_EQ(inkIn({ 0, 90, 400, 110 }, { 0, 0, 0, 255 }), 0) << c.text;
        label->removeFromSuperview();
    }
    EXPECT_NE(Font("ClarendonTextTF", 12).resolve().families.find("WenQuanYi Micro Hei"), std::string::npos);
    EXPECT_NE(Font("Helvetica-Bold", 12).resolve().families.find("WenQuanYi Micro Hei"), std::string::npos);
    EXPECT_TRUE(Font("Helvetica-Bold", 12).resolve().bold);
}

// With a readable floor set (the small phone's 9 pixels), a label shown at 0.417 of its points
// draws its 12-point text at 9 pixels or more, in ink too, and does not shrink below it to fit;
// without the floor it keeps its own size.
TEST_F(RenderingTests, TheScreensReadableFloorRaisesSmallTexts)
{
    window->setBackgroundColor(Color::black());
    auto holder = std::make_shared<View>(Rect { 0, 0, 960, 480 });
    holder->setTransform(AffineTransform::scale(0.417, 0.417));
    holder->setCenter({ 200, 100 });
    window->addSubview(holder);
    auto label = std::make_shared<Label>(Rect { 100, 100, 700, 60 });
    label->setText("等级等级等级");
    label->setFont(Font::system(12));
    label->setTextColor(Color::whiteColor());
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(6);
    holder->addSubview(label);
    const auto inkRows = [&] {
        compose();
        const Rect shown = label->convertRectTo(label->bounds(), nullptr);
        int rows = 0;
        for (int y = int(shown.minY()); y < int(shown.maxY()); ++y)
            if (inkIn({ shown.minX(), double(y), shown.width(), 1 }, { 0, 0, 0, 255 }) > 0)
                ++rows;
        return rows;
    };
    struct Case {
        double floor;
        double points; // the drawn size in the label's points
        int fewestRows, mostRows;
    };
    const Case cases[] = { { 0, 12, 3, 6 }, { 9, 9 / 0.417, 7, 12 } };
    for (const Case& c : cases) {
        ReadableText::setMinimumScreenPixels(c.floor);
        label->setNeedsDisplay();
        EXPECT_NEAR(ReadableText::drawnFontSize(*label), c.points, 0.01) << c.floor;
        const int rows = inkRows();
        EXPECT_GE(rows, c.fewestRows) << c.floor;
        EXPECT_LE(rows, c.mostRows) << c.floor;
    }
    ReadableText::setMinimumScreenPixels(0);
}

// A field framed by its view's border and rounded corners keeps its text off the frame, as one
// framed by its own border style does; a frameless field writes from its edge.
TEST_F(RenderingTests, AFramedTextFieldKeepsItsTextOffTheFrame)
{
    window->setBackgroundColor(Color::whiteColor());
    struct Case {
        const char* name;
        double borderWidth, cornerRadius;
        double firstInk; // the text's ink starts at least this far in
    };
    for (const Case& c : { Case { "view border", 2, 10, 7 }, Case { "frameless", 0, 0, 0 } }) {
        SCOPED_TRACE(c.name);
        auto field = std::make_shared<TextField>(Rect { 40, 50, 300, 56 });
        field->setBackgroundColor(Color::whiteColor());
        field->setBorderWidth(c.borderWidth);
        field->setBorderColor(Color::whiteColor());
        field->setCornerRadius(c.cornerRadius);
        field->setFont(Font::system(24));
        field->setText("牡丹小筑");
        window->addSubview(field);
        compose();
        int first = -1;
        for (int x = 40; x < 340 && first < 0; ++x)
            if (inkIn({ double(x), 52, 1, 52 }, { 255, 255, 255, 255 }) > 0)
                first = x - 40;
        ASSERT_GE(first, 0) << "no text drawn";
        EXPECT_GE(first, c.firstInk);
        EXPECT_EQ(field->textInset() > 0, c.firstInk > 0);
        field->removeFromSuperview();
    }
}

TEST_F(RenderingTests, TheTreeIsDrawnOverTheGardenFrame)
{
    // A 2x2 garden frame stored bottom row first, as GL reads it back: top red, bottom blue.
    std::vector<std::uint8_t> rgba = { 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255 };
    PixelFrame frame { rgba.data(), 2, 2, 8, true };
    auto popup = std::make_shared<View>(Rect { 300, 0, 100, 200 });
    popup->setBackgroundColor(Color::rgba(0, 1, 0, 0.5));
    window->addSubview(popup);
    compose(&frame);
    auto top = pixelAt(compositor, 20, 20);
    auto bottom = pixelAt(compositor, 20, 180);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 50);
    EXPECT_GT(bottom.b, 200);
    auto mixed = pixelAt(compositor, 350, 20); // half green over red
    EXPECT_NEAR(mixed.r, 128, 3);
    EXPECT_NEAR(mixed.g, 128, 3);
    EXPECT_EQ(mixed.a, 255);

    // A frame of the picture's own size is copied straight in.
    std::vector<std::uint8_t> full(400 * 200 * 4, 0);
    for (std::size_t i = 0; i < full.size(); i += 4) {
        full[i + 1] = 200;
        full[i + 3] = 255;
    }
    PixelFrame same { full.data(), 400, 200, 1600, false };
    compose(&same);
    EXPECT_EQ(pixelAt(compositor, 10, 10).g, 200);
    // A frame that lies about its size is not read.
    PixelFrame bad { full.data(), 400, 200, 10, false };
    compose(&bad);
    EXPECT_EQ(pixelAt(compositor, 10, 10).g, 0);
}

TEST_F(RenderingTests, ContentIsDrawnOnceUntilItIsInvalidated)
{
    struct Counting : View {
        using View::View;
        int draws = 0;
        void draw(GraphicsContext& ctx, const Rect& rect) override
        {
            ++draws;
            ctx.setFillColor(Color::rgba(1, 1, 0));
            ctx.fillRect(rect);
        }
    };
    auto v = std::make_shared<Counting>(Rect { 10, 10, 50, 50 });
    window->addSubview(v);
    compose();
    compose();
    EXPECT_EQ(v->draws, 1);
    v->setCenter({ 100, 100 }); // moving needs no redraw
    compose();
    EXPECT_EQ(v->draws, 1);
    v->setNeedsDisplay();
    compose();
    EXPECT_EQ(v->draws, 2);
    v->setBounds({ 0, 0, 60, 60 }); // a new size does
    compose();
    EXPECT_EQ(v->draws, 3);
    EXPECT_GT(pixelAt(compositor, 100, 100).g, 200);
}

TEST_F(RenderingTests, ThePictureHasTheScreensPixelSize)
{
    Screen::main().configure({ 480, 320 }, 2);
    auto phone = std::make_shared<Window>(Rect { 0, 0, 480, 320 });
    auto box = std::make_shared<View>(Rect { 10, 10, 10, 10 });
    box->setBackgroundColor(Color::rgba(1, 0, 0));
    phone->addSubview(box);
    compositor.compose(*phone, nullptr, { 480, 320 }, 2);
    EXPECT_EQ(compositor.width(), 960);
    EXPECT_EQ(compositor.height(), 640);
    EXPECT_GT(pixelAt(compositor, 39, 39).r, 200);
    EXPECT_LT(pixelAt(compositor, 41, 41).r, 50);
    auto png = compositor.pngData();
    ASSERT_TRUE(png.ok());
    auto back = Image::fromData(png.value());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value()->pixelWidth(), 960);
}

TEST_F(RenderingTests, ImagesDecodeStretchAndSampleTheirAlpha)
{
    auto drawn = Image::draw({ 20, 10 }, 2, [](GraphicsContext& ctx) {
        ctx.setFillColor(Color::rgba(1, 0, 0));
        ctx.fillRect({ 0, 0, 10, 10 });
    });
    EXPECT_EQ(drawn->size(), (Size { 20, 10 }));
    EXPECT_EQ(drawn->pixelWidth(), 40);
    EXPECT_EQ(drawn->alphaAt({ 5, 5 }), 1);
    EXPECT_EQ(drawn->alphaAt({ 15, 5 }), 0);
    EXPECT_EQ(drawn->alphaAt({ -1, 5 }), 0);
    EXPECT_EQ(drawn->alphaAt({ 20, 5 }), 0);
    auto png = drawn->pngData();
    ASSERT_TRUE(png.ok());
    auto decoded = Image::fromData(png.value(), 2);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded.value()->size(), (Size { 20, 10 }));
    EXPECT_EQ(decoded.value()->alphaAt({ 9.5, 9.5 }), 1);

    // Truncated, garbage and GIF-without-decoder bytes are errors, not crashes.
    std::vector<std::uint8_t> truncated(png.value().begin(), png.value().begin() + png.value().size() / 2);
    EXPECT_FALSE(Image::fromData(truncated).ok());
    std::vector<std::uint8_t> garbage = { 1, 2, 3 };
    EXPECT_EQ(Image::fromData(garbage).error(), "unknown image format");
    std::vector<std::uint8_t> gif = { 'G', 'I', 'F', '8', '9', 'a', 0, 0 };
    Image::setGifDecoder({});
    EXPECT_EQ(Image::fromData(gif).error(), "no GIF decoder installed");
    Image::setGifDecoder([](std::span<const std::uint8_t>) {
        DecodedPixels px { 2, 1, { 255, 0, 0, 255, 0, 0, 255, 0 } };
        return Result<DecodedPixels>(px);
    });
    auto fromGif = Image::fromData(gif);
    ASSERT_TRUE(fromGif.ok());
    EXPECT_EQ(fromGif.value()->alphaAt({ 0, 0 }), 1);
    EXPECT_EQ(fromGif.value()->alphaAt({ 1, 0 }), 0);
    Image::setGifDecoder([](std::span<const std::uint8_t>) {
        return Result<DecodedPixels>(DecodedPixels { 5, 5, {} });
    });
    EXPECT_FALSE(Image::fromData(gif).ok()) << "a decoder's inconsistent answer is refused";
    Image::setGifDecoder({});
}

TEST_F(RenderingTests, NamedImagesAreCachedAndPreferTheirDoubleScaleArt)
{
    writeImage("tile.png", { 8, 8 }, Color::rgba(1, 0, 0));
    writeImage("tile@2x.png", { 8, 8 }, Color::rgba(0, 0, 1), 2);
    auto a = Image::named("tile.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Image::named("tile.png"), a);
    EXPECT_NE(Image::namedUncached("tile.png"), a);
    EXPECT_EQ(a->scale(), 1);
    EXPECT_EQ(Image::named("missing.png"), nullptr);
    EXPECT_EQ(Image::named("../secret.png"), nullptr);
    Image::purgeCache();
    Screen::main().configure({ 480, 320 }, 2);
    auto retina = Image::named("tile.png");
    ASSERT_NE(retina, nullptr);
    EXPECT_EQ(retina->scale(), 2);
    EXPECT_EQ(retina->size(), (Size { 8, 8 }));
    EXPECT_EQ(retina->pixelWidth(), 16);
}

// Only what nothing else holds leaves the cache: a picture shown stays, and so does one whose
// pixels a stretchable copy shares, which a later named() would otherwise decode a second time.
TEST_F(RenderingTests, TheCacheLetsGoOfWhatNothingElseHolds)
{
    Image::purgeCache();
    for (const char* name : { "shown.png", "shared.png", "unused.png" })
        writeImage(name, { 10, 10 }, Color::rgba(1, 0, 0));
    auto shown = Image::named("shown.png");
    auto stretched = Image::named("shared.png")->stretchable(4, 4);
    ASSERT_NE(Image::named("unused.png"), nullptr);
    ASSERT_EQ(Image::cachedCount(), 3u);
    EXPECT_EQ(Image::purgeUnusedCached(), std::size_t(10 * 4 * 10));
    EXPECT_EQ(Image::cachedCount(), 2u);
    EXPECT_EQ(Image::named("shown.png"), shown);
    EXPECT_EQ(Image::named("shared.png")->surface(), stretched->surface());
    EXPECT_EQ(Image::purgeUnusedCached(), 0u);
    Image::purgeCache();
}

TEST_F(RenderingTests, APreparedPictureIsTakenOnceByItsNextUncachedLoad)
{
    writeImage("page.png", { 8, 8 }, Color::rgba(1, 0, 0));
    writeImage("page@2x.png", { 8, 8 }, Color::rgba(0, 0, 1), 2);
    Screen::main().configure({ 480, 320 }, 2);
    Image::prepareUncached("page.png");
    Image::prepareUncached("page.png"); // asked twice: one decode
    Image::prepareUncached("missing.png"); // nothing to decode: nothing held
    EXPECT_EQ(Image::preparedCount(), 1u);
    auto prepared = Image::namedUncached("page.png");
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(Image::preparedCount(), 0u);
    // Found as a plain load finds it: the double-scale art, under the name asked for.
    EXPECT_EQ(prepared->scale(), 2);
    EXPECT_EQ(prepared->name(), "page.png");
    auto again = Image::namedUncached("page.png");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, prepared) << "taken once; the next load reads the file";
    EXPECT_EQ(Image::named("page.png") == prepared, false) << "never put into the named cache";
    // A picture nobody takes goes at discardPrepared().
    Image::prepareUncached("page.png");
    Image::discardPrepared();
    EXPECT_EQ(Image::preparedCount(), 0u);
    EXPECT_EQ(Image::namedUncached("missing.png"), nullptr);
}

TEST_F(RenderingTests, AStretchableImageKeepsItsCaps)
{
    // 9x9: a 1-point dark frame around white; caps of 4 keep the frame 1 point wide when drawn big.
    writeImage("frame.png", { 9, 9 }, Color::whiteColor(), 1, Color::rgba(0, 0, 0));
    auto plain = Image::named("frame.png");
    auto caps = plain->stretchable(4, 4);
    EXPECT_TRUE(caps->isStretchable());
    EXPECT_EQ(caps->capInsets(), (EdgeInsets { 4, 4, 4, 4 }));
    auto iv = std::make_shared<ImageView>(Rect { 0, 0, 90, 90 });
    iv->setImage(caps);
    window->addSubview(iv);
    compose();
    EXPECT_LT(pixelAt(compositor, 0, 45).r, 30); // the border
    EXPECT_GT(pixelAt(compositor, 2, 45).r, 220); // just inside: still white, not a stretched border
    iv->setImage(plain); // stretched whole: the border grows ten times
    compose();
    EXPECT_LT(pixelAt(compositor, 5, 45).r, 60);
}

} // namespace
} // namespace tessaly
