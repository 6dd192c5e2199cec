#pragma once

namespace tessaly {

class GlLayer;

// What the GL view asks of its renderer object.
class ESRenderer {
public:
    virtual ~ESRenderer() = default;
    virtual void render() = 0;
    virtual bool resizeFromLayer(GlLayer& layer) = 0;
};

} // namespace tessaly
