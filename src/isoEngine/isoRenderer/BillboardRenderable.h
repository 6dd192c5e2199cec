#pragma once

#include "isoEngine/isoRenderer/Renderable.h"

#include <GLES/gl.h>

namespace tessaly {

// A textured quad of four vertices hanging from its projected position: top-left, top-right,
// bottom-left, bottom-right, in screen pixels relative to the viewport centre. The quad spans the
// whole power-of-two texture, shifted by the negated anchor.
class BillboardRenderable : public Renderable {
public:
    static constexpr GLuint kNoTexture = static_cast<GLuint>(-1);

    BillboardRenderable(float x, float y, float z);

    int vertexCount() const override { return 4; }
    bool updateVertices(const Matrix44& modelView, const Matrix44& projection, iso::View& view, float zNear, float zFar,
        bool force, int vertexSlot, int texcoordSlot) override;
    bool isInView(const iso::View& view, int vertexSlot) const override;
    bool hitTest(const iso::View& view, float x, float y, int vertexSlot, float& u, float& v) const override;
    // Draws the quad alone; the view draws it with its neighbours through drawKind().
    void draw(Gl& gl, const Vector4* vertices, const Vector2* texcoords, int firstVertex) override;
    // Nothing while hidden or without a texture, else a quad in its texture and colour.
    DrawKind drawKind(QuadDrawState& state) const override;

    void setTexture(GLuint texture, unsigned width, unsigned height, float anchorX, float anchorY);
    void setFlipped(bool flipped);
    void setScale(float x, float y);

    bool isFlipped() const { return m_flipped; }
    const Vector4& scale() const { return m_scale; }
    const Vector2& anchorOffset() const { return m_anchorOffset; }
    GLuint texture() const { return m_texture; }
    unsigned textureWidth() const { return m_textureWidth; }
    unsigned textureHeight() const { return m_textureHeight; }
    bool texcoordsDirty() const { return m_texcoordsDirty; }

    // Off-screen quads keep this many pixels of margin before they leave the draw order.
    static constexpr float kViewMargin = 64;

protected:
    bool m_flipped = false;
    bool m_texcoordsDirty = true; // beside m_flipped: no padding in a type made thousands of times
    Vector4 m_scale { 1, 1, 1, 1 };
    Vector2 m_anchorOffset;
    GLuint m_texture = kNoTexture;
    unsigned m_textureWidth = 0;
    unsigned m_textureHeight = 0;
    const Vector2* m_texcoordTable;
};

} // namespace tessaly
