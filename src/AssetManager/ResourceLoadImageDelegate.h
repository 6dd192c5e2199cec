#pragma once

#include <memory>

namespace tessaly {

class Image;

// Hears a picture streamed through the load mediator.
class ResourceLoadImageDelegate {
public:
    virtual ~ResourceLoadImageDelegate() = default;
    // The loaded picture; null when the bytes do not decode.
    virtual void getImage(std::shared_ptr<Image> image) = 0;
};

} // namespace tessaly
