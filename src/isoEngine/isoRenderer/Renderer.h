#pragma once

#include "foundation/Result.h"

#include <GLES/gl.h>

#include <vector>

namespace tessaly {

class Gl;
namespace iso {
class View;
}

// Owns the framebuffer with its colour renderbuffer and a 16-bit depth renderbuffer, and the views
// drawn into it, in the order they were added. The depth buffer lets a view skip what the opaque
// middles of nearer quads hide (View::setHiddenPixelsSkipped); without one, views draw every quad.
class Renderer {
public:
    // The garden's clear colour.
    static constexpr GLfloat kClearRed = 0.41f;
    static constexpr GLfloat kClearGreen = 0.61f;
    static constexpr GLfloat kClearBlue = 0.12f;

    // Generates and binds the framebuffer and the colour renderbuffer (a context must be current).
    explicit Renderer(Gl& gl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The program's renderer, over the real GL; made on first use.
    static Renderer& instance();

    // Generates and binds a framebuffer and colour renderbuffer in the context current now: a GL
    // view made later in the process has a context of its own, where the first names mean nothing.
    void makeBuffers();

    // Attaches the renderbuffer (whose storage the layer has given by now) and a depth renderbuffer
    // of its size, reads the backing size and sets the fixed state: premultiplied blending, no
    // depth test outside a view's drawing, the garden clear colour.
    Status initialize();
    int getBackingWidth() const { return m_backingWidth; }
    int getBackingHeight() const { return m_backingHeight; }

    void addView(iso::View* view);
    void removeView(iso::View* view);
    void update();
    void render();
    // Whether a view changed since the last render (a new renderer always draws its first frame).
    bool needsDraw() const;
    // The same before update(): also a view whose matrices changed since (a camera move).
    bool hasPendingChange() const;

    Gl& gl() { return m_gl; }
    GLuint framebuffer() const { return m_framebuffer; }
    GLuint colorRenderbuffer() const { return m_colorRenderbuffer; }
    bool hasDepthBuffer() const { return m_depthRenderbuffer != 0; }
    // A still garden needs no depth and no copy of its picture to move: their storage goes back
    // until the next frame, which attaches a new depth buffer before it draws (and the next move
    // copies the picture again). Leaves the framebuffer binding as it was.
    void releaseStillFrameScratch();

private:
    void attachDepthBuffer();

    Gl& m_gl;
    std::vector<iso::View*> m_views;
    GLuint m_framebuffer = 0;
    GLuint m_colorRenderbuffer = 0;
    GLuint m_depthRenderbuffer = 0;
    bool m_depthReleased = false; // given back while still; the next render attaches one again
    int m_backingWidth = 0;
    int m_backingHeight = 0;
    bool m_needsFrame = true;
};

} // namespace tessaly
