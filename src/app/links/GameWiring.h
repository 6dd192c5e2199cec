#pragma once

#include <memory>

namespace tessaly {

class GameViewController;
class IHOGStartup;

// Joins the hidden-object scene play to the game: the coordinator becomes the shell's scene
// start, with the main view controller's tutorial flag and root view and the world's music.
// Answers the scene start it replaced, and the drop undoes everything.
class ScenePlayWiring {
public:
    static std::shared_ptr<IHOGStartup> install(const std::shared_ptr<GameViewController>& controller);
    // Puts the previous scene start back and lets the play's singletons go.
    static void uninstall(std::shared_ptr<IHOGStartup> previous);
};

} // namespace tessaly
