/*
 * Imitates a GL driver with a log and a small model of GL state, and draws nothing. Each GL entry
 * point records its name and arguments; those that bind, upload or delete also update the state
 * that later calls and the test's queries read. A draw therefore captures the texture, colour and
 * element buffer that earlier calls left in place. Errors wait in a queue, filled by the test or
 * by bufferSubData(), until getError() takes them one by one.
 */
#include "gl/RecordingGl.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

namespace {
// Arguments are logged as doubles, so a pointer becomes its numeric address. When a buffer is
// bound, GL callers pass a byte offset as the pointer, and an offset of 12 is logged as 12.
double pointerArg(const void* p)
{
    return static_cast<double>(reinterpret_cast<std::uintptr_t>(p));
}
} // namespace

void RecordingGl::record(std::string name, std::vector<double> args)
{
    m_calls.push_back({ std::move(name), std::move(args) });
}

std::vector<std::string> RecordingGl::callNames() const
{
    std::vector<std::string> names;
    names.reserve(m_calls.size());
    for (const Call& c : m_calls)
        names.push_back(c.name);
    return names;
}

std::size_t RecordingGl::count(std::string_view name) const
{
    return static_cast<std::size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& c) { return c.name == name; }));
}

// Returns copies, which stay valid after clearRecord() or further GL calls.
std::vector<RecordingGl::Call> RecordingGl::callsNamed(std::string_view name) const
{
    std::vector<Call> out;
    for (const Call& c : m_calls) {
        if (c.name == name)
            out.push_back(c);
    }
    return out;
}

// Bindings, the current colour, the name counters and queued errors carry over, so a draw made
// afterwards still records the texture bound before.
void RecordingGl::clearRecord()
{
    m_calls.clear();
    m_draws.clear();
}

// The pointer leads into the map: it holds until the buffer is deleted, and a later upload changes
// the bytes behind it.
const std::vector<std::uint8_t>* RecordingGl::bufferContents(GLuint buffer) const
{
    auto it = m_bufferContents.find(buffer);
    return it == m_bufferContents.end() ? nullptr : &it->second;
}

const RecordingGl::TextureImage* RecordingGl::textureImage(GLuint texture) const
{
    auto it = m_textureImages.find(texture);
    return it == m_textureImages.end() ? nullptr : &it->second;
}

// A target never bound and one bound to 0 give the same answer.
GLuint RecordingGl::boundBuffer(GLenum target) const
{
    auto it = m_boundBuffers.find(target);
    return it == m_boundBuffers.end() ? 0 : it->second;
}

// The oldest error comes out first and is removed: with two queued, the third call returns
// GL_NO_ERROR.
GLenum RecordingGl::getError()
{
    record("getError");
    if (m_errors.empty())
        return GL_NO_ERROR;
    const GLenum e = m_errors.front();
    m_errors.pop_front();
    return e;
}

// Answers 0 whatever is asked, and writes a single value even for a pname that has several.
void RecordingGl::getIntegerv(GLenum pname, GLint* params)
{
    record("getIntegerv", { double(pname) });
    *params = 0;
}

void RecordingGl::finish()
{
    record("finish");
}

// Names come from a counter that only goes up, so a deleted name is not handed out again. With
// `next` at 1 and n at 3, `out` gets 1, 2, 3 and `next` becomes 4. A null `live` means that this
// kind of object is not tracked.
void RecordingGl::generate(std::string name, GLsizei n, GLuint* out, GLuint& next, std::set<GLuint>* live)
{
    record(std::move(name), { double(n) });
    for (GLsizei i = 0; i < n; ++i) {
        out[i] = next++;
        if (live)
            live->insert(out[i]);
    }
}

void RecordingGl::genFramebuffers(GLsizei n, GLuint* framebuffers)
{
    generate("genFramebuffers", n, framebuffers, m_nextFramebuffer, nullptr);
}

// The log keeps the count and the first name only; with n at 0 the array is not read and 0 is
// logged.
void RecordingGl::deleteFramebuffers(GLsizei n, const GLuint* framebuffers)
{
    record("deleteFramebuffers", { double(n), n > 0 ? double(framebuffers[0]) : 0.0 });
}

