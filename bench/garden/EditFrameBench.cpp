// The garden edit frame at 1024 x 768 on Mesa with 1,000 placed buildings: one building dragged
// (a pan step to the next cell through the gestures and the edit-mode state machine: preview
// moved, placeability, tint) and then the world's frame, beside the world's plain frame of the
// same garden, taking turns in one loop; the ratios of their medians (wall and main-thread
// processor time) are printed at the end.
#include "app/GameViewController.h"
#include "app/links/WorldGardenSurface.h"
#include "foundation/StandaloneSessions.h"
#include "garden/world/ModeManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "shell/gestures/GardenGestures.h"
#include "support/DevServerFixture.h"
#include "support/GameSession.h"

#include "Alternating.h"
#include "BenchSummary.h"
#include "LanternGarden.h"
#include <GLES/gl.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace tessaly;
using Json = nlohmann::json;

namespace {

constexpr int kSide = 40; // a 40 x 40 garden
constexpr int kRows = 25; // 25 rows of 40 lanterns; the rows behind them stay free
constexpr int kBuildings = kSide * kRows;

World* gardenWorld()
{
    return GameViewController::sharedInstance()->collaborators().world;
}

// A point of the garden view that the game's own picking answers right: on building `index`, or
// (index -1) on the ground of cell (x, z).
std::optional<Point> pointAt(int x, int z, int index)
{
    World* world = gardenWorld();
    WorldGardenSurface surface([world] { return world; });
    for (int i = -8; i <= 12; ++i)
        for (int j = -8; j <= 12; ++j) {
            float sx = 0, sy = 0, depth = 0;
            if (!world->simToScreenX(float(x) + float(i) / 4, 0, float(z) + float(j) / 4, sx, sy, depth))
                continue;
            if (index >= 0 && surface.isBuidlingScreenX(sx, sy) == index)
                return Point { sx, sy };
            int gx = 0, gz = 0;
            if (index < 0 && surface.getGridAtX(sx, sy, gx, gz) && gx == x && gz == z)
                return Point { sx, sy };
        }
    return std::nullopt;
}

void finish()
{
    glFinish();
}

struct Garden {
    std::unique_ptr<test::GameSession> session;
    std::string error;
    Point steps[2];
    bool dragging = false;

    Garden()
    {
        session = std::make_unique<test::GameSession>();
        if (Status booted = session->boot(); !booted) {
            error = booted.error();
            return;
        }
        if (Status written
            = session->server().writeReply("bootstrap.load", bench::lanternGardenBootstrap(kSide, kBuildings));
            !written) {
            error = written.error();
            return;
        }
        if (auto ready = session->runToReady(); !ready) {
            error = ready.error();
            return;
        }
        if (Status waited = session->step("advance 2"); !waited) {
            error = waited.error();
            return;
        }
        World* world = gardenWorld();
        if (!world || world->buildingControllers().size() < std::size_t(kBuildings)) {
            error = "the garden holds " + std::to_string(world ? world->buildingControllers().size() : 0)
                + " buildings, not " + std::to_string(kBuildings);
            return;
        }
        // Two free cells side by side behind the lanterns: the drag goes to and fro between them.
        auto a = pointAt(kSide / 2, kRows + 5, -1);
        auto b = pointAt(kSide / 2 + 1, kRows + 5, -1);
        if (!a || !b) {
            error = "the free cells are not on screen";
            return;
        }
        steps[0] = *a;
        steps[1] = *b;
    }

