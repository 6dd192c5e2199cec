// The executable in a real window on a virtual display: the tea house mid-play, read back from the
// window. Skipped where xvfb-run is not installed (scripts/setup installs it).
#include "support/DevServerFixture.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"
#include "ui/Image.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPicture = "build/e2e/scene-midplay.png";

// How many different colours a region of the picture holds, sampled every 4 pixels: a blank or
// flat region has one or two.
std::size_t coloursIn(const Image& picture, int x0, int y0, int x1, int y1)
{
    cairo_surface_t* surface = picture.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::set<std::uint32_t> colours;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4)
            colours.insert(*reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride + x * 4));
    return colours.size();
}

// The rows between the bars, where the spotlight darkens the scene.
constexpr int kSceneTop = 60;
constexpr int kSceneBottom = 640;

// The mean brightness (0..255) of the picture's pixels between the bars, `inner` to `outer` points
// from `centre`, sampled every 2 pixels; -1 when there are none.
double brightnessAround(const Image& picture, int cx, int cy, int inner, int outer)
{
    cairo_surface_t* surface = picture.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    double sum = 0;
    int count = 0;
    for (int y = std::max(kSceneTop, cy - outer); y < std::min(kSceneBottom, cy + outer); y += 2)
        for (int x = std::max(0, cx - outer); x < std::min(picture.pixelWidth(), cx + outer); x += 2) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 < inner * inner || d2 >= outer * outer)
                continue;
            const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride + x * 4);
            sum += 0.299 * ((p >> 16) & 0xff) + 0.587 * ((p >> 8) & 0xff) + 0.114 * (p & 0xff);
            ++count;
        }
    return count ? sum / count : -1;
}

// The spotlight's centre from the "state hints" line the script printed.
std::optional<std::pair<int, int>> spotlightFrom(const std::string& printed)
{
    std::istringstream lines(printed);
    std::string line;
    while (std::getline(lines, line)) {
        const auto at = line.find("\"spotlight\":[");
        if (at == std::string::npos)
            continue;
        int x = 0, y = 0;
        if (std::sscanf(line.c_str() + at, "\"spotlight\":[%d,%d]", &x, &y) == 2)
            return std::pair { x, y };
    }
    return std::nullopt;
}

class MidplayPictureTest : public DevServerFixture {
protected:
    TempHome m_folder;
};

TEST_F(MidplayPictureTest, TheWindowShowsTheTeaHouseMidPlayWithBothBars)
{
    const auto xvfb = xvfbRun();
    if (!xvfb)
        GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tessaly-dev";
    const fs::path folder = m_folder.root();
    // The display's message bus client keeps process-long caches too; the virtual display is
    // ended with the game when the run times out.
    ProcessOptions options;
    options.leakingLibraries.push_back("libdbus-1.so");
    options.ownGroup = true;
    const ProcessRun run = runProcess(folder,
        { xvfb->string(), "-a", "-s", "-screen 0 1024x768x24", program.string(), "--environment",
            server().environmentUrl(), "--home", (folder / "home").string(), "--script", TESSALY_MIDPLAY_SCRIPT },
        240, options);
    ASSERT_EQ(run.status, 0) << run.err;

    auto picture = Image::fromFile(folder / kPicture);
    ASSERT_TRUE(picture.ok()) << picture.error();
    const Image& shown = **picture;
    ASSERT_EQ(shown.pixelWidth(), 1024);
    ASSERT_EQ(shown.pixelHeight(), 768);
    // Kept where the build's pictures are, to be looked at.
    std::error_code ec;
    fs::create_directories(TESSALY_PICTURES_DIR, ec);
    fs::copy_file(folder / kPicture, fs::path(TESSALY_PICTURES_DIR) / "scene-midplay.png",
        fs::copy_options::overwrite_existing, ec);

    struct Region {
        const char* name;
        int x0, y0, x1, y1;
    };
    for (const Region& r : { Region { "scene", 200, 150, 824, 500 }, Region { "bottom bar", 0, 640, 1024, 768 },
             Region { "top bar", 0, 0, 1024, 60 } })
        EXPECT_GT(coloursIn(shown, r.x0, r.y0, r.x1, r.y1), 16u) << r.name << " looks blank";

    // The spotlight: the sought item lit inside its circle, the scene around it darkened.
    const std::string& printed = run.out;
    const auto centre = spotlightFrom(printed);
    ASSERT_TRUE(centre) << "no spotlight in the printed state:\n" << printed;
    const auto [cx, cy] = *centre;
    const double lit = brightnessAround(shown, cx, cy, 0, 80);
    const double around = brightnessAround(shown, cx, cy, 120, 180);
    // (The target is any sought item, some on plain ground: the circle is told by its light.)
    EXPECT_GT(lit, 60) << "the spotlight at " << cx << "," << cy << " is dark";
    EXPECT_LT(around, lit * 0.3) << "around the spotlight at " << cx << "," << cy << ": " << around
                                 << ", in it: " << lit;
}

} // namespace
} // namespace tessaly::test
