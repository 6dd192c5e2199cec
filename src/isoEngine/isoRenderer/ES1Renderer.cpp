/*
 * Sets up an OpenGL ES 1 context for a layer and shows the world's frames in it. initWorld does
 * the set-up in a fixed order and returns null at the first step that fails; after that each frame
 * is drawn by the world and then presented.
 */
#include "isoEngine/isoRenderer/ES1Renderer.h"

#include "foundation/ConsoleLog.h"
#include "gl/GlLayer.h"
#include "gl/GlesBackend.h"
#include "isoEngine/isoRenderer/RenderWorld.h"

#include <string>

namespace tessaly {

ES1Renderer::ES1Renderer(GlLayer& layer, Gl& gl, std::unique_ptr<GlContext> context, RenderWorld& world)
    : m_layer(layer)
    , m_gl(gl)
    , m_context(std::move(context))
    , m_world(world)
{
}

std::unique_ptr<ES1Renderer> ES1Renderer::initWorld(GlLayer& layer, const WorldProvider& world)
{
    return initWorld(layer, world, GlesBackend::shared());
}

std::unique_ptr<ES1Renderer> ES1Renderer::initWorld(GlLayer& layer, const WorldProvider& world, Gl& gl)
{
    // Set before createContext, so that they are in place when the context is made.
    layer.drawableProperties = GlLayer::DrawableProperties { true, false, GL_RGBA8_OES };
    auto context = layer.createContext();
    if (!context) {
        ConsoleLog::error("ES1Renderer: no OpenGL ES 1 context: " + context.error());
        return nullptr;
    }
    std::unique_ptr<GlContext> ctx = std::move(context).value();
    if (!ctx->makeCurrent()) {
        ConsoleLog::error("ES1Renderer: the OpenGL ES 1 context cannot be made current");
        return nullptr;
    }
    // The world is asked for only once the context is current, and is initialized only after the
    // renderbuffer has its storage.
    RenderWorld& renderWorld = world();
    if (!layer.renderbufferStorage(gl)) {
        ConsoleLog::error("ES1Renderer: the layer gave the renderbuffer no storage");
        return nullptr;
    }
    std::unique_ptr<ES1Renderer> renderer(new ES1Renderer(layer, gl, std::move(ctx), renderWorld));
    renderWorld.initialize();
    return renderer;
}

void ES1Renderer::render()
{
    m_world.render();
    present();
}

bool ES1Renderer::renderIfChanged()
{
    // An unchanged world presents nothing, so the last frame stays on screen.
    if (!m_world.renderIfChanged())
        return false;
    present();
    return true;
}

void ES1Renderer::present()
{
    m_layer.presentRenderbuffer(m_gl);
    // One call reports one recorded error, so the loop reads until none is left and no error is
    // blamed on the next frame.
    for (GLenum error = m_gl.getError(); error != GL_NO_ERROR; error = m_gl.getError())
        ConsoleLog::error("GL error " + std::to_string(error) + " in frame");
}

} // namespace tessaly
