#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// Where a scene's files come from: the scene asset manager's unpacked archive in the game, an
// archive read into memory in the tools and tests.
class ScenePictureSource {
public:
    virtual ~ScenePictureSource() = default;
    // The bytes of a file at the top of the scene; null when it is not there.
    virtual std::shared_ptr<const std::vector<std::uint8_t>> sceneFile(
        const std::string& sceneName, const std::string& fileName)
        = 0;
};

} // namespace tessaly
