#pragma once

#include "foundation/Result.h"

#include <GLES/gl.h>

#include <vector>

namespace tessaly {

class Gl;
namespace iso {
class View;
}

// Owns the framebuffer with its one colour renderbuffer (no depth buffer) and the views drawn
// into it, in the order they were added.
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

    // Attaches the renderbuffer (whose storage the layer has given by now), reads the backing size
    // and sets the fixed state: premultiplied blending, no depth test, the garden clear colour.
    Status initialize();
    int getBackingWidth() const { return m_backingWidth; }
    int getBackingHeight() const { return m_backingHeight; }

    void addView(iso::View* view);
    void removeView(iso::View* view);
    void update();
    void render();
    // Whether a view changed since the last render (a new renderer always draws its first frame).
    bool needsDraw() const;

    Gl& gl() { return m_gl; }
    GLuint framebuffer() const { return m_framebuffer; }
    GLuint colorRenderbuffer() const { return m_colorRenderbuffer; }

private:
    Gl& m_gl;
    std::vector<iso::View*> m_views;
    GLuint m_framebuffer = 0;
    GLuint m_colorRenderbuffer = 0;
    int m_backingWidth = 0;
    int m_backingHeight = 0;
    bool m_needsFrame = true;
};

} // namespace tessaly
