// One frame of 1,000 building quads at 1024 x 768 on Mesa, through the renderer and through a
// bare GLES loop drawing the same textured quads in the same order; the ratio is printed at the end.
// Then the garden panned by a few whole pixels a frame: an 80 x 80 garden (its ground tiles, the
// border's too) holding 8 or 4,000 stone lanterns, a frame of each taken in turns, and the ratio of
// the big garden's frame to the small one's: moving the last picture and drawing the uncovered
// strips, and drawing every frame whole (the kept vertices translated, or every quad projected
// again; quads of one texture together or each by itself; with and without first writing the depth
// of the quads' opaque middles). Last, the game itself panning a garden of 4,000 buildings against
// one of 8 (GamePan.h), and its start's garden phase for each.
#include "foundation/HeapSettings.h"
#include "foundation/StandaloneSessions.h"
#include "gl/GlContext.h"
#include "gl/GlesBackend.h"
#include "isoEngine/isoRenderer/BillboardRenderable.h"
#include "isoEngine/isoRenderer/Renderer.h"
#include "isoEngine/isoRenderer/View.h"

#include "Alternating.h"
#include "BenchSummary.h"
#include "GamePan.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tessaly;
using tessaly::iso::View;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuads = 1000;
constexpr int kTextures = 16;
constexpr int kTextureSide = 128;

// An RGBA texture of `pixels`, sampled linearly and clamped at its edges, left bound.
GLuint uploadTexture(Gl& gl, int width, int height, const std::vector<std::uint8_t>& pixels)
{
    GLuint texture = 0;
    gl.genTextures(1, &texture);
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.rememberOpaqueCore(texture, pixels.data(), width, height, 4);
    return texture;
}

struct Scene {
    std::unique_ptr<GlContext> context;
    GlesBackend gl;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<View> view;
    std::vector<GLuint> textures;
    std::vector<std::unique_ptr<BillboardRenderable>> quads;
    Matrix44 camera;
    bool ready = false;

    Scene()
    {
        auto made = GlContext::createHeadless();
        if (!made) {
            std::fprintf(stderr, "no OpenGL ES context: %s\n", made.error().c_str());
            return;
        }
        context = std::move(made).value();
        renderer = std::make_unique<Renderer>(gl);
        gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, kWidth, kHeight);
        if (!renderer->initialize())
            return;
        view = std::make_unique<View>(gl, 0, 0, float(kWidth), float(kHeight), -100, 100);
        // Every quad projected and drawn on every moved frame, as the bare loop draws them.
        view->setPanByTranslation(false);
        view->setLastPictureMoved(false);
        Matrix44 basis;
        basis.m = { 49, 0, -49, -48, 24, 1, 24, 0, 1, 0, 1, 0, 0, 0, 0, 1 };
        view->setModelMatrix(basis);
        view->setViewMatrix(camera);
        view->setProjectionMatrix(
            Matrix44::orthographic(-kWidth / 2, kWidth / 2, -kHeight / 2, kHeight / 2, -100, 100));
        renderer->addView(view.get());

        // Building-like art: an opaque-ish body with translucent edges, premultiplied.
        std::vector<std::uint8_t> pixels(kTextureSide * kTextureSide * 4);
        for (int t = 0; t < kTextures; ++t) {
            for (int y = 0; y < kTextureSide; ++y) {
                for (int x = 0; x < kTextureSide; ++x) {
                    const bool body = x > 16 && x < 112 && y > 24;
                    const std::uint8_t a = body ? 255 : (x + y) % 3 == 0 ? 96 : 0;
                    std::uint8_t* p = pixels.data() + (y * kTextureSide + x) * 4;
                    p[0] = std::uint8_t((40 + t * 12) * a / 255);
                    p[1] = std::uint8_t((200 - t * 9) * a / 255);
                    p[2] = std::uint8_t((x * 2) * a / 255);
                    p[3] = a;
                }
            }
            textures.push_back(uploadTexture(gl, kTextureSide, kTextureSide, pixels));
        }
        // A 40 x 25 garden of buildings, two cells apart, all on screen.
        for (int i = 0; i < kQuads; ++i) {
            const float x = float(i % 40) * 0.5f - 10;
            const float z = float(i / 40) * 0.8f - 10;
            auto quad = std::make_unique<BillboardRenderable>(x, 0, z);
            quad->setTexture(textures[i % kTextures], kTextureSide, 100, 64, 100);
            view->addRenderable(quad.get());
            quads.push_back(std::move(quad));
        }
        renderer->update();
        ready = gl.getError() == GL_NO_ERROR;
    }
};

