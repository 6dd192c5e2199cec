#pragma once

#include <memory>
#include <string>

namespace tessaly {

class ImageView;

// What the models' picture helpers need of the world's load mediator: stream a picture by asset
// key into an image view. On success the view shows it; on failure it is left as it was.
class IImageViewStreamer {
public:
    virtual ~IImageViewStreamer() = default;
    virtual void streamToImageView(const std::string& url, std::shared_ptr<ImageView> imageView, bool isBuildingImage)
        = 0;
};

} // namespace tessaly
