/*
 * Turns one projected point into a textured screen quad, tests it against the viewport and the
 * pointer, and draws it. The setters only record values and mark the quad dirty; updateVertices
 * later writes four vertices and texture coordinates into the view's arrays, at the slots it is
 * given. isInView and hitTest read those vertices back, so they answer for the last update and not
 * for values set since. All of them rely on the same corner order.
 */
#include "isoEngine/isoRenderer/BillboardRenderable.h"

#include "gl/Gl.h"
#include "imaging/BitmapData.h"
#include "isoEngine/isoRenderer/View.h"

#include <cmath>
#include <cstdint>

namespace tessaly {

using iso::View;

namespace {
constexpr Vector2 kNormalTexcoords[4] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
// The same corners with u mirrored, so flipping changes the texture coordinates and not the corner
// order.
constexpr Vector2 kFlippedTexcoords[4] = { { 1, 0 }, { 0, 0 }, { 1, 1 }, { 0, 1 } };
enum { TL = 0, TR = 1, BL = 2, BR = 3 };
} // namespace

BillboardRenderable::BillboardRenderable(float x, float y, float z)
    : Renderable(x, y, z)
    , m_texcoordTable(kNormalTexcoords)
{
}

bool BillboardRenderable::updateVertices(const Matrix44& modelView, const Matrix44& projection, View& view, float zNear,
    float zFar, bool force, int vertexSlot, int texcoordSlot)
{
    // The quad is rebuilt from the projected position, so a rebuild needs a fresh projection:
    // rebuilding on the vertices of the last frame would shift the quad a second time.
    const bool rebuild = force || m_texcoordsDirty;
    // The base call comes first in the condition so that it runs in each case. Its result alone
    // cannot end the update: a pending rebuild goes on even when it answers false.
    if (!Renderable::updateVertices(modelView, projection, view, zNear, zFar, rebuild, vertexSlot, texcoordSlot)
        && !rebuild)
        return false;

    Vector4* v = view.vertices() + vertexSlot;
    Vector2* t = view.texcoords() + texcoordSlot;
    const float x = v[TL].x;
    const float y = v[TL].y;
    const float z = v[TL].z;
    // The quad covers the padded texture, not just the picture: a width of 100 gives a quad 128
    // wide before scale and zoom.
    const float W = static_cast<float>(BitmapData::nextPowerOfTwo(m_textureWidth));
    const float H = static_cast<float>(BitmapData::nextPowerOfTwo(m_textureHeight));
    const float zoom = modelView[5];
    const float right = x + m_scale.x * W * zoom;
    const float bottom = y + m_scale.y * H * zoom;
    v[TL] = { x, y, z, 1 };
    v[TR] = { right, y, z, 1 };
    v[BL] = { x, bottom, z, 1 };
    v[BR] = { right, bottom, z, 1 };
    const float halfW = view.viewport().w / 2;
    const float halfH = view.viewport().h / 2;
    // The anchor is cut to whole pixels before scale and zoom are applied, so 10.5 counts as 10.
    const float offsetX = std::trunc(m_anchorOffset.x);
    const float offsetY = std::trunc(m_anchorOffset.y);
    // Flipping mirrors the quad about its position. With W = 128 and an anchor of 40, offsetX is
    // -40 and the quad runs from -40 to 88; flipped, it starts at -128 + 40 = -88 and runs to 40.
    // Subtracting half the viewport makes the result relative to its centre.
    const float dx = m_scale.x * (m_flipped ? -W - offsetX : offsetX) * zoom - halfW;
    const float dy = m_scale.y * offsetY * zoom - halfH;
    for (int i = 0; i < 4; ++i) {
        v[i].x += dx;
        v[i].y += dy;
        t[i] = m_texcoordTable[i];
    }
    m_texcoordsDirty = false;
    return true;
}

bool BillboardRenderable::isInView(const View& view, int vertexSlot) const
{
    const Rectangle& vp = view.viewport();
    const Vector4* v = view.vertices() + vertexSlot;
    // The kept vertices are drawn moved by the view's screen shift.
    const float left = vp.x - vp.w / 2 - view.screenShift().x;
    const float top = vp.y - vp.h / 2 - view.screenShift().y;
    // The quad counts as out only when it lies wholly beyond one edge by more than the margin.
    const bool out = v[TR].x < left - kViewMargin || v[TL].x > left + vp.w + kViewMargin || v[BL].y < top - kViewMargin
        || v[TL].y > top + vp.h + kViewMargin;
    return !out;
}

bool BillboardRenderable::hitTest(const View& view, float x, float y, int vertexSlot, float& u, float& v) const
{
    const Vector4* q = view.vertices() + vertexSlot;
    const float width = q[TR].x - q[TL].x;
    const float height = q[BL].y - q[TL].y;
    u = 0;
    v = 0;
    // A quad of no size covers nothing (and must not divide by zero).
    if (width == 0 || height == 0)
        return false;
    // A flipped quad is measured from its right edge, so u remains a place in the picture: a
    // quarter of the way across gives 0.25, or 0.75 when flipped.
    u = (m_flipped ? q[TR].x - x : x - q[TL].x) / width;
    v = (y - q[TL].y) / height;
    // The right and bottom edges are excluded, so of two quads that meet exactly there only one is
    // hit.
    return u >= 0 && u < 1 && v >= 0 && v < 1;
}

void BillboardRenderable::draw(Gl& gl, const Vector4* vertices, const Vector2* texcoords, int firstVertex)
{
    if (!m_visible)
        return;
    const GLuint elements = gl.sharedElementBuffer();
    if (m_texture == kNoTexture)
        return;
    // Indices are 16 bits wide, so firstVertex may be at most 65532 for all four corners to fit.
    // The two triangles share the top-right to bottom-left diagonal: from 8 they are 8, 9, 10 and
    // 9, 10, 11. The vertex arrays must already be set up by the caller.
    const auto a = static_cast<std::uint16_t>(firstVertex);
    const std::uint16_t indices[6] = { a, std::uint16_t(a + 1), std::uint16_t(a + 2), std::uint16_t(a + 1),
        std::uint16_t(a + 2), std::uint16_t(a + 3) };
    gl.bindTexture(GL_TEXTURE_2D, m_texture);
    gl.color4f(m_color[0], m_color[1], m_color[2], m_color[3]);
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
    gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    // With an element buffer bound, the null pointer means offset 0 in that buffer.
    gl.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}

Renderable::DrawKind BillboardRenderable::drawKind(QuadDrawState& state) const
{
    if (!m_visible || m_texture == kNoTexture)
        return DrawKind::Nothing;
    state.texture = m_texture;
    state.color = m_color;
    return DrawKind::Quad;
}

void BillboardRenderable::setTexture(GLuint texture, unsigned width, unsigned height, float anchorX, float anchorY)
{
    const Vector2 offset { -anchorX, -anchorY };
    // Setting the same picture again returns early, which spares the quad a rebuild. The offset
    // compared is the negated anchor, as stored.
    if (texture == m_texture && width == m_textureWidth && height == m_textureHeight && offset.x == m_anchorOffset.x
        && offset.y == m_anchorOffset.y)
        return;
    m_texture = texture;
    m_textureWidth = width;
    m_textureHeight = height;
    m_anchorOffset = offset;
    markDirty();
    m_texcoordsDirty = true;
}

void BillboardRenderable::setFlipped(bool flipped)
{
    m_flipped = flipped;
    m_texcoordTable = flipped ? kFlippedTexcoords : kNormalTexcoords;
    markDirty();
    // This flag makes the next updateVertices rebuild the quad and copy from the table chosen
    // here.
    m_texcoordsDirty = true;
}

void BillboardRenderable::setScale(float x, float y)
{
    m_scale.x = x;
    m_scale.y = y;
    markDirty();
    m_texcoordsDirty = true;
}

} // namespace tessaly