Scene& scene()
{
    static Scene* s = new Scene;
    return *s;
}

// One renderer frame; with a moving camera every quad is projected, culled and sorted again.
void rendererFrame(Scene& s, bool moveCamera)
{
    s.gl.bindFramebuffer(GL_FRAMEBUFFER_OES, s.renderer->framebuffer());
    if (moveCamera) {
        static float pan = 0;
        pan = pan > 10 ? 0 : pan + 0.5f;
        Matrix44 camera;
        camera.translate(pan, 0, 0);
        s.view->setViewMatrix(camera);
    }
    s.renderer->update();
    s.renderer->render();
    s.gl.finish();
}

// The quads as the renderer last placed them, in its drawing order.
struct BareQuads {
    std::vector<float> positions;
    std::vector<float> texcoords;
    std::vector<GLuint> textures;
};

BareQuads captureQuads(Scene& s)
{
    s.gl.bindFramebuffer(GL_FRAMEBUFFER_OES, s.renderer->framebuffer());
    BareQuads q;
    for (int id : s.view->drawOrder()) {
        const auto* quad = static_cast<const BillboardRenderable*>(s.view->renderableForId(id));
        const int slot = s.view->vertexSlotOf(quad);
        for (int i = 0; i < 4; ++i) {
            q.positions.push_back(s.view->vertices()[slot + i].x + s.view->screenShift().x);
            q.positions.push_back(s.view->vertices()[slot + i].y + s.view->screenShift().y);
            q.texcoords.push_back(s.view->texcoords()[slot + i].x);
            q.texcoords.push_back(s.view->texcoords()[slot + i].y);
        }
        q.textures.push_back(quad->texture());
    }
    return q;
}

// The same quads, textures and order, straight to GLES: client arrays, one strip per quad.
void bareFrame(const BareQuads& q)
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(-kWidth / 2, kWidth / 2, kHeight / 2, -kHeight / 2, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glVertexPointer(2, GL_FLOAT, 0, q.positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, q.texcoords.data());
    glColor4f(1, 1, 1, 1);
    for (std::size_t i = 0; i < q.textures.size(); ++i) {
        glBindTexture(GL_TEXTURE_2D, q.textures[i]);
        glDrawArrays(GL_TRIANGLE_STRIP, GLint(i * 4), 4);
    }
    glFinish();
}

void frameWithCameraMove(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no headless OpenGL ES 1.1 context");
        return;
    }
    for (auto _ : state)
        rendererFrame(s, true);
    state.counters["drawn"] = double(s.view->drawOrder().size());
}

void frameStill(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no headless OpenGL ES 1.1 context");
        return;
    }
    for (auto _ : state)
        rendererFrame(s, false);
}

void bareGles(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no headless OpenGL ES 1.1 context");
        return;
    }
    s.renderer->update();
    const BareQuads quads = captureQuads(s);
    for (auto _ : state)
        bareFrame(quads);
    state.counters["drawn"] = double(quads.textures.size());
}

// The machine is shared, so the ratios come from frames taken in turns, renderer then bare, and
// compare the medians: a burst of other work slows both sides alike. llvmpipe's pixel filling
// dominates both frames' wall time, so the main thread's processor time is compared as well.
// Page faults of the calling thread: memory the driver's frame takes from the system again.
double threadFaults()
{
    rusage use {};
    getrusage(RUSAGE_THREAD, &use);
    return double(use.ru_minflt + use.ru_majflt);
}

struct QuadFrames {
    bench::Paired paired;
    double rendererFaults = 0;
    double bareFaults = 0;
};

QuadFrames pairedFrames(Scene& s, bool moveCamera, int rounds)
{
    std::vector<double> rendererWall, rendererCpu, bareWall, bareCpu, rendererFaults, bareFaults;
    for (int i = 0, n = bench::rounds(rounds); i < n; ++i) {
        double faults = threadFaults();
        const bench::Timing renderer = bench::timeOnce([&] { rendererFrame(s, moveCamera); });
        rendererFaults.push_back(threadFaults() - faults);
        const BareQuads quads = captureQuads(s); // outside the timed part
        faults = threadFaults();
        const bench::Timing bare = bench::timeOnce([&] { bareFrame(quads); });
        bareFaults.push_back(threadFaults() - faults);
        rendererWall.push_back(renderer.wall);
        rendererCpu.push_back(renderer.cpu);
        bareWall.push_back(bare.wall);
        bareCpu.push_back(bare.cpu);
    }
    return { { { bench::medianOf(rendererWall), bench::medianOf(rendererCpu) },
                 { bench::medianOf(bareWall), bench::medianOf(bareCpu) } },
        bench::medianOf(rendererFaults), bench::medianOf(bareFaults) };
}

