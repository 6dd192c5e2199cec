// Composing a full-screen popup over a 1024x768 garden frame, beside two references measured in
// the same loop, taking turns: composing the garden alone (the popup's own cost is the
// difference), and a bare cairo blit of the same layers drawn beforehand (the garden already in
// the picture's format, the dimming and the message box as finished pictures). The goal for the
// compose is 5 ms.

#include "foundation/StandaloneSessions.h"
#include "ui/Button.h"
#include "ui/Compositor.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include "Alternating.h"
#include "BenchSummary.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace tessaly;

namespace {

// The windows, the dimming view, the garden's pixels and both cairo surfaces share this size, and
// BareBlit copies rows of W * 4 bytes on the strength of it.
constexpr int W = 1024, H = 768;

// Filled on the first call and kept for the whole run. Each PixelFrame holds a bare pointer into
// this vector, so a caller must not resize it through the reference.
std::vector<std::uint8_t>& garden()
{
    static std::vector<std::uint8_t> rgba = [] {
        std::vector<std::uint8_t> v(static_cast<std::size_t>(W) * H * 4);
        for (std::size_t i = 0; i < v.size(); i += 4) {
            // Red follows the column and green the row, each wrapping at 256: pixel 1325 is column
            // 301, row 1, so red is 45 and green 1. Alpha stays 255, so the garden is opaque.
            v[i] = static_cast<std::uint8_t>(i / 4 % W);
            v[i + 1] = static_cast<std::uint8_t>(i / 4 / W);
            v[i + 2] = 90;
            v[i + 3] = 255;
        }
        return v;
    }();
    return rgba;
}

std::shared_ptr<Image> panelArt()
{
    return Image::draw({ 60, 60 }, 1, [](GraphicsContext& ctx) {
        Path p;
        // The inset of 2 is half the line width of 4: the stroke reaches 2 to each side of the
        // path, so its outer edge lands on 0 and 60 and is not cut off. The corners' curves end at
        // 2 + 16 = 18, inside the 24 given to stretchable.
        p.addRoundedRect({ 2, 2, 56, 56 }, 16);
        ctx.setFillColor(Color::rgba(0.95, 0.88, 0.7));
        ctx.fillPath(p);
        ctx.setStrokeColor(Color::rgba(0.5, 0.3, 0.1));
        ctx.setLineWidth(4);
        ctx.strokePath(p);
    })->stretchable(24, 24);
}

// The generic message box over a dimmed screen.
std::shared_ptr<Window> popupScreen()
{
    auto window = std::make_shared<Window>(Rect { 0, 0, W, H });
    auto dim = std::make_shared<View>(Rect { 0, 0, W, H });
    dim->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));
    window->addSubview(dim);
    // Centred: (1024 - 600) / 2 = 212 and (768 - 400) / 2 = 184. Added after the dimming, so it
    // lies above it and is not darkened.
    auto box = std::make_shared<ImageView>(Rect { 212, 184, 600, 400 });
    box->setImage(panelArt());
    box->setUserInteractionEnabled(true);
    window->addSubview(box);
    auto title = std::make_shared<Label>(Rect { 40, 30, 520, 44 });
    title->setText("连接失败");
    title->setFont(Font("ClarendonTextTF", 32));
    title->setTextAlignment(TextAlignment::Center);
    title->setOutlineWidth(2);
    title->setTextColor(Color::whiteColor());
    box->addSubview(title);
    auto message = std::make_shared<Label>(Rect { 40, 90, 520, 180 });
    message->setText("无法连接到服务器。请检查您的网络连接，然后重试。Cannot reach the server; check the network.");
    message->setNumberOfLines(0);
    message->setLineBreakMode(LineBreakMode::WordWrap);
    message->setFont(Font::system(22));
    box->addSubview(message);
    for (int i = 0; i < 2; ++i) {
        // The buttons start at 90 and 320, and the second ends at 510, which leaves the same 90 on
        // both sides of the 600 wide box.
        auto button = std::make_shared<Button>(Rect { 90.0 + i * 230, 300, 190, 60 });
        button->setBackgroundImage(panelArt());
        button->setTitle(i == 0 ? "取消" : "重试");
        button->setTitleColor(Color::rgba(0.3, 0.15, 0.05));
        box->addSubview(button);
    }
    return window;
}

// The same layers as finished pictures, painted one over the other: the floor of the compose.
class BareBlit {
public:
    // All the costly work is done here, once: the garden goes through a Compositor over an empty
    // window to get the picture's format, and each layer becomes an image. Later changes to the
    // window do not reach draw().
    explicit BareBlit(Window& window)
    {
        m_target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        m_garden = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        Compositor gardenOnly;
        Window empty(Rect { 0, 0, W, H });
        PixelFrame frame { garden().data(), W, H, W * 4, true };
        gardenOnly.compose(empty, &frame, { W, H }, 1);
        // Cairo needs a flush before its pixels are written directly and a mark_dirty afterwards,
        // or it may go on using what it held before.
        cairo_surface_flush(m_garden);
        // Copied row by row because the two strides may differ.
        for (int y = 0; y < H; ++y)
            std::memcpy(cairo_image_surface_get_data(m_garden) + y * cairo_image_surface_get_stride(m_garden),
                gardenOnly.pixels() + y * gardenOnly.stride(), std::size_t(W) * 4);
        cairo_surface_mark_dirty(m_garden);
        // Only the window's direct subviews become layers, kept in their order so that the dimming
        // is painted before the box.
        for (const auto& layer : window.subviews())
            m_layers.push_back({ Compositor::snapshot(*layer, 1), layer->frame().origin });
    }
    ~BareBlit()
    {
        cairo_surface_destroy(m_garden);
        cairo_surface_destroy(m_target);
    }
    // The surfaces are raw pointers destroyed by the destructor, so a copy would release them
    // twice.
    BareBlit(const BareBlit&) = delete;
    BareBlit& operator=(const BareBlit&) = delete;

