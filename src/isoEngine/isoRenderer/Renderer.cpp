/*
 * Sets up a framebuffer and draws the registered views into it. The order matters: makeBuffers
 * generates the names, the layer then gives the bound colour renderbuffer its storage, and
 * initialize attaches it, reads its size and adds a depth buffer to match. For each frame, update
 * lets the views project what changed and render draws them. A depth name of 0 stands for no depth
 * buffer, and attachDepthBuffer passes the outcome on to the views; m_needsFrame forces a whole
 * frame.
 */
#include "isoEngine/isoRenderer/Renderer.h"

#include "gl/GlesBackend.h"
#include "isoEngine/isoRenderer/View.h"

#include <algorithm>

namespace tessaly {

using iso::View;

Renderer::Renderer(Gl& gl)
    : m_gl(gl)
{
    makeBuffers();
}

void Renderer::makeBuffers()
{
    m_gl.forgetContextObjects();
    m_gl.genFramebuffers(1, &m_framebuffer);
    m_gl.bindFramebuffer(GL_FRAMEBUFFER_OES, m_framebuffer);
    m_gl.genRenderbuffers(1, &m_colorRenderbuffer);
    // Left bound, because the layer's storage goes to whichever renderbuffer is bound.
    m_gl.bindRenderbuffer(GL_RENDERBUFFER_OES, m_colorRenderbuffer);
    m_depthRenderbuffer = 0; // made again by initialize, in this context
    m_needsFrame = true;
}

Renderer::~Renderer()
{
    m_gl.deleteRenderbuffers(1, &m_colorRenderbuffer);
    // The name is 0 before initialize, after a failed attachment and while the storage is given
    // back.
    if (m_depthRenderbuffer)
        m_gl.deleteRenderbuffers(1, &m_depthRenderbuffer);
    m_gl.deleteFramebuffers(1, &m_framebuffer);
}

Renderer& Renderer::instance()
{
    static Renderer* renderer = new Renderer(GlesBackend::shared()); // lives until the process ends
    return *renderer;
}

Status Renderer::initialize()
{
    m_gl.framebufferRenderbuffer(
        GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, m_colorRenderbuffer);
    GLint width = 0;
    GLint height = 0;
    m_gl.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
    m_gl.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
    m_backingWidth = width;
    m_backingHeight = height;
    // Colour has to be complete before depth is tried: a failure here ends the set-up, while
    // attachDepthBuffer falls back to drawing without depth.
    if (m_gl.checkFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES)
        return Status::failure("glCheckFramebufferStatusOES != GL_FRAMEBUFFER_COMPLETE_OES");
    attachDepthBuffer();
    // attachDepthBuffer leaves another renderbuffer bound, or none; the colour one must be bound
    // again for presenting.
    m_gl.bindRenderbuffer(GL_RENDERBUFFER_OES, m_colorRenderbuffer);
    m_gl.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_gl.disable(GL_DEPTH_TEST);
    m_gl.clearColor(kClearRed, kClearGreen, kClearBlue, 1.0f);
    m_gl.clearDepthf(1.0f);
    m_gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_needsFrame = true;
    return {};
}

// Runs from initialize and again from render after releaseStillFrameScratch, with the backing size
// that initialize read.
void Renderer::attachDepthBuffer()
{
    if (m_depthRenderbuffer == 0)
        m_gl.genRenderbuffers(1, &m_depthRenderbuffer);
    m_gl.bindRenderbuffer(GL_RENDERBUFFER_OES, m_depthRenderbuffer);
    m_gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, m_backingWidth, m_backingHeight);
    m_gl.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, m_depthRenderbuffer);
    if (m_gl.checkFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        // The views draw every quad then, as painters do.
        m_gl.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        m_gl.deleteRenderbuffers(1, &m_depthRenderbuffer);
        m_depthRenderbuffer = 0;
        // Drains the errors of the failed attempt so that they do not surface as a later frame's;
        // the limit of four ends the loop even if an error persists.
        for (int i = 0; i < 4 && m_gl.getError() != GL_NO_ERROR; ++i) { }
    }
    for (View* view : m_views)
        view->setHiddenPixelsSkipped(m_depthRenderbuffer != 0);
}

void Renderer::releaseStillFrameScratch()
{
    for (View* view : m_views)
        view->releaseScratch();
    if (!m_depthRenderbuffer)
        return;
    // Detaching acts on the bound framebuffer, so this renderer's is bound for it and the caller's
    // put back at the end.
    GLint bound = 0;
    m_gl.getIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    m_gl.bindFramebuffer(GL_FRAMEBUFFER_OES, m_framebuffer);
    m_gl.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
    m_gl.deleteRenderbuffers(1, &m_depthRenderbuffer);
    m_depthRenderbuffer = 0;
    // The views are not told: they still count on depth, which render attaches again before it
    // draws them.
    m_depthReleased = true;
    m_gl.bindFramebuffer(GL_FRAMEBUFFER_OES, GLuint(bound));
}

void Renderer::addView(View* view)
{
    // A view already in the list keeps its place and is not drawn twice, though a whole frame is
    // asked for either way.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) {
        m_views.push_back(view);
        view->setHiddenPixelsSkipped(m_depthRenderbuffer != 0);
    }
    m_needsFrame = true;
}

void Renderer::removeView(View* view)
{
    if (std::erase(m_views, view) > 0)
        m_needsFrame = true;
}

void Renderer::update()
{
    for (View* view : m_views)
        view->update();
}

bool Renderer::needsDraw() const
{
    return m_needsFrame
        || std::any_of(m_views.begin(), m_views.end(), [](const View* view) { return view->needsDraw(); });
}

bool Renderer::hasPendingChange() const
{
    return needsDraw()
        || std::any_of(m_views.begin(), m_views.end(), [](const View* view) { return view->matricesChanged(); });
}

void Renderer::render()
{
    // A lone view that only panned by whole pixels moves the picture it left in the framebuffer.
    const bool moved = !m_needsFrame && m_views.size() == 1 && m_views[0]->canMoveLastPicture();
    // Cleared after `moved` has read it and before the views draw, so a request made during
    // drawing survives for the next frame.
    m_needsFrame = false;
    if (m_depthReleased) {
        m_depthReleased = false;
        m_gl.bindFramebuffer(GL_FRAMEBUFFER_OES, m_framebuffer);
        attachDepthBuffer();
        m_gl.bindRenderbuffer(GL_RENDERBUFFER_OES, m_colorRenderbuffer);
    }
    // Moving copies the last picture out of the framebuffer, so a clear would lose it. The strips
    // it redraws are not depth tested, so old depths do no harm.
    if (!moved)
        m_gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_gl.enable(GL_BLEND);
    m_gl.enable(GL_TEXTURE_2D);
    m_gl.enableClientState(GL_VERTEX_ARRAY);
    m_gl.enableClientState(GL_TEXTURE_COORD_ARRAY);
    // Tint comes from color4f, which an enabled colour array would override.
    m_gl.disableClientState(GL_COLOR_ARRAY);
    if (moved) {
        m_views[0]->drawMovingLastPicture();
        return;
    }
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        // A view's depths mean nothing to the next one.
        if (i > 0 && m_depthRenderbuffer)
            m_gl.clear(GL_DEPTH_BUFFER_BIT);
        // Views are drawn in the order they were added, so a later one covers an earlier one where
        // they overlap.
        m_views[i]->draw();
    }
}

} // namespace tessaly
