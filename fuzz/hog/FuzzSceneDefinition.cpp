// A scene definition from arbitrary bytes, read as the game reads it, with every touchable clip
// played for a few ticks: the reader and the playback must stay bounded and never crash.
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneDefinitionReader.h"
#include "hog/scene/ScenePictureSource.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// One picture for every frame name, so decoding and frame stepping run too.
class OnePicture : public tessaly::ScenePictureSource {
public:
    std::shared_ptr<const std::vector<std::uint8_t>> sceneFile(const std::string&, const std::string& fileName) override
    {
        if (fileName == tessaly::SceneDefinitionReader::kDefinitionFile)
            return definition;
        return fileName.ends_with(".png") ? picture : nullptr;
    }
    std::shared_ptr<const std::vector<std::uint8_t>> definition;
    std::shared_ptr<const std::vector<std::uint8_t>> picture;
};

// A 1 x 1 PNG.
constexpr std::uint8_t kPixel[] = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89,
    0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00,
    0x01, 0xff, 0x56, 0xc7, 0x2f, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto source = std::make_shared<OnePicture>();
    source->definition = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    source->picture = std::make_shared<const std::vector<std::uint8_t>>(std::begin(kPixel), std::end(kPixel));
    tessaly::SceneDefinitionReader reader("fuzz", source);
    auto tree = reader.readScene();
    if (!tree)
        return 0;
    for (const auto& clip : tree->touchable) {
        (void)clip->getObjectName();
        clip->play();
        for (int tick = 0; tick < 8; ++tick)
            clip->updateAniamtion();
        clip->stop();
    }
    return 0;
}