void RecordingGl::bindFramebuffer(GLenum target, GLuint framebuffer)
{
    record("bindFramebuffer", { double(target), double(framebuffer) });
}

void RecordingGl::genRenderbuffers(GLsizei n, GLuint* renderbuffers)
{
    generate("genRenderbuffers", n, renderbuffers, m_nextRenderbuffer, nullptr);
}

void RecordingGl::deleteRenderbuffers(GLsizei n, const GLuint* renderbuffers)
{
    record("deleteRenderbuffers", { double(n), n > 0 ? double(renderbuffers[0]) : 0.0 });
}

void RecordingGl::bindRenderbuffer(GLenum target, GLuint renderbuffer)
{
    record("bindRenderbuffer", { double(target), double(renderbuffer) });
    m_boundRenderbuffer = renderbuffer;
}

void RecordingGl::renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height)
{
    record("renderbufferStorage", { double(target), double(internalformat), double(width), double(height) });
    // Filed under the renderbuffer bound now, so bindRenderbuffer() has to come first; a second
    // call for the same one replaces its size.
    m_renderbufferSizes[m_boundRenderbuffer] = { width, height };
}

void RecordingGl::framebufferRenderbuffer(
    GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer)
{
    record("framebufferRenderbuffer",
        { double(target), double(attachment), double(renderbuffertarget), double(renderbuffer) });
}

// The answer is the one set by setFramebufferStatus(), complete by default; attachments have no
// part in it.
GLenum RecordingGl::checkFramebufferStatus(GLenum target)
{
    record("checkFramebufferStatus", { double(target) });
    return m_framebufferStatus;
}

void RecordingGl::getRenderbufferParameteriv(GLenum target, GLenum pname, GLint* params)
{
    record("getRenderbufferParameteriv", { double(target), double(pname) });
    // A renderbuffer without storage reads as 0 x 0, which makes boundFramebufferSize() return
    // false.
    auto it = m_renderbufferSizes.find(m_boundRenderbuffer);
    *params = 0;
    if (it != m_renderbufferSizes.end()) {
        if (pname == GL_RENDERBUFFER_WIDTH_OES)
            *params = it->second[0];
        else if (pname == GL_RENDERBUFFER_HEIGHT_OES)
            *params = it->second[1];
    }
}

// Capabilities are logged but not tracked, so a test works out what was enabled at a draw from the
// order of the calls.
void RecordingGl::enable(GLenum cap)
{
    record("enable", { double(cap) });
}

void RecordingGl::disable(GLenum cap)
{
    record("disable", { double(cap) });
}

void RecordingGl::blendFunc(GLenum sfactor, GLenum dfactor)
{
    record("blendFunc", { double(sfactor), double(dfactor) });
}

void RecordingGl::clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    // A float widens to double without rounding, so a logged 0.1f equals 0.1f but not the double
    // 0.1.
    record("clearColor", { red, green, blue, alpha });
}

void RecordingGl::clearDepthf(GLfloat depth)
{
    record("clearDepthf", { depth });
}

void RecordingGl::depthFunc(GLenum func)
{
    record("depthFunc", { double(func) });
}

void RecordingGl::depthMask(GLboolean flag)
{
    record("depthMask", { double(flag) });
}

void RecordingGl::depthRangef(GLfloat zNear, GLfloat zFar)
{
    record("depthRangef", { zNear, zFar });
}

void RecordingGl::colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    record("colorMask", { double(red), double(green), double(blue), double(alpha) });
}

void RecordingGl::clear(GLbitfield mask)
{
    record("clear", { double(mask) });
}

void RecordingGl::viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    record("viewport", { double(x), double(y), double(width), double(height) });
}

// The matrix calls are logged, never multiplied together; a test checks their arguments and order,
// not a resulting matrix.
void RecordingGl::matrixMode(GLenum mode)
{
    record("matrixMode", { double(mode) });
}

void RecordingGl::loadIdentity()
{
    record("loadIdentity");
}