void printQuadFrames(Scene& s)
{
    std::printf("renderer frame / bare GLES frame, medians of 40 alternating frames (goal <= 1.3):\n");
    std::printf(
        "  %-32s %10s %14s %10s %14s %12s\n", "", "wall ratio", "main cpu ms", "cpu ratio", "wall ms", "page faults");
    for (const bool moved : { true, false }) {
        const QuadFrames f = pairedFrames(s, moved, 40);
        const bench::Paired& p = f.paired;
        std::printf("  %-32s %10.2f %6.2f/%-7.2f %10.2f %6.2f/%-7.2f %5.0f/%-6.0f\n",
            moved ? "camera moved (all projected):" : "camera still (nothing changed):", p.wallRatio(),
            p.project.cpu * 1e3, p.reference.cpu * 1e3, p.cpuRatio(), p.project.wall * 1e3, p.reference.wall * 1e3,
            f.rendererFaults, f.bareFaults);
    }
    std::printf("  (a frame's page faults are the driver's memory for it taken from the system again)\n");
    std::fflush(stdout);
}

// A garden as the game lays it out: a tile per cell and a border of three cells round it (two
// kinds, dirt inside and grass outside), lanterns in rows from the corner, 64 x 128 pictures
// hanging from their foot, under the game's isometric camera, the garden's centre on the screen's.
constexpr int kGardenSide = 80;
constexpr int kGardenBorder = 3;
constexpr int kSmallGarden = 8;
constexpr int kBigGarden = 4000;
// Screen pixels a panning frame moves the camera, and how far either way it goes.
constexpr float kPanStep = 4;
constexpr float kPanReach = 200;

GLuint makeTexture(Gl& gl, int width, int height, int seed)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool body = x > width / 6 && x < width - width / 6 && y > height / 5;
            const std::uint8_t a = body ? 255 : (x + y) % 3 == 0 ? 96 : 0;
            std::uint8_t* p = pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            p[0] = std::uint8_t((40 + seed * 12) * a / 255);
            p[1] = std::uint8_t((200 - seed * 9) * a / 255);
            p[2] = std::uint8_t((x * 2 % 256) * a / 255);
            p[3] = a;
        }
    return uploadTexture(gl, width, height, pixels);
}

struct Garden {
    GlesBackend gl;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<View> view;
    std::vector<std::unique_ptr<BillboardRenderable>> quads;
    int buildings = 0;
    float pan = 0;
    float panStep = kPanStep;
    bool ready = false;

    // In the context of the 1,000-quad scene, with a framebuffer of its own. `kinds` pictures for
    // the lanterns, in turn along a row.
    Garden(int count, int kinds)
        : buildings(count)
    {
        if (!scene().ready)
            return;
        renderer = std::make_unique<Renderer>(gl);
        gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, kWidth, kHeight);
        if (!renderer->initialize())
            return;
        view = std::make_unique<View>(gl, 0, 0, float(kWidth), float(kHeight), -100, 100);
        moveCamera(0);
        renderer->addView(view.get());
        const GLuint dirt = makeTexture(gl, 128, 64, 1);
        const GLuint grass = makeTexture(gl, 128, 64, 2);
        std::vector<GLuint> lanterns;
        for (int k = 0; k < kinds; ++k)
            lanterns.push_back(makeTexture(gl, 64, 128, 3 + k));
        const float half = kGardenSide / 2.0f;
        for (int x = -kGardenBorder; x < kGardenSide + kGardenBorder; ++x)
            for (int z = -kGardenBorder; z < kGardenSide + kGardenBorder; ++z) {
                const bool inside = x >= 0 && x < kGardenSide && z >= 0 && z < kGardenSide;
                auto tile = std::make_unique<BillboardRenderable>(float(x) + 0.5f - half, 0, float(z) + 0.5f - half);
                tile->setTexture(inside ? dirt : grass, 128, 64, 64, 32);
                tile->setDepthBias(0, 0, -3);
                tile->setDrawLayer(inside ? Renderable::kGroundLayer : Renderable::kGroundLayer - 1);
                view->addRenderable(tile.get());
                quads.push_back(std::move(tile));
            }
        for (int i = 0; i < count; ++i) {
            auto lantern = std::make_unique<BillboardRenderable>(
                float(i % kGardenSide) + 0.5f - half, 0, float(i / kGardenSide) + 0.5f - half);
            lantern->setTexture(lanterns[std::size_t(i % kinds)], 64, 128, 32, 112);
            view->addRenderable(lantern.get());
            quads.push_back(std::move(lantern));
        }
        renderer->update();
        ready = gl.getError() == GL_NO_ERROR;
    }

    void moveCamera(float offset)
    {
        Matrix44 basis;
        basis.m = { 49, 0, -49, -48, 24, 1, 24, 0, 1, 0, 1, 0, 0, 0, 0, 1 };
        Matrix44 camera;
        camera.translate(offset, 0, 0);
        view->setModelMatrix(basis);
        view->setViewMatrix(camera);
        view->setProjectionMatrix(
            Matrix44::orthographic(-kWidth / 2, kWidth / 2, -kHeight / 2, kHeight / 2, -100, 100));
    }

    // One panning frame: the camera moves a few whole pixels, as a finger's drag does, to and fro.
    // Translated, the kept vertices are drawn moved until the pan passes the cull margin; projected,
    // every quad is projected again on every frame. Moved, the last picture is moved and only the
    // uncovered strips are drawn.
    void frame(bool eachByItself, bool skipHidden = true, bool translated = true, bool moved = true)
    {
        gl.bindFramebuffer(GL_FRAMEBUFFER_OES, renderer->framebuffer());
        if (std::abs(pan + panStep) > kPanReach)
            panStep = -panStep;
        pan += panStep;
        moveCamera(pan);
        view->setPanByTranslation(translated);
        view->setLastPictureMoved(moved);
        view->setDrawEachByItself(eachByItself);
        view->setHiddenPixelsSkipped(skipHidden && renderer->hasDepthBuffer());
        renderer->update();
        renderer->render();
        gl.finish();
    }
};

