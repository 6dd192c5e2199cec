#pragma once

#include "GardenScene.h"
#include "gl/PixelReadback.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::isoview {

struct RenderedGarden {
    PixelImage picture;
    // Keys of the content folder that could not be read (their buildings or ground are missing).
    std::vector<std::string> missing;
};

// Draws a garden through the program's world on a headless OpenGL ES 1.1 context: the ground of
// the scene's size, its buildings from the content folder's art, the camera, and as many frames
// as the art takes to arrive. Once per process: the world and the renderer are the program's.
Result<RenderedGarden> renderGarden(const GardenScene& scene, const std::filesystem::path& contentFolder);

} // namespace tessaly::isoview
