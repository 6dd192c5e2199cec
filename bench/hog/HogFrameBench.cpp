// One frame of the tea house at 1024x768: the scene view with every clip redrawn, composed by the
// view toolkit, beside a bare cairo blit of the same decoded pictures at the same places, the two
// taking turns in one loop. The goal for the frame is at most 1.5 times the blit.
#include "AssetManager/SceneArchive.h"
#include "FolderScenePictures.h"
#include "foundation/StandaloneSessions.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneDefinitionReader.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "server/modelInterface/ProgramSettings.h"
#include "ui/Compositor.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include "Alternating.h"
#include "BenchSummary.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

using namespace tessaly;

namespace {

namespace fs = std::filesystem;

constexpr int W = 1024, H = 768;
constexpr const char* kScene = "scene_tea_house";

// A picture and where the scene view shows it, in screen points.
struct Placed {
    cairo_surface_t* surface;
    Rect rect;
    double alpha;
};

struct TeaHouse {
    std::shared_ptr<Window> window;
    std::vector<std::shared_ptr<View>> clips;
    std::vector<Placed> placed;
    std::string error;
};

void collect(TeaHouse& scene, View& view, double alpha)
{
    if (view.isHidden() || view.alpha() <= 0)
        return;
    alpha *= view.alpha();
    if (auto* clip = dynamic_cast<MovieClip*>(&view)) {
        scene.clips.push_back(clip->shared_from_this());
        if (const auto& image = clip->image()) {
            const Rect inView = placeImage(image->size(), clip->bounds(), clip->contentMode());
            scene.placed.push_back({ image->surface(), clip->convertRectTo(inView, nullptr), alpha });
        }
    }
    for (const auto& sub : view.subviews())
        collect(scene, *sub, alpha);
}

// The demo content's tea house, unpacked, read and laid out by the scene view as on the iPad.
TeaHouse& teaHouse()
{
    static TeaHouse scene = [] {
        TeaHouse out;
        const fs::path archive = fs::path(TESSALY_DEMO_CONTENT) / "cdn/scenes" / (std::string(kScene) + ".zip");
        std::ifstream in(archive, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const fs::path folder = fs::temp_directory_path() / ("tessaly-bench-hog-" + std::to_string(::getpid()));
        if (Status unpacked = SceneArchive::unzipBytes(bytes, folder, SceneArchive::Limits {}); !unpacked) {
            out.error = archive.string() + ": " + unpacked.error();
            return out;
        }
        SceneDefinitionReader reader(kScene, std::make_shared<scenedump::FolderScenePictures>(folder));
        auto tree = reader.readScene();
        std::error_code ec;
        fs::remove_all(folder, ec);
        if (!tree) {
            out.error = tree.error();
            return out;
        }
        // The scene is a game's: it is made in an open scene session, kept to the process's end
        // like the picture it draws.
        static auto* session = new SceneSession(SceneSession::Parts {});
        auto sceneView = session->scene();
        sceneView->initializeScene(tree->root, tree->touchable, UIHOGScene::kTypeNormal);
        out.window = std::make_shared<Window>(Rect { 0, 0, W, H });
        out.window->addSubview(sceneView->view());
        out.window->layoutIfNeeded();
        collect(out, *out.window, 1);
        return out;
    }();
    return scene;
}

void sceneFrame(TeaHouse& scene, Compositor& compositor)
{
    for (const auto& clip : scene.clips)
        clip->setNeedsDisplay();
    compositor.compose(*scene.window, nullptr, { W, H }, 1);
    benchmark::DoNotOptimize(compositor.pixels());
}

void bareBlit(const TeaHouse& scene, cairo_surface_t* target)
{
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (const Placed& p : scene.placed) {
        const double sx = p.rect.size.width / cairo_image_surface_get_width(p.surface);
        const double sy = p.rect.size.height / cairo_image_surface_get_height(p.surface);
        cairo_save(cr);
        cairo_translate(cr, p.rect.origin.x, p.rect.origin.y);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, p.surface, 0, 0);
        cairo_paint_with_alpha(cr, p.alpha);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
}

void BM_SceneFrame(benchmark::State& state)
{
    TeaHouse& scene = teaHouse();
    if (!scene.window) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    Compositor compositor;
    for (auto _ : state)
        sceneFrame(scene, compositor);
    state.counters["clips"] = double(scene.clips.size());
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);

void BM_BareCairoBlit(benchmark::State& state)
{
    TeaHouse& scene = teaHouse();
    if (!scene.window) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    for (auto _ : state)
        bareBlit(scene, target);
    cairo_surface_destroy(target);
    state.counters["pictures"] = double(scene.placed.size());
}
BENCHMARK(BM_BareCairoBlit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // This program runs no game: the floors it asks answer from standalone sessions of its own.
    tessaly::StandaloneSessions standalone;
    Screen::main().configure({ W, H }, 1);
    ProgramSettings::setIsPadDevice(true);
    benchmark::Initialize(&argc, argv);
    bench::BenchSummary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    TeaHouse& scene = teaHouse();
    if (summary.ran > 0 && scene.window) {
        Compositor compositor;
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        const bench::Paired p = bench::alternate(
            100, [&] { sceneFrame(scene, compositor); }, [&] { bareBlit(scene, target); });
        cairo_surface_destroy(target);
        std::printf("\ntea house frame: %.3f ms, bare cairo blit of the same pictures: %.3f ms (medians of 100 "
                    "rounds in turns), ratio %.2fx; goal <= 1.5x: %s\n",
            p.project.wall * 1e3, p.reference.wall * 1e3, p.wallRatio(), p.wallRatio() <= 1.5 ? "met" : "missed");
    }
    benchmark::Shutdown();
    return 0;
}
