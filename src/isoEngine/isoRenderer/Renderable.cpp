/*
 * Holds what a view needs to place and tint an object, and queues the object in one process-wide
 * list when that changes. View::update takes the list and calls updateVertices on the entries
 * registered with it. The queued flag and the list must agree: the flag prevents double entries
 * and tells whether a pointer is left to remove.
 */
#include "isoEngine/isoRenderer/Renderable.h"

#include "isoEngine/isoRenderer/View.h"

#include <algorithm>

namespace tessaly {

using iso::View;

namespace {
// Built on first use, so a renderable made during static initialisation finds it ready.
std::vector<Renderable*>& changed()
{
    static std::vector<Renderable*> list;
    return list;
}
} // namespace

Renderable::Renderable(float x, float y, float z)
    : m_position { x, y, z, 1 }
{
}

Renderable::~Renderable()
{
    if (m_view)
        m_view->removeRenderable(this);
    // removeRenderable has already dequeued a registered one; this catches a renderable queued
    // without a view.
    if (m_queued)
        removeFromChangedList(this);
}

bool Renderable::updateVertices(const Matrix44& modelView, const Matrix44& projection, View& view, float zNear,
    float zFar, bool force, int vertexSlot, int texcoordSlot)
{
    if (!m_dirty && !force)
        return false;
    const Vector4 p = View::projectPoint(modelView, projection, view.viewport(), zNear, zFar, m_position);
    // Bias -3 and projected z 10 store -13; within a layer the smaller value is drawn first.
    view.vertices()[vertexSlot] = { p.x, p.y, m_depthBias.z - p.z, 1 };
    m_dirty = false;
    return true;
}

void Renderable::setVisible(bool visible)
{
    m_visible = visible;
    // m_dirty stays as it is, since View::update projects queued renderables with force set.
    markDirty();
}

bool Renderable::hitTest(const View& view, float x, float y, int vertexSlot, float& u, float& v) const
{
    u = 0;
    v = 0;
    return false;
}

void Renderable::setColor(float r, float g, float b, float a)
{
    m_color = { r, g, b, a };
    markDirty();
}

void Renderable::setPosition(float x, float y, float z)
{
    m_position = { x, y, z, 1 };
    m_dirty = true;
    markDirty();
}

void Renderable::setDepthBias(float x, float y, float z)
{
    m_depthBias = { x, y, z, 1 };
    m_dirty = true;
    markDirty();
}

void Renderable::setDrawLayer(int layer)
{
    if (m_drawLayer == layer)
        return;
    m_drawLayer = layer;
    markDirty();
}

void Renderable::markDirty()
{
    if (m_queued)
        return;
    changed().push_back(this);
    m_queued = true;
}

const std::vector<Renderable*>& Renderable::changedList()
{
    return changed();
}

std::vector<Renderable*> Renderable::takeChangedList()
{
    std::vector<Renderable*> list;
    // Swapped out and the flags cleared, so a change made while the caller works through the
    // result queues for the next update.
    list.swap(changed());
    for (Renderable* r : list)
        r->m_queued = false;
    return list;
}

void Renderable::removeFromChangedList(Renderable* renderable)
{
    if (!renderable || !renderable->m_queued)
        return;
    std::erase(changed(), renderable);
    renderable->m_queued = false;
}

} // namespace tessaly
