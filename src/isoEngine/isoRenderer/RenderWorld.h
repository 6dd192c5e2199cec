#pragma once

namespace tessaly {

// The part of the world that the GL renderer object drives: set up once the context and the
// framebuffer exist, then one frame per render (or per
// renderIfChanged, when something changed).
class RenderWorld {
public:
    virtual ~RenderWorld() = default;
    virtual void initialize() = 0;
    virtual void render() = 0;
    // A frame's steps, drawing only when the picture would change; answers whether it drew.
    virtual bool renderIfChanged() = 0;
};

} // namespace tessaly
