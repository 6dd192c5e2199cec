#include "hog/scene/MovieClipData.h"

#include "hog/scene/ScenePictureBank.h"
#include "server/Logger/TraceLog.h"
#include "ui/Image.h"

#include <optional>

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
    std::optional<std::string> fault;
    std::shared_ptr<Image> picture;
    if (!isPlainFileName(file)) {
        fault = "names a file outside the scene";
    } else if (!pictures) {
        fault = "is not in the scene";
    } else if (auto found = pictures->picture(file); !found) {
        fault = found.error();
    } else {
        picture = *found;
    }
    if (fault && !m_pictureFaultTraced) {
        m_pictureFaultTraced = true;
        TRACE_LINE(
            kTraceErr, "scene {}: frame picture '{}' of node '{}' {}", sceneName, file, name.value_or(""), *fault);
    }
    return picture;
}

} // namespace tessaly
