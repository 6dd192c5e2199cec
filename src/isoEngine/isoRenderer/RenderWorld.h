#pragma once

namespace tessaly {

// The part of the world that the GL renderer object drives: set up once the context and the
// framebuffer exist, then one frame per render.
class RenderWorld {
public:
    virtual ~RenderWorld() = default;
    virtual void initialize() = 0;
    virtual void render() = 0;
};

} // namespace tessaly
