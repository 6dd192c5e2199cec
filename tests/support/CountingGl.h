/*
 * Passes each GL call on to a GlesBackend it owns and keeps running totals on the way, so that a
 * caller can measure what a stretch of drawing costs. Only three calls touch the totals:
 * drawElements adds a draw, while bufferData and bufferSubData add to the entry of their target.
 * The totals grow until resetCounts, so a measurement resets first, draws, then reads the public
 * fields. Counting comes before forwarding and looks at no GL error, so a call that the driver
 * rejects is counted too.
 */
#pragma once

#include "gl/GlesBackend.h"

#include <map>

namespace tessaly::test {

// The real driver behind the GL seam, counting the draws and the bytes sent into buffer objects,
// per buffer target, on the way through.
class CountingGl final : public Gl {
public:
    // The zero defaults matter: the map creates an entry on the first upload to a target, and the
    // counting starts from these values.
    struct Uploads {
        int calls = 0;
        long long bytes = 0;
    };

    int drawCalls = 0;
    // A target with no upload since the last reset has no entry at all, so a lookup that does not
    // insert must allow for its absence.
    std::map<GLenum, Uploads> uploads; // by target: GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER
    // Clears the totals only; buffers, textures and bound state in the driver stay as they are, so
    // it can be called between two frames.
    void resetCounts()
    {
        drawCalls = 0;
        uploads.clear();
    }
    // Calls made straight on this reference bypass the overrides below and are not counted. The
    // reference is valid only as long as this object.
    GlesBackend& driver() { return m_gl; }

    GLenum getError() override { return m_gl.getError(); }
    void getIntegerv(GLenum pname, GLint* params) override { m_gl.getIntegerv(pname, params); }
    void finish() override { m_gl.finish(); }