void RecordingGl::orthof(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top, GLfloat zNear, GLfloat zFar)
{
    record("orthof", { left, right, bottom, top, zNear, zFar });
}

void RecordingGl::translatef(GLfloat x, GLfloat y, GLfloat z)
{
    record("translatef", { x, y, z });
}

void RecordingGl::color4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    record("color4f", { red, green, blue, alpha });
    // Stays current for each draw until the next color4f().
    m_color = { red, green, blue, alpha };
}

void RecordingGl::enableClientState(GLenum array)
{
    record("enableClientState", { double(array) });
}

void RecordingGl::disableClientState(GLenum array)
{
    record("disableClientState", { double(array) });
}

void RecordingGl::genBuffers(GLsizei n, GLuint* buffers)
{
    generate("genBuffers", n, buffers, m_nextBuffer, &m_liveBuffers);
}

void RecordingGl::deleteBuffers(GLsizei n, const GLuint* buffers)
{
    record("deleteBuffers", { double(n), n > 0 ? double(buffers[0]) : 0.0 });
    for (GLsizei i = 0; i < n; ++i) {
        m_liveBuffers.erase(buffers[i]);
        m_bufferContents.erase(buffers[i]);
        // GL sets the binding of a deleted buffer back to 0. Without this, a later drawElements()
        // with client indices would look in the deleted buffer and record none.
        for (auto& [target, bound] : m_boundBuffers) {
            if (bound == buffers[i])
                bound = 0;
        }
    }
}

void RecordingGl::bindBuffer(GLenum target, GLuint buffer)
{
    record("bindBuffer", { double(target), double(buffer) });
    m_boundBuffers[target] = buffer;
}

void RecordingGl::bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    record("bufferData", { double(target), double(size), double(usage) });
    auto& contents = m_bufferContents[boundBuffer(target)];
    // Zero filled before the copy, so null data still gives a buffer of full size for
    // bufferSubData() to write into; GL itself leaves such bytes undefined.
    contents.assign(std::size_t(size), 0);
    if (data && size > 0)
        std::memcpy(contents.data(), data, std::size_t(size));
}

void RecordingGl::bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    record("bufferSubData", { double(target), double(offset), double(size) });
    // A range may end exactly at the buffer's end: in 16 bytes, offset 12 with size 4 fits and
    // size 5 is refused. A buffer never filled has size 0.
    auto& contents = m_bufferContents[boundBuffer(target)];
    // As the driver does, a range past the buffer's end changes nothing (GL_INVALID_VALUE there).
    if (offset < 0 || size < 0 || std::size_t(offset) + std::size_t(size) > contents.size()) {
        m_errors.push_back(GL_INVALID_VALUE);
        return;
    }
    if (data && size > 0)
        std::memcpy(contents.data() + offset, data, std::size_t(size));
}

void RecordingGl::vertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    record("vertexPointer", { double(size), double(type), double(stride), pointerArg(pointer) });
}

void RecordingGl::texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    record("texCoordPointer", { double(size), double(type), double(stride), pointerArg(pointer) });
}

void RecordingGl::drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    record("drawElements", { double(mode), double(count), double(type), pointerArg(indices) });
    // The state is copied into the draw, so later binds, uploads and deletions leave it as it was.
    Draw draw;
    draw.texture = m_boundTexture;
    draw.color = m_color;
    draw.mode = mode;
    // Indices come from the bound element buffer (at the given byte offset) or from client memory.
    const std::uint8_t* base = nullptr;
    std::size_t available = 0;
    const GLuint elementBuffer = boundBuffer(GL_ELEMENT_ARRAY_BUFFER);
    if (elementBuffer != 0) {
        const auto* contents = bufferContents(elementBuffer);
        const auto offset = reinterpret_cast<std::uintptr_t>(indices);
        // An offset past the end leaves `base` null, and the draw is recorded without indices
        // instead of reading outside the buffer.
        if (contents && offset <= contents->size()) {
            base = contents->data() + offset;
            available = contents->size() - offset;
        }
    } else {
        base = static_cast<const std::uint8_t*>(indices);
        // The length of client memory can't be known, so only `count` ends the loop there; a null
        // pointer gives no indices.
        available = base ? std::size_t(-1) : 0;
    }
    const std::size_t width = type == GL_UNSIGNED_SHORT ? 2 : 1;
    // Stops before an index that does not fit whole: with 5 bytes of shorts, indices 0 and 1 end
    // at bytes 2 and 4, index 2 would end at 6, so two are kept.
    for (GLsizei i = 0; base && i < count && (std::size_t(i) + 1) * width <= available; ++i) {
        if (width == 2) {
            std::uint16_t v;
            // Copied bytewise because the offset may be odd, and reading a uint16_t through a
            // misaligned pointer is undefined.
            std::memcpy(&v, base + std::size_t(i) * 2, 2);
            draw.indices.push_back(v);
        } else {
            draw.indices.push_back(base[i]);
        }
    }
    m_draws.push_back(std::move(draw));
}