Garden& garden(int buildings, int kinds = 1)
{
    static std::map<std::pair<int, int>, Garden*> gardens; // live as long as the process
    Garden*& g = gardens[{ buildings, kinds }];
    if (!g)
        g = new Garden(buildings, kinds);
    return *g;
}

void gardenPanned(benchmark::State& state)
{
    Garden& g = garden(int(state.range(0)), int(state.range(1)));
    if (!g.ready) {
        state.SkipWithError("no headless OpenGL ES 1.1 context");
        return;
    }
    for (auto _ : state)
        g.frame(state.range(2) != 0, state.range(3) != 0, state.range(4) != 0, state.range(5) != 0);
    state.counters["drawn"] = double(g.view->drawOrder().size());
    state.counters["middles"] = double(g.view->lastOpaqueMiddles());
    state.counters["draws"] = double(g.view->lastDrawCalls());
}

BENCHMARK(frameWithCameraMove)->Name("render/frame_1000_quads_camera_moved")->Unit(benchmark::kMillisecond);
BENCHMARK(frameStill)->Name("render/frame_1000_quads_still")->Unit(benchmark::kMillisecond);
BENCHMARK(bareGles)->Name("render/bare_gles_1000_quads")->Unit(benchmark::kMillisecond);
BENCHMARK(gardenPanned)
    ->Name("render/garden_panned")
    ->ArgNames({ "buildings", "kinds", "each_by_itself", "skip_hidden", "translated", "moved" })
    ->Args({ kSmallGarden, 1, 0, 1, 1, 1 })
    ->Args({ kBigGarden, 1, 0, 1, 1, 1 })
    ->Args({ kSmallGarden, 1, 0, 1, 1, 0 })
    ->Args({ kBigGarden, 1, 0, 1, 1, 0 })
    ->Args({ kSmallGarden, 1, 0, 1, 0, 0 })
    ->Args({ kBigGarden, 1, 0, 1, 0, 0 })
    ->Args({ kBigGarden, 16, 0, 1, 1, 1 })
    ->Args({ kBigGarden, 1, 1, 0, 1, 0 })
    ->Args({ kSmallGarden, 1, 0, 0, 1, 0 })
    ->Args({ kBigGarden, 1, 0, 0, 1, 0 })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // This program runs no game: the floors it asks answer from standalone sessions of its own.
    tessaly::StandaloneSessions standalone;
    // The heap as the game sets it from its start, for the renderer, the bare loop and the game's
    // copies alike. Left to itself the allocator moves its trim threshold by whatever large block
    // was freed last, and the driver's memory for a frame (some 17 MB where each quad binds
    // another texture) is then given back and faulted in again at every frame by one side of a
    // comparison and kept by the other.
    HeapSettings::keepFreedHeapForReuse();
    // A copy started by printGamePan runs the game and nothing else: no GL of this process's own.
    if (argc > 1 && std::string(argv[1]) == bench::kGamePanChildFlag)
        return bench::runGamePanChild(argc, argv);
    // The game's pan and start alone, without the renderer's own figures.
    if (argc > 1 && std::string(argv[1]) == "--game-pan-only")
        return bench::printGamePan(argc > 2 ? std::max(1, std::atoi(argv[2])) : 40) ? 0 : 1;
    // The player's drags alone.
    if (argc > 1 && std::string(argv[1]) == "--player-pan-only")
        return bench::printPlayerPan() ? 0 : 1;
    // The 1,000 quads against the bare loop alone.
    const bool quadsOnly = argc > 1 && std::string(argv[1]) == "--quads-only";
    if (quadsOnly) {
        Scene& s = scene();
        if (!s.ready)
            return 1;
        printQuadFrames(s);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    bench::BenchSummary counter;
    benchmark::RunSpecifiedBenchmarks(&counter);
    if (counter.ran == 0) {
        benchmark::Shutdown();
        return 0;
    }
    Scene& s = scene();
    if (s.ready) {
        printQuadFrames(s);
        std::printf("\ngarden panned (%d x %d cells and a border of %d) by %.0f pixels a frame, to and fro over %.0f, "
                    "%d against %d buildings, medians of 40 alternating frames (goal <= 1.3):\n",
            kGardenSide, kGardenSide, kGardenBorder, kPanStep, 2 * kPanReach, kBigGarden, kSmallGarden);
        std::printf(
            "  %-40s %7s %7s %9s %9s %6s %6s %11s\n", "", "wall ms", "", "main cpu", "ms", "wall", "cpu", "draws");
        std::printf("  %-40s %7s %7s %9s %9s %6s %6s %11s\n", "", "big", "small", "big", "small", "ratio", "ratio",
            "big/small");
        struct Line {
            const char* name;
            int kinds;
            bool eachByItself;
            bool skipHidden;
            bool translated = true;
            bool moved = true;
        };
        const Line lines[] = {
            { "last picture moved, strips drawn:", 1, false, true },
            { "  drawn whole, vertices translated:", 1, false, true, true, false },
            { "  drawn whole, every quad projected:", 1, false, true, false, false },
            { "last picture moved, 16 kinds in turn:", 16, false, true },
            { "drawn whole, 16 kinds in turn:", 16, false, true, true, false },
            { "drawn whole, painter's order:", 1, false, false, true, false },
            { "drawn whole, every quad by itself:", 1, true, false, true, false },
        };
        for (const Line& line : lines) {
            Garden& big = garden(kBigGarden, line.kinds);
            Garden& small = garden(kSmallGarden, 1);
            if (!big.ready || !small.ready)
                continue;
            const bench::Paired p = bench::alternate(
                40, [&] { big.frame(line.eachByItself, line.skipHidden, line.translated, line.moved); },
                [&] { small.frame(line.eachByItself, line.skipHidden, line.translated, line.moved); });
            std::printf("  %-40s %7.2f %7.2f %9.2f %9.2f %6.2f %6.2f %5zu/%-5zu\n", line.name, p.project.wall * 1e3,
                p.reference.wall * 1e3, p.project.cpu * 1e3, p.reference.cpu * 1e3, p.wallRatio(), p.cpuRatio(),
                big.view->lastDrawCalls(), small.view->lastDrawCalls());
        }
        Garden& big = garden(kBigGarden, 1);
        Garden& small = garden(kSmallGarden, 1);
        if (big.ready && small.ready) {
            big.frame(false, true, true, false);
            small.frame(false, true, true, false);
            std::printf("  opaque middles whose depth goes first: %zu of %zu quads big, %zu of %zu small; the depth "
                        "buffer (16-bit, %d x %d) %.1f MiB\n",
                big.view->lastOpaqueMiddles(), big.view->drawOrder().size(), small.view->lastOpaqueMiddles(),
                small.view->drawOrder().size(), kWidth, kHeight, kWidth * kHeight * 2 / 1048576.0);
            // A pan within the cull margin moves the picture: the strips it drew, and the copy's cost.
            big.panStep = kPanStep;
            big.pan = 0;
            big.frame(false);
            big.frame(false);
            std::printf("  a moved picture draws %zu of %d pixels; its copy, a texture of the viewport's size, %.1f "
                        "MiB\n",
                big.view->lastRedrawnPixels(), kWidth * kHeight, double(big.view->movedPictureBytes()) / 1048576.0);
        }
    }
    std::fflush(stdout);
    if (!bench::printGamePan(40)) {
        benchmark::Shutdown();
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
