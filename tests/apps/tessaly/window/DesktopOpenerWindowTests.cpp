// The rating prompt's "rate" button tapped by a finger in the game's window on a virtual display:
// the desktop's opener gets the store's rating address. A stand-in opener first on PATH writes
// what it was given to a file. Skipped where xvfb-run is not installed (scripts/setup installs it).
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "services/AppRatingPrompt.h"
#include "support/DevServerFixture.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

class DesktopOpenerWindow : public DevServerFixture {
protected:
    TempHome m_folder;
};

TEST_F(DesktopOpenerWindow, TheRatingButtonHandsTheRatingAddressToTheDesktop)
{
    const auto xvfb = xvfbRun();
    if (!xvfb)
        GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path folder = m_folder.root();
    const fs::path opened = folder / "opened.txt";
    fs::create_directories(folder / "bin");
    const fs::path standIn = folder / "bin" / "xdg-open";
    std::ofstream(standIn) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << opened.string() << "'\n";
    fs::permissions(standIn, fs::perms::owner_all);

    // A player of four days and ten launches: the rating prompt is due once the newspaper is closed.
    const fs::path home = folder / "home";
    fs::create_directories(home);
    {
        UserDefaults defaults(home / "defaults.plist");
        defaults.setDate(SystemClock::shared()->now() - 4 * 86400.0, AppRatingPrompt::kFirstUseDateKey);
        defaults.setInteger(10, AppRatingPrompt::kUseCountKey);
        ASSERT_TRUE(defaults.synchronize());
    }
    // The newspaper's 完成 opens the messages: the question waits until both are closed.
    std::ofstream(folder / "rate.script") << "start\nwait notification system_ready\nwait view id:NewsPaper within 10\n"
                                             "advance 4\ntap id:newspaper.done\nadvance 1\n"
                                             "wait view id:socialDone within 10\nadvance 1\ntap id:socialDone\n"
                                             "advance 1\nwait view id:alert-button-1 within 30\n"
                                             "tap id:alert-button-1\nadvance 1\n";

    const ScopedVariable path("PATH", (folder / "bin").string() + ":" + std::getenv("PATH"));
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tessaly-dev";
    ProcessOptions options;
    options.leakingLibraries.push_back("libdbus-1.so");
    options.ownGroup = true;
    const ProcessRun run = runProcess(folder,
        { xvfb->string(), "-a", "-s", "-screen 0 1024x768x24", program.string(), "--device", "ipad", "--edition",
            "zh_cn", "--environment", server().environmentUrl(), "--home", home.string(), "--script",
            (folder / "rate.script").string() },
        300, options);
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    // The opener runs on its own; the game does not wait for it. Wall time only bounds the wait.
    for (int i = 0; i < 100 && readText(opened).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readText(opened), "https://apps.example.com/tessaly/rate\n");
    EXPECT_TRUE(fs::exists(home / "caches" / "rating.txt"));
}

} // namespace
} // namespace tessaly::test
