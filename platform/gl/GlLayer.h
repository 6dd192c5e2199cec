#pragma once

#include "foundation/Result.h"
#include "gl/GlContext.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <memory>

namespace tessaly {

class Gl;

// The surface that the engine's framebuffer draws for (a window, or nothing when headless). It
// makes the context, gives the colour renderbuffer its storage and shows finished frames.
class GlLayer {
public:
    // How the drawable is asked for: opaque, no retained backing, RGBA8 colour.
    struct DrawableProperties {
        bool opaque = true;
        bool retainedBacking = false;
        GLenum colorFormat = GL_RGBA8_OES;
    };

    virtual ~GlLayer() = default;

    virtual Result<std::unique_ptr<GlContext>> createContext() = 0;
    // Allocates the storage of the renderbuffer bound to GL_RENDERBUFFER_OES.
    virtual bool renderbufferStorage(Gl& gl) = 0;
    // Shows the renderbuffer bound to GL_RENDERBUFFER_OES.
    virtual bool presentRenderbuffer(Gl& gl) = 0;

    // The drawable's size in pixels.
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;

    DrawableProperties drawableProperties;
};

} // namespace tessaly
