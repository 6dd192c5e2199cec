#pragma once

#include "gl/GlContext.h"
#include "isoEngine/isoRenderer/ESRenderer.h"

#include <functional>
#include <memory>

namespace tessaly {

class Gl;
class GlLayer;
class RenderWorld;

// The GL view's renderer object: owns the OpenGL ES 1 context and drives the world's frames.
class ES1Renderer final : public ESRenderer {
public:
    // Obtaining the world creates the renderer's framebuffer, so it is asked for only once the
    // context is current.
    using WorldProvider = std::function<RenderWorld&()>;

    // Makes the layer opaque (RGBA8, no retained backing), creates and makes current the context,
    // obtains the world, gives the bound renderbuffer its storage from the layer and initialises the
    // world. Nothing (and a console line) when the context or the storage cannot be had.
    static std::unique_ptr<ES1Renderer> initWorld(GlLayer& layer, const WorldProvider& world, Gl& gl);
    static std::unique_ptr<ES1Renderer> initWorld(GlLayer& layer, const WorldProvider& world);

    // One frame of the world, then the renderbuffer is presented. GL errors of the frame go to the
    // console.
    void render() override;
    bool renderIfChanged() override;
    bool resizeFromLayer(GlLayer& layer) override { return true; }

    GlContext& context() { return *m_context; }

private:
    void present();
    ES1Renderer(GlLayer& layer, Gl& gl, std::unique_ptr<GlContext> context, RenderWorld& world);

    GlLayer& m_layer;
    Gl& m_gl;
    std::unique_ptr<GlContext> m_context;
    RenderWorld& m_world;
};

} // namespace tessaly
