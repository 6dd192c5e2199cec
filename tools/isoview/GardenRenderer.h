#pragma once

#include "GardenScene.h"
#include "gl/PixelReadback.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly {
class World;
}

namespace tessaly::isoview {

struct RenderedGarden {
    PixelImage picture;
    // Art and ground pictures that did not arrive (their buildings or ground are missing).
    std::vector<std::string> missing;
};

// Where the garden's art comes from.
struct GardenSource {
    // The generated content folder: its bundle/ is the application's resources in both modes, and
    // offline its cdn/ is read directly.
    std::filesystem::path contentFolder;
    // The content server ("http://127.0.0.1:PORT"): art is fetched through the game's own stream
    // manager as the game fetches it. Empty: read the content folder directly (offline).
    std::string serverUrl;
};

// Lays the scene's ground and buildings into the world (each building as a game-play controller
// would: its construction site first when it has one) and sets the camera.
void buildGarden(World& world, const GardenScene& scene);

// Draws a garden through the program's world on a headless OpenGL ES 1.1 context: the ground of
// the scene's size, its buildings, the camera, and as many frames as the art takes to arrive.
// Once per process: the world and the renderer are the program's.
Result<RenderedGarden> renderGarden(const GardenScene& scene, const GardenSource& source);

} // namespace tessaly::isoview
