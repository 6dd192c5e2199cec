#include "hog/scene/MovieClipData.h"

#include "hog/scene/ScenePictureSource.h"
#include "server/Logger/TraceLog.h"
#include "ui/Image.h"

#include <span>

namespace tessaly {

namespace {

// A frame file lies at the top of the scene: one plain name part.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos
        && name.find("..") == std::string::npos;
}

} // namespace

std::string MovieClipData::frameFileName(int frame) const
{
    return imageUrl + std::to_string(frame) + "." + imageExt;
}

std::shared_ptr<Image> MovieClipData::framePicture(int frame) const
{
    const std::string file = frameFileName(frame);
    const char* fault = nullptr;
    std::shared_ptr<Image> picture;
    if (!isPlainFileName(file)) {
        fault = "names a file outside the scene";
    } else if (auto bytes = pictures ? pictures->sceneFile(sceneName, file) : nullptr; !bytes || bytes->empty()) {
        fault = "is not in the scene";
    } else if (auto decoded = Image::fromData(std::span<const std::uint8_t>(*bytes)); !decoded || !*decoded) {
        fault = "does not decode";
    } else {
        picture = *decoded;
    }
    if (fault && !m_pictureFaultTraced) {
        m_pictureFaultTraced = true;
        TRACE_LINE(
            kTraceErr, "scene {}: frame picture '{}' of node '{}' {}", sceneName, file, name.value_or(""), fault);
    }
    return picture;
}

} // namespace tessaly
