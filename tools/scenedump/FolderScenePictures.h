#pragma once

#include "hog/scene/ScenePictureSource.h"

#include <filesystem>

namespace tessaly::scenedump {

// The files of a scene unpacked into a folder ("<folder>/<scene>/<file>").
class FolderScenePictures : public ScenePictureSource {
public:
    explicit FolderScenePictures(std::filesystem::path folder);
    std::shared_ptr<const std::vector<std::uint8_t>> sceneFile(
        const std::string& sceneName, const std::string& fileName) override;

private:
    std::filesystem::path m_folder;
};

} // namespace tessaly::scenedump
