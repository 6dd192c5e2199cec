#pragma once

#include "isoEngine/isoRenderer/ES1Renderer.h"

#include <memory>

namespace tessaly {

class GlLayer;

// The garden's GL view: its layer and the renderer object drawing into it. The window's view
// embeds one; the main view controller calls drawView from the render loop.
class EAGLView {
public:
    // Creates the renderer object; without a context the view has none and draws nothing.
    EAGLView(std::unique_ptr<GlLayer> layer, const ES1Renderer::WorldProvider& world);
    ~EAGLView();

    void drawView();
    // Draws only when the world's picture changed; answers whether a frame was drawn.
    bool drawViewIfChanged();
    void layoutSubviews();

    ESRenderer* renderer() const { return m_renderer.get(); }
    GlLayer& layer() const { return *m_layer; }

private:
    std::unique_ptr<GlLayer> m_layer;
    std::unique_ptr<ESRenderer> m_renderer;
};

} // namespace tessaly