void RecordingGl::genTextures(GLsizei n, GLuint* textures)
{
    generate("genTextures", n, textures, m_nextTexture, &m_liveTextures);
}

void RecordingGl::deleteTextures(GLsizei n, const GLuint* textures)
{
    record("deleteTextures", { double(n), n > 0 ? double(textures[0]) : 0.0 });
    forgetOpaqueCores(n, textures);
    for (GLsizei i = 0; i < n; ++i) {
        m_liveTextures.erase(textures[i]);
        m_textureImages.erase(textures[i]);
        // As in GL, deleting the bound texture binds 0 again, so later draws record texture 0.
        if (m_boundTexture == textures[i])
            m_boundTexture = 0;
    }
}

void RecordingGl::bindTexture(GLenum target, GLuint texture)
{
    record("bindTexture", { double(target), double(texture) });
    // One binding serves all targets; texImage2D() and drawElements() use it without looking at
    // the target.
    m_boundTexture = texture;
}

void RecordingGl::texParameteri(GLenum target, GLenum pname, GLint param)
{
    record("texParameteri", { double(target), double(pname), double(param) });
}

void RecordingGl::texImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
    GLint border, GLenum format, GLenum type, const void* pixels)
{
    record("texImage2D",
        { double(target), double(level), double(internalformat), double(width), double(height), double(border),
            double(format), double(type) });
    TextureImage image { width, height, internalformat, format, type, {} };
    const std::size_t bytesPerPixel = type == GL_UNSIGNED_BYTE ? (format == GL_RGBA ? 4 : 3) : 2;
    // Null pixels only reserve storage in GL, so the image then keeps its size and format with no
    // bytes. A 2 x 2 RGBA upload keeps 16.
    if (pixels && width > 0 && height > 0) {
        const auto* p = static_cast<const std::uint8_t*>(pixels);
        image.bytes.assign(p, p + std::size_t(width) * std::size_t(height) * bytesPerPixel);
    }
    // One image is kept per texture, whatever the level: an upload of level 1 replaces that of
    // level 0.
    m_textureImages[m_boundTexture] = std::move(image);
}

void RecordingGl::pixelStorei(GLenum pname, GLint param)
{
    record("pixelStorei", { double(pname), double(param) });
}

// A successful read gives zeros, four bytes a pixel. A queued error is only looked at here and
// stays for getError(), so a test can queue one and check that readPixelsInto() keeps the old
// picture.
void RecordingGl::readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    record("readPixels", { double(x), double(y), double(width), double(height), double(format), double(type) });
    // A call that raises an error writes nothing, as in GL.
    if (pixels && width > 0 && height > 0 && m_errors.empty())
        std::memset(pixels, 0, std::size_t(width) * std::size_t(height) * 4);
}

// Logged only: the bytes kept for the bound texture remain those of its last upload.
void RecordingGl::copyTexSubImage2D(
    GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height)
{
    record("copyTexSubImage2D",
        { double(target), double(level), double(xoffset), double(yoffset), double(x), double(y), double(width),
            double(height) });
}

void RecordingGl::scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    record("scissor", { double(x), double(y), double(width), double(height) });
}

} // namespace tessaly