    // Selects a lantern in edit mode and puts the finger down on it: its preview follows the pan.
    bool startDrag()
    {
        if (dragging)
            return true;
        // Into edit mode as a finger goes: the bottom bar's build button, then the drawer's edit.
        for (const char* line : { "tap id:bottomHud.buildButton", "advance 2", "tap id:drawer.edit", "advance 1" })
            if (Status done = session->step(line); !done) {
                error = std::string(line) + ": " + done.error();
                return false;
            }
        World* world = gardenWorld();
        const auto& list = world->buildingControllers();
        int index = -1;
        for (std::size_t i = 0; i < list.size() && index < 0; ++i)
            if (list[i]->gridX() == kSide / 2 && list[i]->gridZ() == kRows - 1)
                index = int(i);
        auto p = index >= 0 ? pointAt(kSide / 2, kRows - 1, index) : std::nullopt;
        GardenGestures* gestures = GameViewController::sharedInstance()->gardenGestures();
        if (!p || !gestures) {
            error = "no lantern to grab";
            return false;
        }
        gestures->singleTap(*p);
        if (Status waited = session->step("advance 0.5"); !waited) {
            error = waited.error();
            return false;
        }
        gestures->panGesture(GestureRecognizer::State::Began, *p);
        // The finger is on the selected lantern: a pan step moves its preview, not the camera.
        gestures->panGesture(GestureRecognizer::State::Changed, steps[0]);
        const BuildingController* preview
            = ModeManager::sharedInstance() ? ModeManager::sharedInstance()->fakeBuilding() : nullptr;
        dragging
            = gestures->moveBuilding() && preview && preview->gridX() == kSide / 2 && preview->gridZ() == kRows + 5;
        if (!dragging)
            error = "the lantern's preview does not follow the pan";
        return dragging;
    }
};

Garden& garden()
{
    static Garden* g = new Garden; // lives as long as the process, as the game's world does
    return *g;
}

void plainFrame(Garden&)
{
    gardenWorld()->render();
    finish();
}

void editFrame(Garden& g, int step)
{
    GameViewController::sharedInstance()->gardenGestures()->panGesture(
        GestureRecognizer::State::Changed, g.steps[step % 2]);
    gardenWorld()->render();
    finish();
}

void BM_PlainFrame(benchmark::State& state)
{
    Garden& g = garden();
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    for (auto _ : state)
        plainFrame(g);
    state.counters["buildings"] = double(gardenWorld()->buildingControllers().size());
}

void BM_EditFrame(benchmark::State& state)
{
    Garden& g = garden();
    if (!g.error.empty() || !g.startDrag()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    int step = 0;
    for (auto _ : state)
        editFrame(g, ++step);
    state.counters["buildings"] = double(gardenWorld()->buildingControllers().size());
}

// The plain frame first: the edit frame leaves the garden in edit mode with a preview.
BENCHMARK(BM_PlainFrame)->Name("garden/plain_frame_1000_buildings")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditFrame)->Name("garden/edit_frame_1000_buildings")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // This program runs no game: the floors it asks answer from standalone sessions of its own.
    tessaly::StandaloneSessions standalone;
    benchmark::Initialize(&argc, argv);
    bench::BenchSummary counter;
    benchmark::RunSpecifiedBenchmarks(&counter);
    Garden* g = counter.ran == 0 ? nullptr : &garden();
    if (g && g->error.empty() && g->startDrag()) {
        // The machine is shared: frames taken in turns, edit then plain, compared by their medians.
        // llvmpipe's pixel filling dominates both frames' wall time, so the main thread's processor
        // time is what shows the edit's own work.
        int step = 0;
        const bench::Paired p = bench::alternate(
            40, [&] { editFrame(*g, step++); }, [&] { plainFrame(*g); });
        std::printf("garden with %d buildings at 1024 x 768, medians of 40 alternating frames:\n", kBuildings);
        std::printf("  %-60s %8s %12s\n", "", "wall ms", "main cpu ms");
        std::printf("  %-60s %8.2f %12.2f\n",
            "edit frame (drag one cell, placeability, tint, world frame):", p.project.wall * 1e3, p.project.cpu * 1e3);
        std::printf(
            "  %-60s %8.2f %12.2f\n", "plain frame (world frame):", p.reference.wall * 1e3, p.reference.cpu * 1e3);
        std::printf("  edit / plain: wall %.2f, main-thread cpu %.2f\n", p.wallRatio(), p.cpuRatio());
    }
    benchmark::Shutdown();
    return 0;
}
