/*
 * Answers requests for a scene's files by reading them from disk on each call, with no cache; a
 * refused name and a file that cannot be opened both give null.
 */
#include "FolderScenePictures.h"

#include "AssetManager/SceneArchive.h"

#include <fstream>
#include <iterator>

namespace tessaly::scenedump {

FolderScenePictures::FolderScenePictures(std::filesystem::path folder)
    : m_folder(std::move(folder))
{
}

std::shared_ptr<const std::vector<std::uint8_t>> FolderScenePictures::sceneFile(
    const std::string& sceneName, const std::string& fileName)
{
    // Only plain names inside the unpacked scene; the archive's own entries were checked on unpacking.
    if (!SceneArchive::isValidSceneName(sceneName) || !SceneArchive::checkEntryName(fileName).ok()
        || fileName.find('/') != std::string::npos)
        return nullptr;
    std::ifstream in(m_folder / sceneName / fileName, std::ios::binary);
    if (!in)
        return nullptr;
    // Reads to the end of the file, so an empty file gives an empty vector rather than null.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(
        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
}

} // namespace tessaly::scenedump
