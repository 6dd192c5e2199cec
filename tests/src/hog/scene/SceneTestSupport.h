#pragma once

#include "FixtureScenes.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneDefinitionReader.h"
#include "hog/scene/ScenePictureSource.h"
#include "ui/Image.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// A scene's files in memory, counting what was asked for.
class MemoryPictures : public ScenePictureSource {
public:
    MemoryPictures() = default;
    explicit MemoryPictures(const std::vector<content::ZipWriter::Entry>& files)
    {
        for (const auto& file : files)
            put(file.name, file.bytes);
    }
    void put(const std::string& name, const std::string& bytes)
    {
        m_files[name] = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    }
    std::shared_ptr<const std::vector<std::uint8_t>> sceneFile(const std::string&, const std::string& fileName) override
    {
        asked.push_back(fileName);
        auto it = m_files.find(fileName);
        return it == m_files.end() ? nullptr : it->second;
    }
    std::vector<std::string> asked;

private:
    std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> m_files;
};

// The fixture scene read as the game reads it.
inline SceneTree readFixture(std::string_view scene, std::shared_ptr<MemoryPictures>* pictures = nullptr)
{
    auto source = std::make_shared<MemoryPictures>(content::FixtureScenes::files(scene));
    if (pictures)
        *pictures = source;
    SceneDefinitionReader reader(std::string(scene), source);
    auto tree = reader.readScene();
    return tree ? std::move(tree).value() : SceneTree {};
}

// The clip of a node name among the touchable clips, or none.
inline std::shared_ptr<MovieClip> clipNamed(const SceneTree& tree, std::string_view name)
{
    for (const auto& clip : tree.touchable) {
        if (clip->_name() == name)
            return clip;
    }
    return nullptr;
}

// The top-left pixel of an image as 0xRRGGBB (-1 for none): the fixture's frames differ in it.
int colourOf(const std::shared_ptr<Image>& image);

} // namespace tessaly::test
