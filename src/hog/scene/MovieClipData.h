#pragma once

#include "hog/scene/AnimationTrack.h"
#include "ui/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class Image;
class ScenePictureBank;

// The parsed data of one scene node; owned by its clip.
class MovieClipData {
public:
    // Image frame k of the node: "<url><k>.<ext>".
    std::string frameFileName(int frame) const;
    // The decoded picture of a frame; none when the name would leave the scene's folder, the
    // file is missing, it does not decode or the scene's pictures are over their budget. Each
    // such fault is traced once per node.
    std::shared_ptr<Image> framePicture(int frame) const;

    std::optional<std::string> name;
    int currentFrameId = 0;
    Point pivot;
    Point position;
    Point offset;
    bool isAnimation = false;
    std::string imageUrl;
    int imageFrameLength = 0;
    std::shared_ptr<Image> image;
    float width = 0;
    float height = 0;
    std::shared_ptr<AnimationTrack> frameSequenceTrack;
    Point globalPosition;
    std::string imageExt;
    std::string sceneName;
    float initialRotation = 0;
    std::shared_ptr<AnimationTrack> transformationTrack;

    // Where the frames are fetched from: the scene's pictures, decoded once for all its clips.
    std::shared_ptr<ScenePictureBank> pictures;

private:
    mutable bool m_pictureFaultTraced = false;
};

} // namespace tessaly