    void genFramebuffers(GLsizei n, GLuint* framebuffers) override { m_gl.genFramebuffers(n, framebuffers); }
    void deleteFramebuffers(GLsizei n, const GLuint* framebuffers) override
    {
        m_gl.deleteFramebuffers(n, framebuffers);
    }
    void bindFramebuffer(GLenum target, GLuint framebuffer) override { m_gl.bindFramebuffer(target, framebuffer); }
    void genRenderbuffers(GLsizei n, GLuint* renderbuffers) override { m_gl.genRenderbuffers(n, renderbuffers); }
    void deleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) override
    {
        m_gl.deleteRenderbuffers(n, renderbuffers);
    }
    void bindRenderbuffer(GLenum target, GLuint renderbuffer) override { m_gl.bindRenderbuffer(target, renderbuffer); }
    void renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) override
    {
        m_gl.renderbufferStorage(target, internalformat, width, height);
    }
    void framebufferRenderbuffer(
        GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer) override
    {
        m_gl.framebufferRenderbuffer(target, attachment, renderbuffertarget, renderbuffer);
    }
    GLenum checkFramebufferStatus(GLenum target) override { return m_gl.checkFramebufferStatus(target); }
    void getRenderbufferParameteriv(GLenum target, GLenum pname, GLint* params) override
    {
        m_gl.getRenderbufferParameteriv(target, pname, params);
    }

    void enable(GLenum cap) override { m_gl.enable(cap); }
    void disable(GLenum cap) override { m_gl.disable(cap); }
    void blendFunc(GLenum sfactor, GLenum dfactor) override { m_gl.blendFunc(sfactor, dfactor); }
    void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override { m_gl.clearColor(r, g, b, a); }
    void clearDepthf(GLfloat depth) override { m_gl.clearDepthf(depth); }
    void depthFunc(GLenum func) override { m_gl.depthFunc(func); }
    void depthMask(GLboolean flag) override { m_gl.depthMask(flag); }
    void depthRangef(GLfloat zNear, GLfloat zFar) override { m_gl.depthRangef(zNear, zFar); }
    void colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) override
    {
        m_gl.colorMask(red, green, blue, alpha);
    }
    // A clear is not a draw here: drawCalls stays as it was.
    void clear(GLbitfield mask) override { m_gl.clear(mask); }
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height) override { m_gl.viewport(x, y, width, height); }
    void matrixMode(GLenum mode) override { m_gl.matrixMode(mode); }
    void loadIdentity() override { m_gl.loadIdentity(); }
    void orthof(GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f) override
    {
        m_gl.orthof(l, r, b, t, n, f);
    }
    void translatef(GLfloat x, GLfloat y, GLfloat z) override { m_gl.translatef(x, y, z); }
    void color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override { m_gl.color4f(r, g, b, a); }
    void enableClientState(GLenum array) override { m_gl.enableClientState(array); }
    void disableClientState(GLenum array) override { m_gl.disableClientState(array); }

    void genBuffers(GLsizei n, GLuint* buffers) override { m_gl.genBuffers(n, buffers); }
    // Deleting a buffer takes nothing off its target's totals, which tell what was sent and not
    // what is still held.
    void deleteBuffers(GLsizei n, const GLuint* buffers) override { m_gl.deleteBuffers(n, buffers); }
    void bindBuffer(GLenum target, GLuint buffer) override { m_gl.bindBuffer(target, buffer); }
    // The full size is counted even when data is null, where GL only reserves the storage.
    // Reserving 4096 bytes this way and then filling 256 of them with bufferSubData on the same
    // target leaves calls at 2 and bytes at 4352.
    void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) override
    {
        ++uploads[target].calls;
        uploads[target].bytes += size;
        m_gl.bufferData(target, size, data, usage);
    }
    // The offset plays no part in the count, so writing the same range twice adds its size twice.
    void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) override
    {
        ++uploads[target].calls;
        uploads[target].bytes += size;
        m_gl.bufferSubData(target, offset, size, data);
    }
    // With a buffer bound to GL_ARRAY_BUFFER the pointer is a byte offset into it, so it is handed
    // on untouched and must not be read here. Vertices drawn from client memory do not show up in
    // uploads.
    void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) override
    {
        m_gl.vertexPointer(size, type, stride, pointer);
    }
    void texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) override
    {
        m_gl.texCoordPointer(size, type, stride, pointer);
    }
    // Adds one per call whatever the number of indices: a single call with 600 indices counts 1, a
    // hundred calls with 6 each count 100. This is what makes batching visible.
    void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) override
    {
        ++drawCalls;
        m_gl.drawElements(mode, count, type, indices);
    }

    void genTextures(GLsizei n, GLuint* textures) override { m_gl.genTextures(n, textures); }
    void deleteTextures(GLsizei n, const GLuint* textures) override
    {
        // Done while the names still stand for these textures. GL may give a deleted name out
        // again, and anything remembered under it would then be applied to the new texture.
        forgetOpaqueCores(n, textures);
        m_gl.deleteTextures(n, textures);
    }
    void bindTexture(GLenum target, GLuint texture) override { m_gl.bindTexture(target, texture); }
    void texParameteri(GLenum target, GLenum pname, GLint param) override { m_gl.texParameteri(target, pname, param); }
    // Texture pixels are not added to uploads, which covers buffer objects alone.
    void texImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
        GLenum format, GLenum type, const void* pixels) override
    {
        m_gl.texImage2D(target, level, internalformat, width, height, border, format, type, pixels);
    }
    void pixelStorei(GLenum pname, GLint param) override { m_gl.pixelStorei(pname, param); }
    void copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
        GLsizei height) override
    {
        m_gl.copyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
    }
    void scissor(GLint x, GLint y, GLsizei width, GLsizei height) override { m_gl.scissor(x, y, width, height); }
    void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) override
    {
        m_gl.readPixels(x, y, width, height, format, type, pixels);
    }

private:
    // Held by value, so the driver object is created and destroyed together with the counters.
    GlesBackend m_gl;
};

} // namespace tessaly::test
