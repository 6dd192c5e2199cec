#pragma once

#include "gl/GlesBackend.h"

namespace tessaly::test {

// A framebuffer of the test's own with one RGBA8 colour renderbuffer and no depth, bound from its
// making to its end, when both are deleted.
class ColourFramebuffer {
public:
    ColourFramebuffer(GlesBackend& gl, int width, int height)
        : m_gl(gl)
    {
        m_gl.genFramebuffers(1, &m_framebuffer);
        m_gl.bindFramebuffer(GL_FRAMEBUFFER_OES, m_framebuffer);
        m_gl.genRenderbuffers(1, &m_renderbuffer);
        m_gl.bindRenderbuffer(GL_RENDERBUFFER_OES, m_renderbuffer);
        m_gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
        m_gl.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, m_renderbuffer);
    }
    ~ColourFramebuffer()
    {
        m_gl.deleteRenderbuffers(1, &m_renderbuffer);
        m_gl.deleteFramebuffers(1, &m_framebuffer);
    }
    ColourFramebuffer(const ColourFramebuffer&) = delete;
    ColourFramebuffer& operator=(const ColourFramebuffer&) = delete;

    GLenum status() const { return m_gl.checkFramebufferStatus(GL_FRAMEBUFFER_OES); }

private:
    GlesBackend& m_gl;
    GLuint m_framebuffer = 0;
    GLuint m_renderbuffer = 0;
};

} // namespace tessaly::test
