// Composing a full-screen popup over a 1024x768 garden frame, beside a plain copy of the same
// frame. The goal for the compose is 5 ms.

#include "ui/Button.h"
#include "ui/Compositor.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace tessaly;

namespace {

constexpr int W = 1024, H = 768;

std::vector<std::uint8_t>& garden()
{
    static std::vector<std::uint8_t> rgba = [] {
        std::vector<std::uint8_t> v(static_cast<std::size_t>(W) * H * 4);
        for (std::size_t i = 0; i < v.size(); i += 4) {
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
        auto button = std::make_shared<Button>(Rect { 90.0 + i * 230, 300, 190, 60 });
        button->setBackgroundImage(panelArt());
        button->setTitle(i == 0 ? "取消" : "重试");
        button->setTitleColor(Color::rgba(0.3, 0.15, 0.05));
        box->addSubview(button);
    }
    return window;
}

void BM_PlainFrameCopy(benchmark::State& state)
{
    auto& src = garden();
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainFrameCopy)->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv)
{
    Screen::main().configure({ W, H }, 1);
    benchmark::Initialize(&argc, argv);
    bench::BenchSummary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    auto copy = summary.ms["BM_PlainFrameCopy"];
    auto popup = summary.ms["BM_ComposePopup"];
    auto gardenOnly = summary.ms["BM_ComposeGardenOnly"];
    if (copy > 0 && popup > 0)
        std::printf("\ncompose popup over garden: %.3f ms (garden only %.3f ms), plain frame copy: %.3f ms, "
                    "ratio %.1fx; goal <= 5 ms: %s\n",
            popup, gardenOnly, copy, popup / copy, popup <= 5 ? "met" : "missed");
    benchmark::Shutdown();
    return 0;
}
