#pragma once

namespace tessaly {

class GlLayer;

// What the GL view asks of its renderer object.
class ESRenderer {
public:
    virtual ~ESRenderer() = default;
    virtual void render() = 0;
    // One frame only when the world's picture changed; answers whether one was drawn and shown.
    virtual bool renderIfChanged() = 0;
    virtual bool resizeFromLayer(GlLayer& layer) = 0;
};

} // namespace tessaly
