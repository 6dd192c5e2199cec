/*
 * Guards the framebuffer calls, whose entry points are looked up at run time, and merges their
 * absence into GL's error reporting. Each such call first asks haveExtension(), which on failure
 * leaves an error in the backend for getError() to hand out.
 */
#include "gl/GlesBackend.h"

#include "gl/FramebufferExt.h"

namespace tessaly {

// Callers share the state kept in the base class too, such as opaque cores and the element buffer.
GlesBackend& GlesBackend::shared()
{
    static GlesBackend backend;
    return backend;
}

bool GlesBackend::haveExtension()
{
    if (FramebufferExt::get().complete())
        return true;
    m_missingExtensionError = GL_INVALID_OPERATION;
    return false;
}

GLenum GlesBackend::getError()
{
    // The backend's own error goes out first and is cleared, as GL does with its errors. An error
    // waiting in the driver stays there for the next call.
    if (m_missingExtensionError != GL_NO_ERROR) {
        const GLenum e = m_missingExtensionError;
        m_missingExtensionError = GL_NO_ERROR;
        return e;
    }
    return glGetError();
}

void GlesBackend::getIntegerv(GLenum pname, GLint* params)
{
    glGetIntegerv(pname, params);
}

void GlesBackend::finish()
{
    glFinish();
}

void GlesBackend::genFramebuffers(GLsizei n, GLuint* framebuffers)
{
    if (haveExtension())
        FramebufferExt::get().genFramebuffers(n, framebuffers);
}

void GlesBackend::deleteFramebuffers(GLsizei n, const GLuint* framebuffers)
{
    if (haveExtension())
        FramebufferExt::get().deleteFramebuffers(n, framebuffers);
}

void GlesBackend::bindFramebuffer(GLenum target, GLuint framebuffer)
{
    if (haveExtension())
        FramebufferExt::get().bindFramebuffer(target, framebuffer);
}

void GlesBackend::genRenderbuffers(GLsizei n, GLuint* renderbuffers)
{
    if (haveExtension())
        FramebufferExt::get().genRenderbuffers(n, renderbuffers);
}

void GlesBackend::deleteRenderbuffers(GLsizei n, const GLuint* renderbuffers)
{
    if (haveExtension())
        FramebufferExt::get().deleteRenderbuffers(n, renderbuffers);
}

void GlesBackend::bindRenderbuffer(GLenum target, GLuint renderbuffer)
{
    if (haveExtension())
        FramebufferExt::get().bindRenderbuffer(target, renderbuffer);
}

void GlesBackend::renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height)
{
    if (haveExtension())
        FramebufferExt::get().renderbufferStorage(target, internalformat, width, height);
}

void GlesBackend::framebufferRenderbuffer(
    GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer)
{
    if (haveExtension())
        FramebufferExt::get().framebufferRenderbuffer(target, attachment, renderbuffertarget, renderbuffer);
}

GLenum GlesBackend::checkFramebufferStatus(GLenum target)
{
    // Zero differs from GL_FRAMEBUFFER_COMPLETE_OES, so a caller that compares against it sees an
    // unusable framebuffer.
    if (!haveExtension())
        return 0;
    return FramebufferExt::get().checkFramebufferStatus(target);
}

// Without the extension the result is set to zero, so the caller doesn't read an uninitialised
// size.
void GlesBackend::getRenderbufferParameteriv(GLenum target, GLenum pname, GLint* params)
{
    if (haveExtension())
        FramebufferExt::get().getRenderbufferParameteriv(target, pname, params);
    else
        *params = 0;
}

} // namespace tessaly
