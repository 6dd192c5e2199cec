#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdint>
#include <unordered_map>

namespace tessaly {

// The OpenGL ES 1.1 calls the engine makes, behind one seam: GlesBackend forwards them to the
// driver, RecordingGl records them for tests that check what was drawn without needing pixels.
// Names are the GL names without the "gl" prefix (and without "OES" for the framebuffer extension).
class Gl {
public:
    virtual ~Gl() = default;

    virtual GLenum getError() = 0;
    virtual void getIntegerv(GLenum pname, GLint* params) = 0;
    virtual void finish() = 0;

    // Framebuffer objects (GL_OES_framebuffer_object).
    virtual void genFramebuffers(GLsizei n, GLuint* framebuffers) = 0;
    virtual void deleteFramebuffers(GLsizei n, const GLuint* framebuffers) = 0;
    virtual void bindFramebuffer(GLenum target, GLuint framebuffer) = 0;
    virtual void genRenderbuffers(GLsizei n, GLuint* renderbuffers) = 0;
    virtual void deleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) = 0;
    virtual void bindRenderbuffer(GLenum target, GLuint renderbuffer) = 0;
    virtual void renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) = 0;
    virtual void framebufferRenderbuffer(
        GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer)
        = 0;
    virtual GLenum checkFramebufferStatus(GLenum target) = 0;
    virtual void getRenderbufferParameteriv(GLenum target, GLenum pname, GLint* params) = 0;

    // Fixed-function state.
    virtual void enable(GLenum cap) = 0;
    virtual void disable(GLenum cap) = 0;
    virtual void blendFunc(GLenum sfactor, GLenum dfactor) = 0;
    virtual void clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) = 0;
    virtual void clearDepthf(GLfloat depth) = 0;
    virtual void depthFunc(GLenum func) = 0;
    virtual void depthMask(GLboolean flag) = 0;
    virtual void depthRangef(GLfloat zNear, GLfloat zFar) = 0;
    virtual void colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) = 0;
    virtual void clear(GLbitfield mask) = 0;
    virtual void viewport(GLint x, GLint y, GLsizei width, GLsizei height) = 0;
    virtual void matrixMode(GLenum mode) = 0;
    virtual void loadIdentity() = 0;
    virtual void orthof(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top, GLfloat zNear, GLfloat zFar) = 0;
    virtual void translatef(GLfloat x, GLfloat y, GLfloat z) = 0;
    virtual void color4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) = 0;
    virtual void enableClientState(GLenum array) = 0;
    virtual void disableClientState(GLenum array) = 0;

    // Buffers and drawing.
    virtual void genBuffers(GLsizei n, GLuint* buffers) = 0;
    virtual void deleteBuffers(GLsizei n, const GLuint* buffers) = 0;
    virtual void bindBuffer(GLenum target, GLuint buffer) = 0;
    virtual void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) = 0;
    virtual void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) = 0;
    virtual void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) = 0;
    virtual void texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) = 0;
    virtual void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) = 0;

    // Textures.
    virtual void genTextures(GLsizei n, GLuint* textures) = 0;
    virtual void deleteTextures(GLsizei n, const GLuint* textures) = 0;
    virtual void bindTexture(GLenum target, GLuint texture) = 0;
    virtual void texParameteri(GLenum target, GLenum pname, GLint param) = 0;
    virtual void texImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
        GLint border, GLenum format, GLenum type, const void* pixels)
        = 0;
    virtual void pixelStorei(GLenum pname, GLint param) = 0;
    virtual void copyTexSubImage2D(
        GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height)
        = 0;
    virtual void scissor(GLint x, GLint y, GLsizei width, GLsizei height) = 0;
    virtual void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
        = 0;

    // The rectangle of a texture whose texels are all fully opaque, as its uploader found it (see
    // findOpaqueCore): what a quad of it hides needs no shading. Kept per texture name until the
    // texture is deleted or uploaded again without one.
    struct OpaqueCore {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // texels [x0, x1) x [y0, y1)
        int textureWidth = 0, textureHeight = 0;
    };
    void setOpaqueCore(GLuint texture, const OpaqueCore* core);
    // Finds the core of the texels just uploaded to `texture` (see findOpaqueCore) and keeps it.
    void rememberOpaqueCore(GLuint texture, const void* texels, int width, int height, int bytesPerPixel);
    const OpaqueCore* opaqueCore(GLuint texture) const;
    // Counts the changes to the cores: what was worked out from them holds while it stands still.
    std::uint64_t opaqueCoreChanges() const { return m_opaqueCoreChanges; }

    // The one element buffer through which every quad's indices go, made on first use. It belongs
    // to the context behind this seam, so a new context starts with a new one.
    GLuint sharedElementBuffer();
    // Another context is current behind this seam now: what was made in the former one is
    // made again on its next use.
    void forgetContextObjects() { m_sharedElementBuffer = 0; }

protected:
    // For the implementations' deleteTextures: a deleted name's core goes with it.
    void forgetOpaqueCores(GLsizei n, const GLuint* textures);

private:
    GLuint m_sharedElementBuffer = 0;
    std::unordered_map<GLuint, OpaqueCore> m_opaqueCores;
    std::uint64_t m_opaqueCoreChanges = 0;
};

// The largest rectangle of texels whose alpha is full (255, or 15 in 4-4-4-4 texels) in a picture
// of `width` x `height` RGBA texels of `bytesPerPixel` (4, or 2 for GL_UNSIGNED_SHORT_4_4_4_4);
// false when there is none.
bool findOpaqueCore(const std::uint8_t* texels, int width, int height, int bytesPerPixel, Gl::OpaqueCore& core);

} // namespace tessaly
