/*
 * Declares a Gl that a test sets up and inspects: the code under test calls the overrides, then
 * the test reads the log, the draws and the kept contents. The log is emptied by clearRecord(),
 * while objects and bindings outlast it. Answers are prepared beforehand with pushError() and
 * setFramebufferStatus(). Nothing here locks, so an instance must not be used from two threads at
 * once.
 */
#pragma once

#include "gl/Gl.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// A GL seam for tests that need no pixels: it records every call with its arguments, hands out
// object names, keeps the bytes uploaded into buffers and textures, and records each draw with the
// texture, colour and indices it used. Errors are whatever the test queues with pushError().
class RecordingGl final : public Gl {
public:
    // Arguments stand in the order of GL's parameters, but not all are kept: the data pointers of
    // uploads and the names after the first in a deletion are left out.
    struct Call {
        std::string name;
        std::vector<double> args;
    };
    // The state at the moment of the draw, held by value, so it can be checked after its texture
    // or buffer is gone.
    struct Draw {
        GLuint texture = 0;
        std::array<GLfloat, 4> color {};
        GLenum mode = 0;
        // Widened from bytes or shorts. Shorter than the count asked for when the element buffer
        // ran out, and empty when there was nothing to read.
        std::vector<unsigned> indices;
    };
    struct TextureImage {
        GLsizei width = 0;
        GLsizei height = 0;
        GLint internalFormat = 0;
        GLenum format = 0;
        GLenum type = 0;
        // The pixels as they were passed in, or empty when texImage2D() was given null.
        std::vector<std::uint8_t> bytes;
    };

    // This is the live log: the next GL call may move its elements, so a reference to one Call
    // must not be held across it.
    const std::vector<Call>& calls() const { return m_calls; }
    std::vector<std::string> callNames() const;
    std::size_t count(std::string_view name) const;
    // The calls of one name, in order.
    std::vector<Call> callsNamed(std::string_view name) const;
    const std::vector<Draw>& draws() const { return m_draws; }
    // Forgets calls and draws (objects and their contents stay).
    void clearRecord();

    // Each error pushed is returned by one getError(). While any is waiting, readPixels() leaves
    // its output untouched, so push just before the call that is meant to fail.
    void pushError(GLenum error) { m_errors.push_back(error); }
    void setFramebufferStatus(GLenum status) { m_framebufferStatus = status; }

    // What was last uploaded into a buffer, or nullptr for a buffer never filled.
    const std::vector<std::uint8_t>* bufferContents(GLuint buffer) const;
    // nullptr until texImage2D() has run with that texture bound, and again once the texture is
    // deleted.
    const TextureImage* textureImage(GLuint texture) const;
    // Names generated and not yet deleted; a test for leaks can expect this to be empty once the
    // owners are gone.
    const std::set<GLuint>& liveTextures() const { return m_liveTextures; }
    const std::set<GLuint>& liveBuffers() const { return m_liveBuffers; }
    GLuint boundBuffer(GLenum target) const;
    GLuint boundTexture() const { return m_boundTexture; }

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

    void enable(GLenum cap) override;
    void disable(GLenum cap) override;
    void blendFunc(GLenum sfactor, GLenum dfactor) override;
    void clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) override;
    void clearDepthf(GLfloat depth) override;
    void depthFunc(GLenum func) override;
    void depthMask(GLboolean flag) override;
    void depthRangef(GLfloat zNear, GLfloat zFar) override;
    void colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) override;
    void clear(GLbitfield mask) override;
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height) override;
    void matrixMode(GLenum mode) override;
    void loadIdentity() override;
    void orthof(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top, GLfloat zNear, GLfloat zFar) override;
    void translatef(GLfloat x, GLfloat y, GLfloat z) override;
    void color4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) override;
    void enableClientState(GLenum array) override;
    void disableClientState(GLenum array) override;

    void genBuffers(GLsizei n, GLuint* buffers) override;
    void deleteBuffers(GLsizei n, const GLuint* buffers) override;
    void bindBuffer(GLenum target, GLuint buffer) override;
    void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) override;
    void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) override;
    void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) override;
    void texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) override;
    void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) override;

    void genTextures(GLsizei n, GLuint* textures) override;
    void deleteTextures(GLsizei n, const GLuint* textures) override;
    void bindTexture(GLenum target, GLuint texture) override;
    void texParameteri(GLenum target, GLenum pname, GLint param) override;
    void texImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
        GLenum format, GLenum type, const void* pixels) override;
    void pixelStorei(GLenum pname, GLint param) override;
    void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) override;
    void copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
        GLsizei height) override;
    void scissor(GLint x, GLint y, GLsizei width, GLsizei height) override;

private:
    void record(std::string name, std::vector<double> args = {});
    void generate(std::string name, GLsizei n, GLuint* out, GLuint& next, std::set<GLuint>* live);

    std::vector<Call> m_calls;
    std::vector<Draw> m_draws;
    // First in, first out. bufferSubData() adds to it as well when a range does not fit.
    std::deque<GLenum> m_errors;
    GLenum m_framebufferStatus = GL_FRAMEBUFFER_COMPLETE_OES;

    // Counting starts at 1 because 0 means no object in GL. Each kind has its own counter, so a
    // buffer and a texture may both be 1.
    GLuint m_nextFramebuffer = 1;
    GLuint m_nextRenderbuffer = 1;
    GLuint m_nextBuffer = 1;
    GLuint m_nextTexture = 1;
    std::set<GLuint> m_liveBuffers;
    std::set<GLuint> m_liveTextures;
    // Buffer name by target. Deleting a buffer sets its entries to 0 and leaves them in the map.
    std::map<GLenum, GLuint> m_boundBuffers;
    // An entry appears with the first upload, not with genBuffers(), so a live buffer may have
    // none.
    std::map<GLuint, std::vector<std::uint8_t>> m_bufferContents;
    std::map<GLuint, TextureImage> m_textureImages;
    // Width first, then height, the order in which getRenderbufferParameteriv() picks them.
    std::map<GLuint, std::array<GLsizei, 2>> m_renderbufferSizes;
    // Set by bindRenderbuffer(); it selects whose size is stored and whose is reported.
    GLuint m_boundRenderbuffer = 0;
    GLuint m_boundTexture = 0;
    // White is GL's own initial colour, so a draw before any color4f() records 1, 1, 1, 1.
    std::array<GLfloat, 4> m_color { 1, 1, 1, 1 };
};

} // namespace tessaly
