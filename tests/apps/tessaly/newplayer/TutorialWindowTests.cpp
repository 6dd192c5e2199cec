// The whole tutorial walked by a finger in the game's real window on a virtual display, on the iPad
// and both phones: the same script as the headless walk, every step a tap or a drag through the
// window's own event path, to the garden the tutorial leaves. Skipped where xvfb-run is not
// installed (scripts/setup installs it).
#include "NewPlayerRun.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace tessaly::test::newplayer {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct WindowDevice {
    const char* name;
    // What the device's own screens play instead of a line of the walk.
    const char* line;
    const char* instead;
};

void PrintTo(const WindowDevice& device, std::ostream* out)
{
    *out << device.name;
}

class TutorialWindow : public DevServerFixture, public ::testing::WithParamInterface<WindowDevice> {
protected:
    TempHome m_folder;
};

TEST_P(TutorialWindow, AFingerWalksTheTutorialToAPlayableGarden)
{
    if (sanitizedVariant(std::string(GetParam().name) != "ipad"))
        GTEST_SKIP() << "the phones' walks run in the plain build";
    const auto xvfb = xvfbRun();
    if (!xvfb)
        GTEST_SKIP() << "xvfb-run is not installed";
    std::ifstream in(fs::path(TESSALY_E2E_SCRIPTS) / "tutorial-walk.script");
    std::stringstream text;
    text << in.rdbuf();
    std::string walk = text.str();
    // Its pictures go to the run's folder, not to the tree's.
    for (std::size_t at = walk.find("pictures/"); at != std::string::npos; at = walk.find("pictures/", at))
        walk.replace(at, 9, "shots/");
    if (*GetParam().line) {
        const std::size_t at = walk.find(GetParam().line);
        ASSERT_NE(at, std::string::npos);
        walk.replace(at, std::string(GetParam().line).size(), GetParam().instead);
    }
    const fs::path folder = m_folder.root();
    fs::create_directories(folder / "shots");
    std::ofstream(folder / "walk.script") << walk;

    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tessaly-dev";
    ProcessOptions options;
    options.leakingLibraries.push_back("libdbus-1.so");
    options.ownGroup = true;
    const ProcessRun run = runProcess(folder,
        { xvfb->string(), "-a", "-s", "-screen 0 1024x768x24", program.string(), "--device", GetParam().name,
            "--edition", "zh_cn", "--environment", server().environmentUrl(), "--home", (folder / "home").string(),
            "--script", (folder / "walk.script").string() },
        600, options);
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_NE(run.out.find("tutorial step 30"), std::string::npos);
    const Json tutorial = lastState(run.out, "tutorial");
    EXPECT_EQ(tutorial["mode"], false) << "the tutorial ended";
    EXPECT_TRUE(tutorial["overlay"].is_null());
    EXPECT_TRUE(tutorial["bubble"].is_null());
    EXPECT_EQ(lastState(run.out, "hud")["bottom"]["shown"], true);
    // The walk's last tap, on the time machine, opened the scenes.
    EXPECT_TRUE(fs::exists(folder / "shots" / "tutorial-32-scenes-after.png"));
}

INSTANTIATE_TEST_SUITE_P(Devices, TutorialWindow,
    ::testing::Values(WindowDevice { "ipad", "", "" },
        WindowDevice { "iphone", "tap id:tile-28", "tap id:tile-28\nadvance 1\ntap id:tile-28" },
        WindowDevice { "iphone-retina", "tap id:tile-28", "tap id:tile-28\nadvance 1\ntap id:tile-28" }),
    [](const auto& info) {
        const std::string name = info.param.name;
        return name == "ipad" ? "ipad" : name == "iphone" ? "phone" : "retinaPhone";
    });

} // namespace
} // namespace tessaly::test::newplayer
