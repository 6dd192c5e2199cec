/*
 * Implements the drawing seam on the real driver, mostly as inline one-line forwards that act on
 * whatever context is current on the calling thread. The framebuffer calls are defined out of line
 * because they first check that their entry points were found. Two things go beyond forwarding:
 * getError() may report an error raised here, and deleteTextures() also updates the opaque cores
 * kept by the base class.
 */
#pragma once

#include "gl/Gl.h"

namespace tessaly {

// The real seam: every call goes to the current context's driver. The framebuffer calls go
// through the entry points fetched from EGL; when the driver lacks them, the calls do nothing and
// the next getError() reports GL_INVALID_OPERATION instead of jumping through a null pointer.
class GlesBackend final : public Gl {
public:
    // The backend of the program's one drawing context.
    static GlesBackend& shared();

    GLenum getError() override;
    void getIntegerv(GLenum pname, GLint* params) override;
    void finish() override;

    void genFramebuffers(GLsizei n, GLuint* framebuffers) override;
    void deleteFramebuffers(GLsizei n, const GLuint* framebuffers) override;
    void bindFramebuffer(GLenum target, GLuint framebuffer) override;
    void genRenderbuffers(GLsizei n, GLuint* renderbuffers) override;
    void deleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) override;
    void bindRenderbuffer(GLenum target, GLuint renderbuffer) override;
    void renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) override;
    void framebufferRenderbuffer(
        GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer) override;
    GLenum checkFramebufferStatus(GLenum target) override;
    void getRenderbufferParameteriv(GLenum target, GLenum pname, GLint* params) override;

    void enable(GLenum cap) override { glEnable(cap); }
    void disable(GLenum cap) override { glDisable(cap); }
    void blendFunc(GLenum sfactor, GLenum dfactor) override { glBlendFunc(sfactor, dfactor); }
    void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override { glClearColor(r, g, b, a); }
    void clearDepthf(GLfloat depth) override { glClearDepthf(depth); }
    void depthFunc(GLenum func) override { glDepthFunc(func); }
    void depthMask(GLboolean flag) override { glDepthMask(flag); }
    void depthRangef(GLfloat zNear, GLfloat zFar) override { glDepthRangef(zNear, zFar); }
    void colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) override
    {
        glColorMask(red, green, blue, alpha);
    }
    // The clear obeys the scissor box and the write masks: with depthMask(GL_FALSE) in force, a
    // depth clear changes nothing.
    void clear(GLbitfield mask) override { glClear(mask); }
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height) override { glViewport(x, y, width, height); }
    void matrixMode(GLenum mode) override { glMatrixMode(mode); }
    void loadIdentity() override { glLoadIdentity(); }
    // Multiplies the current matrix instead of replacing it, so loadIdentity() must come first
    // when a fresh projection is wanted.
    void orthof(GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f) override
    {
        glOrthof(l, r, b, t, n, f);
    }
    void translatef(GLfloat x, GLfloat y, GLfloat z) override { glTranslatef(x, y, z); }
    void color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override { glColor4f(r, g, b, a); }
    void enableClientState(GLenum array) override { glEnableClientState(array); }
    void disableClientState(GLenum array) override { glDisableClientState(array); }

    void genBuffers(GLsizei n, GLuint* buffers) override { glGenBuffers(n, buffers); }
    void deleteBuffers(GLsizei n, const GLuint* buffers) override { glDeleteBuffers(n, buffers); }
    void bindBuffer(GLenum target, GLuint buffer) override { glBindBuffer(target, buffer); }
    // Replaces the buffer's whole storage; null data reserves the size without filling it, ready
    // for bufferSubData().
    void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) override
    {
        glBufferData(target, size, data, usage);
    }
    void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) override
    {
        glBufferSubData(target, offset, size, data);
    }
    // While a buffer is bound to GL_ARRAY_BUFFER, the pointer is a byte offset into it, and GL
    // notes that buffer at this call. Binding another one later does not redirect the array;
    // texCoordPointer() works alike.
    void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) override
    {
        glVertexPointer(size, type, stride, pointer);
    }
    void texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) override
    {
        glTexCoordPointer(size, type, stride, pointer);
    }
    // With an element buffer bound, indices is a byte offset, so null means its start. With none
    // bound it is read as a memory address, so the binding must be right before each draw.
    void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) override
    {
        glDrawElements(mode, count, type, indices);
    }

    void genTextures(GLsizei n, GLuint* textures) override { glGenTextures(n, textures); }
    void deleteTextures(GLsizei n, const GLuint* textures) override
    {
        // GL may hand a deleted name out again, and a core left behind would then describe the new
        // texture's texels wrongly.
        forgetOpaqueCores(n, textures);
        glDeleteTextures(n, textures);
    }
    void bindTexture(GLenum target, GLuint texture) override { glBindTexture(target, texture); }
    void texParameteri(GLenum target, GLenum pname, GLint param) override { glTexParameteri(target, pname, param); }
    // An upload leaves the remembered opaque core alone, so whoever uploads has to follow with
    // rememberOpaqueCore() or setOpaqueCore(), or the core of the former picture stays in force.
    void texImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
        GLenum format, GLenum type, const void* pixels) override
    {
        glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
    }
    // Row alignment matters for uploads: at GL's default of 4, a row of three 2-byte texels is
    // read as 8 bytes, while findOpaqueCore() steps through tightly packed rows of 6.
    void pixelStorei(GLenum pname, GLint param) override { glPixelStorei(pname, param); }
    void copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
        GLsizei height) override
    {
        glCopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
    }
    void scissor(GLint x, GLint y, GLsizei width, GLsizei height) override { glScissor(x, y, width, height); }
    // Rows arrive bottom first, and GL_PACK_ALIGNMENT may pad each, so the memory at pixels must
    // have room for the padded rows.
    void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) override
    {
        glReadPixels(x, y, width, height, format, type, pixels);
    }

private:
    // Returns false and records the error when any entry point is missing, even one the current
    // call doesn't need.
    bool haveExtension();

    // Holds a single error, so several skipped calls in a row are reported once, by the next
    // getError().
    GLenum m_missingExtensionError = GL_NO_ERROR;
};

} // namespace tessaly
