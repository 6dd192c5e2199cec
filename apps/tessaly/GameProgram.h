#pragma once

#include "foundation/Result.h"

#include <memory>
#include <string>

namespace tessaly {

class GameRoot;
class ViewController;
class Window;
class WindowHost;

// Frames a second the window shows, of the game and of a script's run alike.
constexpr double kGameFramesPerSecond = 20;

// A script's run against the joined game, as the program hands it to the script player.
struct ScriptLaunch {
    std::string script;
    WindowHost& host;
    GameRoot& root;
    std::string environmentURL;
    bool headless = true;
};

// What the developer program adds to the game: the script player and its steps, the scene viewer,
// the scene door and the finger that brings a garden to rest. The program a player runs has none
// of them and refuses the options that need them.
class DeveloperTools {
public:
    virtual ~DeveloperTools() = default;

    // Before anything uses the main loop: a script runs on a manual clock.
    virtual void installManualClock() = 0;
    // --scene-viewer: the scene viewer instead of the game.
    virtual std::shared_ptr<ViewController> showSceneViewer(Window& window) = 0;
    // --play-scene: the mission's scene, once the garden is ready.
    virtual Status playScene(const std::string& mission) = 0;
    // --script: reads, checks and runs the script against the game; answers the exit status.
    virtual int runScript(ScriptLaunch launch) = 0;
    // --list-steps: every step a script may use, one usage line each, sorted by name.
    virtual std::string stepUsage() = 0;
    // --idle-at-rest: one look at the screen, tapping what a player would tap next; answers
    // whether a finger touched.
    virtual bool tapTowardsRest(Window& window) = 0;
    // What on the screen still waits for a player's tap, or "" when nothing does.
    virtual std::string waitingForTaps(Window& window) = 0;
};

// The game's program: reads the command line, opens the window (or the headless driver), joins the
// game and runs it to its end; answers the exit status. Without `tools` it is the program a player
// runs, whose usage and options leave the developer's out.
int runGameProgram(int argc, char** argv, DeveloperTools* tools);

} // namespace tessaly
