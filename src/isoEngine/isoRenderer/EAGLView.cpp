/*
 * Passes drawing and layout on to the renderer, and does neither when initWorld gave none.
 */
#include "isoEngine/isoRenderer/EAGLView.h"

#include "gl/GlLayer.h"

namespace tessaly {

EAGLView::EAGLView(std::unique_ptr<GlLayer> layer, const ES1Renderer::WorldProvider& world)
    : m_layer(std::move(layer))
    , m_renderer(ES1Renderer::initWorld(*m_layer, world))
{
}

// Defined here, where GlLayer is a complete type, as the unique_ptr needs to delete it.
EAGLView::~EAGLView() = default;

void EAGLView::drawView()
{
    if (m_renderer)
        m_renderer->render();
}

bool EAGLView::drawViewIfChanged()
{
    return m_renderer && m_renderer->renderIfChanged();
}

void EAGLView::layoutSubviews()
{
    // The new size is taken before drawing.
    if (m_renderer)
        m_renderer->resizeFromLayer(*m_layer);
    drawView();
}

} // namespace tessaly
