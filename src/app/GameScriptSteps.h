#pragma once

#include "foundation/Result.h"

#include <filesystem>
#include <functional>
#include <string>

namespace tessaly {

class ScriptPlayer;
class WindowHost;

// What a script has once it drives the game: the "start" step that launches the application, the
// picture of the window composed over the garden, the local server of the environment, and the
// game's members of "state" ("ready", "progress", "framesDrawn").
class GameScriptSteps {
public:
    struct Parts {
        // Launches the application (the composition root's launch); called by "start".
        std::function<Status()> start;
        WindowHost* host = nullptr;
        // The environment's name ("local" lets the script steer the server) and address.
        std::string environmentName;
        std::string environmentUrl;
    };

    static void attach(ScriptPlayer& player, Parts parts);

    // The window's views over the garden's last frame, as a PNG.
    static Status writeScreenshot(WindowHost& host, const std::filesystem::path& path);
};

} // namespace tessaly
