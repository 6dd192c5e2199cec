#pragma once

#include "hog/scene/ScenePictureSource.h"

#include <memory>

namespace tessaly {

class SceneAssetManager;

// The files of the scene that the scene asset manager has unpacked (through its memory cache).
class SceneAssetPictures : public ScenePictureSource {
public:
    explicit SceneAssetPictures(std::shared_ptr<SceneAssetManager> manager);
    std::shared_ptr<const std::vector<std::uint8_t>> sceneFile(
        const std::string& sceneName, const std::string& fileName) override;

private:
    std::shared_ptr<SceneAssetManager> m_manager;
};

} // namespace tessaly
