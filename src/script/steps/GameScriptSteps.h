#pragma once

#include "foundation/Result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tessaly {

class IPopupPresenter;
class ScriptPlayer;
class WindowHost;

// What a script has once it drives the game: the "start" step that launches the application, the
// life cycle ("background", "foreground", "memory-warning"), the process's memory ("memory"), the
// wait for clicks of the window system ("click-wait"), the picture of the window composed over the
// garden, the local server of the environment, and the
// game's members of "state" ("ready", "progress", "framesDrawn", "gardenSettled", "popups",
// "queuedPopups").
class GameScriptSteps {
public:
    struct Parts {
        // Launches the application (the composition root's launch); called by "start".
        std::function<Status()> start;
        WindowHost* host = nullptr;
        // The environment's name ("local" lets the script steer the server) and address.
        std::string environmentName;
        std::string environmentUrl;
        std::shared_ptr<IPopupPresenter> popups;
    };

    static void attach(ScriptPlayer& player, Parts parts);

    // Scripts run on a manual clock: installs a main run loop on one that starts at the machine's
    // time. Call before anything uses the main loop.
    static void installManualClock();
    // `tessaly-dev --script FILE`: reads and checks the whole script, then runs it against the
    // joined game, printing "state" lines on standard output. Answers the exit status: 0, or 1 with
    // the failing line named on standard error. `frameHook` shows frames in a window run.
    static int runFile(const std::filesystem::path& script, Parts parts, std::function<bool()> frameHook = {});

    // Every step a script may use (the player's own and every subsystem's), one usage line each,
    // sorted by name: `tessaly-dev --list-steps`, which the docs' step list is checked against.
    static std::string usage();

    // The window's views over the garden's last frame, as a PNG.
    static Status writeScreenshot(WindowHost& host, const std::filesystem::path& path);
};

} // namespace tessaly
