#pragma once

#include "isoEngine/isoRenderer/Matrix44.h"
#include "isoEngine/isoRenderer/Vector2.h"
#include "isoEngine/isoRenderer/Vector4.h"

#include <GLES/gl.h>

#include <array>
#include <vector>

namespace tessaly {

class Gl;
namespace iso {
class View;
}

// The GL state a textured quad is drawn with. Quads next to each other in a view's draw order
// that share it are drawn by one call.
struct QuadDrawState {
    GLuint texture = 0;
    std::array<float, 4> color { 1, 1, 1, 1 };
    bool operator==(const QuadDrawState&) const = default;
};

// Base of everything a view draws. A renderable has one world position and occupies a slot of at
// most four vertices in its view; changes queue it in the one process-wide changed list, which the
// next View::update consumes, so only changed renderables are projected again.
class Renderable {
public:
    Renderable(float x, float y, float z);
    // Leaves the changed list and the view it is registered in, so neither keeps a dangling pointer.
    virtual ~Renderable();
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

    virtual int vertexCount() const { return 1; }
    // Projects the position into the first vertex of the slot when dirty or forced; answers
    // whether it wrote anything.
    virtual bool updateVertices(const Matrix44& modelView, const Matrix44& projection, iso::View& view, float zNear,
        float zFar, bool force, int vertexSlot, int texcoordSlot);
    virtual void setVisible(bool visible);
    virtual bool isInView(const iso::View& view, int vertexSlot) const { return true; }
    virtual void onVisibilityChanged(bool nowVisible, bool wasVisible) { }
    // (x, y) relative to the viewport centre; u and v are the point's place inside the renderable.
    virtual bool hitTest(const iso::View& view, float x, float y, int vertexSlot, float& u, float& v) const;
    virtual void draw(Gl& gl, const Vector4* vertices, const Vector2* texcoords, int firstVertex) { }
    // How the view draws the renderable this frame: not at all, as the textured quad of its four
    // vertices in `state` (drawn together with its neighbours in the draw order that share it), or
    // by its own draw().
    enum class DrawKind { Nothing, Quad, Own };
    virtual DrawKind drawKind(QuadDrawState& state) const { return DrawKind::Own; }
    virtual void setColor(float r, float g, float b, float a);

    void setPosition(float x, float y, float z);
    void setDepthBias(float x, float y, float z);
    // A view draws a lower layer before a higher one whatever their depths: the ground's tiles
    // (kGroundLayer) lie under everything that stands on them.
    static constexpr int kGroundLayer = -1;
    void setDrawLayer(int layer);
    int drawLayer() const { return m_drawLayer; }
    // Queues the renderable in the changed list once.
    void markDirty();

    const std::array<float, 4>& color() const { return m_color; }
    const Vector4& depthBias() const { return m_depthBias; }
    const Vector4& position() const { return m_position; }
    bool isDirty() const { return m_dirty; }
    bool isQueued() const { return m_queued; }
    bool isVisible() const { return m_visible; }
    iso::View* registeredView() const { return m_view; }

    // The process-wide changed list, in the order of the changes.
    static const std::vector<Renderable*>& changedList();
    // Empties the list and clears every queued flag; answers what it held.
    static std::vector<Renderable*> takeChangedList();
    static void removeFromChangedList(Renderable* renderable);

protected:
    std::array<float, 4> m_color { 1, 1, 1, 1 };
    Vector4 m_depthBias { 0, 0, 0, 1 };
    int m_drawLayer = 0;
    Vector4 m_position;
    bool m_dirty = true;
    bool m_queued = false;
    bool m_visible = true;

private:
    friend class iso::View;
    iso::View* m_view = nullptr; // the view this renderable is registered in
};

} // namespace tessaly
