// tessaly-dev: the game with the developer tools, the program the tests, the end-to-end scripts and
// the benchmarks drive. Beside the player's options it runs scripts of steps (--script) on a manual
// clock, starts the scene viewer (--scene-viewer) or a mission's scene (--play-scene), and brings
// the garden to rest by a finger for the idle report (--idle-at-rest).

#include "GameProgram.h"
#include "RestTaps.h"

#include "app/GameRoot.h"
#include "app/GameViewController.h"
#include "devtools/DevToolNavigationController.h"
#include "devtools/SceneViewerLauncher.h"
#include "foundation/Clock.h"
#include "script/steps/GameScriptSteps.h"
#include "script/steps/HogSceneSteps.h"
#include "window/WindowHost.h"

#include <functional>

using namespace tessaly;

namespace {

class Tools final : public DeveloperTools {
public:
    void installManualClock() override { GameScriptSteps::installManualClock(); }

    std::shared_ptr<ViewController> showSceneViewer(Window& window) override
    {
        return SceneViewerLauncher::showIn(window);
    }

    Status playScene(const std::string& mission) override { return HogSceneSteps::playScene(mission); }

    int runScript(ScriptLaunch launch) override
    {
        WindowHost& host = launch.host;
        GameRoot& root = launch.root;
        GameScriptSteps::Parts parts;
        parts.host = &host;
        parts.environmentName = GameRoot::kLocalEnvironment;
        parts.environmentUrl = launch.environmentURL;
        parts.popups = root.popups();
        parts.start = [&] {
            root.launch(host.window());
            return Status();
        };
        std::function<bool()> showFrames;
        if (!launch.headless) {
            // The window shows what the script does, at most kGameFramesPerSecond of real time;
            // closing it stops the script.
            showFrames = [&host, controller = root.gameViewController(), last = 0.0]() mutable {
                const double now = SystemClock::shared()->monotonic();
                if (now - last < 1 / kGameFramesPerSecond)
                    return !host.quitRequested();
                last = now;
                if (!host.pumpEvents())
                    return false;
                const PixelFrame frame = controller->gardenFrame();
                host.composeFrameIfChanged(frame.readBox ? &frame : nullptr);
                return true;
            };
        }
        auto frameHook = [&host, showFrames = std::move(showFrames)]() {
            if (host.stopSignal())
                return false;
            return showFrames ? showFrames() : true;
        };
        return GameScriptSteps::runFile(launch.script, std::move(parts), frameHook);
    }

    std::string stepUsage() override { return GameScriptSteps::usage(); }

    bool tapTowardsRest(Window& window) override { return tessaly::tapTowardsRest(window); }
    std::string waitingForTaps(Window& window) override { return tessaly::waitingForTaps(window); }
};

} // namespace

int main(int argc, char** argv)
{
    Tools tools;
    return runGameProgram(argc, argv, &tools);
}