    void draw()
    {
        cairo_t* cr = cairo_create(m_target);
        // SOURCE replaces the last round's picture outright; the layers then need OVER, since the
        // half-transparent dimming has to blend with the garden.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, m_garden, 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (const auto& [image, origin] : m_layers) {
            cairo_set_source_surface(cr, image->surface(), origin.x, origin.y);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        // Makes cairo finish any pending drawing, so its cost falls inside the timed call.
        cairo_surface_flush(m_target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(m_target));
    }

private:
    cairo_surface_t* m_target = nullptr;
    cairo_surface_t* m_garden = nullptr;
    std::vector<std::pair<std::shared_ptr<Image>, Point>> m_layers;
};

// The window and the finished pictures are made before the loop, so only the painting is timed.
void BM_BareBlit(benchmark::State& state)
{
    auto window = popupScreen();
    BareBlit blit(*window);
    for (auto _ : state)
        blit.draw();
}
BENCHMARK(BM_BareBlit)->Unit(benchmark::kMillisecond);

void BM_ComposeGardenOnly(benchmark::State& state)
{
    auto window = std::make_shared<Window>(Rect { 0, 0, W, H });
    PixelFrame frame { garden().data(), W, H, W * 4, true };
    Compositor c;
    for (auto _ : state) {
        c.compose(*window, &frame, { W, H }, 1);
        benchmark::DoNotOptimize(c.pixels());
    }
}
BENCHMARK(BM_ComposeGardenOnly)->Unit(benchmark::kMillisecond);

void BM_ComposePopup(benchmark::State& state)
{
    auto window = popupScreen();
    PixelFrame frame { garden().data(), W, H, W * 4, true };
    Compositor c;
    c.compose(*window, &frame, { W, H }, 1); // first frame fills the content caches
    for (auto _ : state) {
        c.compose(*window, &frame, { W, H }, 1);
        benchmark::DoNotOptimize(c.pixels());
    }
}
BENCHMARK(BM_ComposePopup)->Unit(benchmark::kMillisecond);

} // namespace

// Runs the registered benchmarks first, then measures again in turns for the printed figures,
// which take nothing from the first part. A missed goal is printed but still returns 0.
int main(int argc, char** argv)
{
    // This program runs no game: the floors it asks answer from standalone sessions of its own.
    tessaly::StandaloneSessions standalone;
    Screen::main().configure({ W, H }, 1);
    benchmark::Initialize(&argc, argv);
    bench::BenchSummary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    // With nothing run, as when a filter matches no benchmark, the paired rounds are skipped too.
    if (summary.ran == 0)
        return 0;

    // The three in turns, in one loop.
    auto popupWindow = popupScreen();
    auto gardenWindow = std::make_shared<Window>(Rect { 0, 0, W, H });
    PixelFrame frame { garden().data(), W, H, W * 4, true };
    Compositor popup;
    Compositor gardenOnly;
    BareBlit blit(*popupWindow);
    popup.compose(*popupWindow, &frame, { W, H }, 1); // the first frame fills the content caches
    constexpr int kRounds = 200;
    // The first function's times come back as project, the second's as reference.
    const bench::Paired overGarden = bench::alternate(
        kRounds,
        [&] {
            popup.compose(*popupWindow, &frame, { W, H }, 1);
        },
        [&] {
            gardenOnly.compose(*gardenWindow, &frame, { W, H }, 1);
        });
    // The popup is timed afresh here, so the blit ratio compares rounds that took turns with each
    // other; popupMs comes from the first pair.
    const bench::Paired overBlit = bench::alternate(
        kRounds,
        [&] {
            popup.compose(*popupWindow, &frame, { W, H }, 1);
        },
        [&] { blit.draw(); });
    const double popupMs = overGarden.project.wall * 1e3;
    std::printf("\nMedians of %d rounds, each side in turns:\n", kRounds);
    std::printf("  compose popup over garden: %.3f ms (goal <= 5 ms: %s)\n", popupMs, popupMs <= 5 ? "met" : "missed");
    // With the popup at 4 ms and the garden at 2.5 ms, the own cost is 1.5 ms and the ratio 1.60x.
    std::printf("  compose garden alone:      %.3f ms; the popup's own cost %.3f ms, popup / garden alone %.2fx\n",
        overGarden.reference.wall * 1e3, (overGarden.project.wall - overGarden.reference.wall) * 1e3,
        overGarden.wallRatio());
    std::printf("  bare cairo blit of the same layers: %.3f ms; compose / blit %.2fx\n", overBlit.reference.wall * 1e3,
        overBlit.wallRatio());
    return 0;
}
