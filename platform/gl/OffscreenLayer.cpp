#include "gl/OffscreenLayer.h"

#include "gl/Gl.h"

namespace tessaly {

OffscreenLayer::OffscreenLayer(int pixelWidth, int pixelHeight, GlContext::Options contextOptions)
    : m_width(pixelWidth)
    , m_height(pixelHeight)
    , m_contextOptions(contextOptions)
{
}

Result<std::unique_ptr<GlContext>> OffscreenLayer::createContext()
{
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
    if (m_presentHook)
        m_presentHook(gl);
    return true;
}

} // namespace tessaly
