#include "hog/scene/SceneAssetPictures.h"

#include "AssetManager/SceneAssetManager.h"

namespace tessaly {

SceneAssetPictures::SceneAssetPictures(std::shared_ptr<SceneAssetManager> manager)
    : m_manager(std::move(manager))
{
}

std::shared_ptr<const std::vector<std::uint8_t>> SceneAssetPictures::sceneFile(
    const std::string& sceneName, const std::string& fileName)
{
    return m_manager ? m_manager->getDataFromSceneAssetFile(sceneName, fileName) : nullptr;
}

} // namespace tessaly
