#include "gl/OffscreenLayer.h"

#include "gl/Gl.h"
#include "gl/PendingGlContext.h"

namespace tessaly {

OffscreenLayer::OffscreenLayer(int pixelWidth, int pixelHeight, GlContext::Options contextOptions)
    : m_width(pixelWidth)
    , m_height(pixelHeight)
    , m_contextOptions(contextOptions)
{
}

OffscreenLayer::OffscreenLayer(int pixelWidth, int pixelHeight, std::shared_ptr<PendingGlContext> pending)
    : m_width(pixelWidth)
    , m_height(pixelHeight)
    , m_pending(std::move(pending))
{
}

Result<std::unique_ptr<GlContext>> OffscreenLayer::createContext()
{
    // The context started in the background is this layer's once; a later one is made here.
    if (m_pending && !m_pending->isTaken())
        return m_pending->take();
    return GlContext::createHeadless(m_contextOptions);
}

bool OffscreenLayer::renderbufferStorage(Gl& gl)
{
    if (m_width <= 0 || m_height <= 0)
        return false;
    gl.renderbufferStorage(GL_RENDERBUFFER_OES, drawableProperties.colorFormat, m_width, m_height);
    return gl.getError() == GL_NO_ERROR;
}

bool OffscreenLayer::presentRenderbuffer(Gl& gl)
{
    ++m_presentCount;
    // A screen takes a presented frame as finished. With none behind the layer nothing else ends
    // the frame until the picture is read back (a window's composition), and the software
    // rasteriser keeps every frame drawn until then, with the copies of the buffers it drew
    // from: a garden that draws every frame (a construction's clock) would grow without bound.
    gl.finish();
    if (m_presentHook)
        m_presentHook(gl);
    return true;
}

} // namespace tessaly
