#include "isoEngine/isoRenderer/View.h"

#include "foundation/ConsoleLog.h"
#include "gl/Gl.h"
#include "imaging/BitmapData.h"
#include "isoEngine/isoRenderer/BillboardRenderable.h"
#include "isoEngine/isoRenderer/Renderable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace tessaly::iso {

namespace {
template <class T> bool sameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Above this many separate changed ranges, one upload from the first to the last is cheaper than
// a call for each.
constexpr std::size_t kMaxUploadRanges = 32;

// Depths in 16-bit steps: the quad at place p of the draw order (0 drawn first) lies at step
// 65535 - 4p - 3 and its opaque middle two steps behind it, the next quad's middle two steps in
// front of it, so a quad passes the LESS test exactly where no middle of a later quad lies, even
// with a step lost converting to the buffer's steps; the cleared buffer (65535) lets everything
// pass. Views of more quads than that draw as painters do.
constexpr int kDepthSteps = 65535;
constexpr std::size_t kMaxDepthPlaces = (kDepthSteps - 3) / 4 + 1;
float quadDepth(std::size_t place)
{
    return float(kDepthSteps - 4 * int(place) - 3) / float(kDepthSteps);
}
float middleDepth(std::size_t place)
{
    return float(kDepthSteps - 4 * int(place) - 1) / float(kDepthSteps);
}

// The range [first, end) of `now` that differs from `before`: from the first difference to the last.
template <class T>
std::pair<std::size_t, std::size_t> differingRange(const std::vector<T>& now, const std::vector<T>& before)
{
    const std::size_t common = std::min(now.size(), before.size());
    std::size_t first = 0;
    while (first < common && now[first] == before[first])
        ++first;
    std::size_t end = now.size();
    if (end == before.size())
        while (end > first && now[end - 1] == before[end - 1])
            --end;
    return { first, end };
}
} // namespace

View::View(Gl& gl, float x, float y, float w, float h, float zNear, float zFar)
    : m_gl(gl)
    , m_viewport { x, y, w, h }
    , m_near(zNear)
    , m_far(zFar)
{
    m_gl.genBuffers(1, &m_vertexBuffer);
    m_gl.genBuffers(1, &m_texcoordBuffer);
    m_gl.genBuffers(1, &m_elementBuffer);
}

View::~View()
{
    for (auto& [renderable, id] : m_renderableToId) {
        renderable->m_view = nullptr;
        Renderable::removeFromChangedList(renderable);
    }
    m_gl.deleteBuffers(1, &m_vertexBuffer);
    m_gl.deleteBuffers(1, &m_texcoordBuffer);
    m_gl.deleteBuffers(1, &m_elementBuffer);
    for (GLuint* buffer : { &m_depthVertexBuffer, &m_middleBuffer, &m_middleElementBuffer })
        if (*buffer)
            m_gl.deleteBuffers(1, buffer);
    if (m_pictureTexture)
        m_gl.deleteTextures(1, &m_pictureTexture);
}

void View::releaseScratch()
{
    if (m_pictureTexture) {
        m_gl.deleteTextures(1, &m_pictureTexture);
        m_pictureTexture = 0;
        m_pictureWidth = 0;
        m_pictureHeight = 0;
    }
    // An empty copy differs from whatever the next frame sends, so it goes whole.
    std::vector<DepthVertex>().swap(m_depthVertices);
    std::vector<int>().swap(m_dirtyDepthSlots);
    m_uploadedDepthVertices = 0;
    std::vector<DepthVertex>().swap(m_middles);
    std::vector<int>().swap(m_dirtyMiddleSlots);
    m_uploadedMiddles = 0;
    std::vector<std::uint16_t>().swap(m_middleIndices);
    std::vector<std::uint16_t>().swap(m_uploadedMiddleIndices);
    std::vector<std::uint16_t>().swap(m_uploadedIndices);
    std::vector<std::uint16_t>().swap(m_indices);
    std::vector<std::uint16_t>().swap(m_stripIndices);
    std::vector<Place>().swap(m_places);
    m_vertices.shrink_to_fit();
    m_texcoords.shrink_to_fit();
    m_entries.shrink_to_fit();
    noteChange();
}

void View::setHiddenPixelsSkipped(bool skipped)
{
    if (skipped == m_skipHidden)
        return;
    m_skipHidden = skipped;
    m_needsDraw = true;
    m_pictureStale = true;
    noteChange();
}

void View::setDrawEachByItself(bool each)
{
    if (each == m_drawEachByItself)
        return;
    m_drawEachByItself = each;
    m_needsDraw = true;
    m_pictureStale = true;
    noteChange();
}

void View::setLastPictureMoved(bool on)
{
    if (on == m_movePicture)
        return;
    m_movePicture = on;
    m_pictureStale = true;
}

void View::pictureDrawn()
{
    m_drawnModelView = m_modelView;
    m_drawnProjection = m_projection;
    m_pictureStale = false;
}

bool View::wholePixelMoveSinceDrawn(int& dx, int& dy) const
{
    Vector2 shift;
    if (!translationSince(m_drawnModelView, m_drawnProjection, shift))
        return false;
    const float x = std::round(shift.x);
    const float y = std::round(shift.y);
    // Rounding in the matrices leaves a whole-pixel pan a little off whole.
    constexpr float kWhole = 1.0f / 256;
    if (std::abs(shift.x - x) > kWhole || std::abs(shift.y - y) > kWhole)
        return false;
    dx = int(x);
    dy = int(y);
    return std::abs(dx) < int(m_viewport.w) && std::abs(dy) < int(m_viewport.h);
}

bool View::canMoveLastPicture() const
{
    int dx = 0;
    int dy = 0;
    // A frame that moved nothing is drawn whole, as it always was.
    return m_movePicture && !m_pictureStale && !m_drawEachByItself && wholePixelMoveSinceDrawn(dx, dy)
        && (dx != 0 || dy != 0);
}

void View::drawMovingLastPicture()
{
    int dx = 0;
    int dy = 0;
    wholePixelMoveSinceDrawn(dx, dy);
    m_needsDraw = false;
    m_lastDrawCalls = 0;
    m_lastOpaqueMiddles = 0;
    m_lastRedrawnPixels = 0;
    drawPicture(dx, dy);
    // The strips the move uncovered, in viewport pixels from the top left: the columns on the
    // side it moved away from, then the rows, less those columns.
    const int w = int(m_viewport.w);
    const int h = int(m_viewport.h);
    struct Strip {
        int x, y, w, h;
    };
    const Strip columns { dx > 0 ? 0 : w + dx, 0, std::abs(dx), h };
    const Strip rows { dx > 0 ? dx : 0, dy > 0 ? 0 : h + dy, w - std::abs(dx), std::abs(dy) };
    const bool skipHidden = m_skipHidden && m_drawOrder.size() <= kMaxDepthPlaces;
    std::size_t calls = 0;
    m_gl.enable(GL_SCISSOR_TEST);
    for (const Strip& strip : { columns, rows }) {
        if (strip.w <= 0 || strip.h <= 0)
            continue;
        // Window rows count from the bottom.
        m_gl.scissor(GLint(m_viewport.x) + strip.x, GLint(m_viewport.y) + h - strip.y - strip.h, strip.w, strip.h);
        m_gl.clear(GL_COLOR_BUFFER_BIT);
        setUpFrame(false);
        // The strip where the kept vertices lie, a pixel wider each way.
        const Area area { float(strip.x) - m_viewport.w / 2 - m_shift.x - 1,
            float(strip.y) - m_viewport.h / 2 - m_shift.y - 1,
            float(strip.x + strip.w) - m_viewport.w / 2 - m_shift.x + 1,
            float(strip.y + strip.h) - m_viewport.h / 2 - m_shift.y + 1 };
        drawBatched(skipHidden, &area);
        calls += m_lastDrawCalls;
        m_lastRedrawnPixels += std::size_t(strip.w) * std::size_t(strip.h);
    }
    m_gl.disable(GL_SCISSOR_TEST);
    m_lastDrawCalls = calls;
    pictureDrawn();
}

void View::drawPicture(int dx, int dy)
{
    const int w = int(m_viewport.w);
    const int h = int(m_viewport.h);
    if (!m_pictureTexture || m_pictureWidth < w || m_pictureHeight < h) {
        if (!m_pictureTexture)
            m_gl.genTextures(1, &m_pictureTexture);
        m_gl.bindTexture(GL_TEXTURE_2D, m_pictureTexture);
        m_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        m_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The viewport's own size where the driver takes any size, else the next powers of two.
        while (m_gl.getError() != GL_NO_ERROR) { }
        m_pictureWidth = w;
        m_pictureHeight = h;
        m_gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        if (m_gl.getError() != GL_NO_ERROR) {
            m_pictureWidth = int(BitmapData::nextPowerOfTwo(unsigned(w)));
            m_pictureHeight = int(BitmapData::nextPowerOfTwo(unsigned(h)));
            m_gl.texImage2D(
                GL_TEXTURE_2D, 0, GL_RGBA, m_pictureWidth, m_pictureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
    } else {
        m_gl.bindTexture(GL_TEXTURE_2D, m_pictureTexture);
    }
    m_gl.copyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLint(m_viewport.x), GLint(m_viewport.y), w, h);

    // The picture back, moved, replacing what is there: its top row is the framebuffer's top.
    setUpFrame(false);
    m_gl.loadIdentity();
    const float left = -m_viewport.w / 2 + float(dx);
    const float top = -m_viewport.h / 2 + float(dy);
    const float s = float(w) / float(m_pictureWidth);
    const float t = float(h) / float(m_pictureHeight);
    const float corners[]
        = { left, top, left + m_viewport.w, top, left, top + m_viewport.h, left + m_viewport.w, top + m_viewport.h };
    const float texcoords[] = { 0, t, s, t, 0, 0, s, 0 };
    static constexpr std::uint16_t kQuad[] = { 0, 1, 2, 1, 2, 3 };
    m_gl.bindBuffer(GL_ARRAY_BUFFER, 0);
    m_gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_gl.vertexPointer(2, GL_FLOAT, 0, corners);
    m_gl.texCoordPointer(2, GL_FLOAT, 0, texcoords);
    m_gl.disable(GL_BLEND);
    m_gl.color4f(1, 1, 1, 1);
    m_gl.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuad);
    m_gl.enable(GL_BLEND);
}

int View::takeSlot(std::deque<int>& freeSlots, std::size_t& arraySize)
{
    if (!freeSlots.empty()) {
        const int slot = freeSlots.front();
        freeSlots.pop_front();
        return slot;
    }
    const int slot = static_cast<int>(arraySize);
    arraySize += kSlotVertices;
    return slot;
}

bool View::addRenderable(Renderable* renderable)
{
    if (!renderable)
        return false;
    if (m_renderableToId.count(renderable))
        return true;
    if (renderable->m_view) {
        ConsoleLog::error("View::addRenderable: the renderable belongs to another view");
        return false;
    }
    if (renderable->vertexCount() > kSlotVertices) {
        ConsoleLog::error("vertexCount <= 4");
        return false;
    }
    if (m_freeVertexSlots.empty() && m_vertices.size() >= std::size_t(kMaxSlots) * kSlotVertices) {
        // Once for the view: a runaway that goes on adding would otherwise fill the log.
        if (!m_toldSlotsFull)
            ConsoleLog::error("View::addRenderable: all " + std::to_string(kMaxSlots)
                + " slots are taken; what is added beyond them is not drawn");
        m_toldSlotsFull = true;
        return false;
    }

    std::size_t vertexSize = m_vertices.size();
    const int vertexSlot = takeSlot(m_freeVertexSlots, vertexSize);
    m_vertices.resize(vertexSize, Vector4 { 0, 0, 0, 1 });
    std::size_t texcoordSize = m_texcoords.size();
    const int texcoordSlot = takeSlot(m_freeTexcoordSlots, texcoordSize);
    m_texcoords.resize(texcoordSize, Vector2 { 0, 0 });

    int id;
    if (!m_freeIds.empty()) {
        id = m_freeIds.front();
        m_freeIds.pop_front();
    } else {
        id = m_nextId++;
        m_entries.emplace_back();
    }
    m_entries[id] = Entry { renderable, false, false, vertexSlot, texcoordSlot };
    m_renderableToId[renderable] = id;
    renderable->m_view = this;
    renderable->markDirty();
    m_needsDraw = true;
    m_pictureStale = true;
    noteChange();
    return true;
}

void View::removeRenderable(Renderable* renderable)
{
    auto it = m_renderableToId.find(renderable);
    if (it == m_renderableToId.end())
        return;
    const int id = it->second;
    m_renderableToId.erase(it);
    Entry& entry = m_entries[id];
    entry.renderable = nullptr;
    entry.inView = false;
    entry.wasInView = false;
    m_freeVertexSlots.push_back(entry.vertexSlot);
    m_freeTexcoordSlots.push_back(entry.texcoordSlot);
    std::fill_n(m_vertices.begin() + entry.vertexSlot, kSlotVertices, Vector4 { 0, 0, 0, 0 });
    std::fill_n(m_texcoords.begin() + entry.texcoordSlot, kSlotVertices, Vector2 { 0, 0 });
    m_dirtyVertexSlots.push_back(entry.vertexSlot);
    m_dirtyTexcoordSlots.push_back(entry.texcoordSlot);
    std::erase(m_drawOrder, id);
    if (std::size_t(id) < m_depthLabel.size())
        m_depthLabel[std::size_t(id)] = -1;
    Renderable::removeFromChangedList(renderable);
    renderable->m_view = nullptr;
    m_freeIds.push_back(id);
    m_needsDraw = true;
    m_pictureStale = true;
    noteChange();
}

bool View::translationSince(const Matrix44& modelView, const Matrix44& projection, Vector2& shift) const
{
    const auto& before = modelView.m;
    const auto& now = m_modelView.m;
    const auto& p = m_projection.m;
    if (!(p == projection.m) || p[12] != 0 || p[13] != 0 || p[14] != 0 || p[15] != 1)
        return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (now[std::size_t(4 * r + c)] != before[std::size_t(4 * r + c)])
                return false;
    if (now[15] != 1 || before[15] != 1)
        return false;
    // The eye's move, through the projection to clip space and on to viewport pixels. Depth moves
    // every vertex alike, which leaves the drawing order as it is.
    const float dx = now[3] - before[3];
    const float dy = now[7] - before[7];
    const float dz = now[11] - before[11];
    shift.x = (p[0] * dx + p[1] * dy + p[2] * dz) * 0.5f * m_viewport.w;
    shift.y = (p[4] * dx + p[5] * dy + p[6] * dz) * 0.5f * m_viewport.h;
    return true;
}

void View::update()
{
    std::vector<std::pair<Renderable*, int>> work; // with its id
    std::vector<Renderable*> changed = Renderable::takeChangedList();
    // A pan projected again (the pan by translation off) may leave every quad where the kept
    // picture shows it moved: that picture may still be moved, unless a quad turns out otherwise.
    bool pictureKept = false;
    bool cull = false;
    Vector2 moved;
    if (m_matricesChanged) {
        Vector2 shift;
        if (m_panByTranslation && m_projected && translationSince(m_projectedModelView, m_projectedProjection, shift)) {
            // However far the pan goes the kept vertices hold; past the margin only the cull is
            // done again.
            m_shift = shift;
            m_matricesChanged = false;
            cull = std::abs(shift.x - m_culledShift.x) > BillboardRenderable::kViewMargin
                || std::abs(shift.y - m_culledShift.y) > BillboardRenderable::kViewMargin;
        } else {
            pictureKept = m_projected && translationSince(m_projectedModelView, m_projectedProjection, moved)
                && std::none_of(changed.begin(), changed.end(),
                    [this](Renderable* renderable) { return m_renderableToId.count(renderable) > 0; });
            m_projectedModelView = m_modelView;
            m_projectedProjection = m_projection;
            m_projected = true;
            m_shift = { 0, 0 };
            m_culledShift = { 0, 0 };
        }
    }
    if (m_matricesChanged) {
        work.reserve(m_renderableToId.size());
        for (const auto& [renderable, id] : m_renderableToId)
            work.push_back({ renderable, id });
    } else {
        work.reserve(changed.size());
        // A change queued before its renderable was registered is dropped here; the renderable
        // stays dirty and registering it queues it again.
        for (Renderable* renderable : changed) {
            if (auto it = m_renderableToId.find(renderable); it != m_renderableToId.end())
                work.push_back(*it);
        }
    }

    if (!work.empty()) {
        m_needsDraw = true;
        noteChange();
    }
    if (m_replaced.size() < m_entries.size())
        m_replaced.resize(m_entries.size(), 0);
    std::vector<int> entering;
    bool anyLeft = false;
    for (const auto& [renderable, id] : work) {
        // A visibility callback may have removed a renderable further down the list (and its id
        // gone to one added since, which queued itself for the next update).
        if (m_entries[id].renderable != renderable)
            continue;
        const int vertexSlot = m_entries[id].vertexSlot;
        const int texcoordSlot = m_entries[id].texcoordSlot;
        // Only slots whose contents changed go to the buffer objects at the next draw.
        std::array<Vector4, kSlotVertices> vertices;
        std::array<Vector2, kSlotVertices> texcoords;
        std::copy_n(m_vertices.begin() + vertexSlot, kSlotVertices, vertices.begin());
        std::copy_n(m_texcoords.begin() + texcoordSlot, kSlotVertices, texcoords.begin());
        renderable->updateVertices(
            m_projectedModelView, m_projectedProjection, *this, m_near, m_far, true, vertexSlot, texcoordSlot);
        if (!std::equal(vertices.begin(), vertices.end(), m_vertices.begin() + vertexSlot, sameBytes<Vector4>))
            m_dirtyVertexSlots.push_back(vertexSlot);
        if (!std::equal(texcoords.begin(), texcoords.end(), m_texcoords.begin() + texcoordSlot, sameBytes<Vector2>)) {
            m_dirtyTexcoordSlots.push_back(texcoordSlot);
            pictureKept = false;
        }
        // Rounding in the projection leaves a moved vertex a little off its old place moved.
        constexpr float kSamePlace = 1.0f / 256;
        for (int i = 0; i < kSlotVertices && pictureKept; ++i) {
            const Vector4& now = m_vertices[std::size_t(vertexSlot + i)];
            if (std::abs(now.x - (vertices[std::size_t(i)].x + moved.x)) > kSamePlace
                || std::abs(now.y - (vertices[std::size_t(i)].y + moved.y)) > kSamePlace)
                pictureKept = false;
        }
        const bool nowInView = renderable->isInView(*this, vertexSlot);
        if (m_replaced.size() < m_entries.size())
            m_replaced.resize(m_entries.size(), 0);
        m_replaced[std::size_t(id)] = 1;
        Entry& entry = m_entries[id];
        const bool wasInView = entry.inView;
        entry.wasInView = wasInView;
        entry.inView = nowInView;
        if (wasInView && !nowInView) {
            anyLeft = true;
            renderable->onVisibilityChanged(false, true);
        } else if (!wasInView && nowInView) {
            entering.push_back(id);
            renderable->onVisibilityChanged(true, false);
        }
        m_orderChanged = true;
    }

    if (!work.empty() && !pictureKept)
        m_pictureStale = true;
    if (cull) {
        m_culledShift = m_shift;
        if (cullAgain(entering))
            anyLeft = true;
    }
    if (anyLeft || !entering.empty())
        m_orderChanged = true;

    m_matricesChanged = false;
    if (m_orderChanged) {
        sortDrawOrder(entering);
        m_orderChanged = false;
        noteChange();
    }
    for (const auto& [renderable, id] : work)
        m_replaced[std::size_t(id)] = 0;
}

bool View::cullAgain(std::vector<int>& entering)
{
    bool changedAny = false;
    // By index: a visibility callback may add (and so move) entries or remove one further on.
    for (std::size_t id = 0; id < m_entries.size(); ++id) {
        Renderable* renderable = m_entries[id].renderable;
        if (!renderable)
            continue;
        const bool nowInView = renderable->isInView(*this, m_entries[id].vertexSlot);
        const bool wasInView = m_entries[id].inView;
        if (nowInView == wasInView)
            continue;
        m_entries[id].wasInView = wasInView;
        m_entries[id].inView = nowInView;
        changedAny = true;
        if (nowInView)
            entering.push_back(int(id));
        renderable->onVisibilityChanged(nowInView, wasInView);
    }
    return changedAny;
}

bool View::drawsBefore(int a, int b) const
{
    const int la = m_entries[a].renderable->drawLayer();
    const int lb = m_entries[b].renderable->drawLayer();
    if (la != lb)
        return la < lb;
    const Vector4& va = m_vertices[m_entries[a].vertexSlot];
    const Vector4& vb = m_vertices[m_entries[b].vertexSlot];
    if (va.z != vb.z)
        return va.z < vb.z;
    if (va.y != vb.y)
        return va.y > vb.y;
    return va.x > vb.x;
}

void View::sortDrawOrder(const std::vector<int>& entering)
{
    // The input order: the entering ids, the last found first, then the kept order. Each id that
    // stays carries its place in that input, so ties keep it (as a stable sort of the whole input
    // would). The kept ids that were not projected again are in order already; the others are
    // sorted among themselves and merged in.
    struct Placed {
        int id;
        std::size_t input;
    };
    const auto before = [this](const Placed& a, const Placed& b) {
        if (drawsBefore(a.id, b.id))
            return true;
        if (drawsBefore(b.id, a.id))
            return false;
        return a.input < b.input;
    };
    const auto stays = [this](int id) { return m_entries[id].renderable && m_entries[id].inView; };
    if (m_replaced.size() < m_entries.size())
        m_replaced.resize(m_entries.size(), 0);
    std::vector<Placed> placed;
    std::vector<Placed> kept;
    kept.reserve(m_drawOrder.size());
    std::size_t input = 0;
    for (auto it = entering.rbegin(); it != entering.rend(); ++it, ++input) {
        if (stays(*it))
            placed.push_back({ *it, input });
    }
    for (int id : m_drawOrder) {
        if (stays(id))
            (m_replaced[std::size_t(id)] ? placed : kept).push_back({ id, input });
        ++input;
    }
    std::sort(placed.begin(), placed.end(), before);
    // Placed anew, they take new depth steps; the kept ones keep theirs, in their order still.
    if (m_depthLabel.size() < m_entries.size())
        m_depthLabel.resize(m_entries.size(), -1);
    for (const Placed& p : placed)
        m_depthLabel[std::size_t(p.id)] = -1;
    m_drawOrder.clear();
    m_drawOrder.reserve(placed.size() + kept.size());
    std::size_t p = 0;
    for (const Placed& k : kept) {
        while (p < placed.size() && before(placed[p], k))
            m_drawOrder.push_back(placed[p++].id);
        m_drawOrder.push_back(k.id);
    }
    for (; p < placed.size(); ++p)
        m_drawOrder.push_back(placed[p].id);
}

void View::labelDepths()
{
    if (m_labelledAt == m_changes)
        return;
    m_labelledAt = m_changes;
    if (m_depthLabel.size() < m_entries.size())
        m_depthLabel.resize(m_entries.size(), -1);
    const std::size_t n = m_drawOrder.size();
    const auto steps = static_cast<long long>(kMaxDepthPlaces);
    if (n > kMaxDepthPlaces)
        return; // drawn as painters do
    std::vector<long long> label(n);
    for (std::size_t i = 0; i < n; ++i)
        label[i] = m_depthLabel[std::size_t(m_drawOrder[i])];
    std::size_t i = 0;
    while (i < n) {
        if (label[i] >= 0) {
            ++i;
            continue;
        }
        // The quads [lo, hi) between two that keep their steps, below and above, or the ends.
        std::size_t lo = i;
        std::size_t hi = i;
        while (hi < n && label[hi] < 0)
            ++hi;
        const auto below = [&] { return lo > 0 ? label[lo - 1] : -1; };
        const auto above = [&] { return hi < n ? label[hi] : steps; };
        // Where they do not fit, the neighbourhood widens both ways until it is half empty, so the
        // next quads to come there find steps free.
        if (above() - below() - 1 < static_cast<long long>(hi - lo)) {
            std::size_t grow = hi - lo;
            while ((lo > 0 || hi < n) && above() - below() - 1 < 2 * static_cast<long long>(hi - lo)) {
                lo = lo > grow ? lo - grow : 0;
                hi = std::min(n, hi + grow);
                while (hi < n && label[hi] < 0)
                    ++hi;
                grow *= 2;
            }
        }
        const long long a = below();
        const long long span = above() - a;
        const long long count = static_cast<long long>(hi - lo);
        for (std::size_t k = lo; k < hi; ++k)
            label[k] = a + static_cast<long long>(k - lo + 1) * span / (count + 1);
        i = hi;
    }
    for (std::size_t k = 0; k < n; ++k)
        m_depthLabel[std::size_t(m_drawOrder[k])] = int(label[k]);
}

void View::setUpFrame(bool depthIsZ)
{
    m_needsDraw = false;
    const float w = m_viewport.w;
    const float h = m_viewport.h;
    m_gl.viewport(GLint(m_viewport.x), GLint(m_viewport.y), GLsizei(w), GLsizei(h));
    m_gl.matrixMode(GL_PROJECTION);
    m_gl.loadIdentity();
    // Top is -h/2, so y grows downwards as the projected screen positions do. Skipping hidden
    // pixels, a vertex's z is its depth (near 0, far -1 maps z to z).
    if (depthIsZ)
        m_gl.orthof(-w / 2, w / 2, h / 2, -h / 2, 0, -1);
    else
        m_gl.orthof(-w / 2, w / 2, h / 2, -h / 2, -1000, 1000);
    m_gl.matrixMode(GL_MODELVIEW);
    m_gl.loadIdentity();
    if (m_shift.x != 0 || m_shift.y != 0)
        m_gl.translatef(m_shift.x, m_shift.y, 0);
}

void View::draw()
{
    const bool skipHidden = m_skipHidden && !m_drawEachByItself && m_drawOrder.size() <= kMaxDepthPlaces;
    setUpFrame(skipHidden);
    m_lastOpaqueMiddles = 0;
    m_lastRedrawnPixels = std::size_t(m_viewport.w) * std::size_t(m_viewport.h);
    if (m_drawEachByItself)
        drawEachByItself();
    else
        drawBatched(skipHidden);
    pictureDrawn();
}

void View::drawEachByItself()
{
    m_gl.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    m_gl.bufferData(
        GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vector4)), m_vertices.data(), GL_DYNAMIC_DRAW);
    m_gl.vertexPointer(2, GL_FLOAT, sizeof(Vector4), nullptr);
    m_gl.bindBuffer(GL_ARRAY_BUFFER, m_texcoordBuffer);
    m_gl.bufferData(
        GL_ARRAY_BUFFER, GLsizeiptr(m_texcoords.size() * sizeof(Vector2)), m_texcoords.data(), GL_DYNAMIC_DRAW);
    m_gl.texCoordPointer(2, GL_FLOAT, 0, nullptr);
    m_uploadedVertices = m_vertexCapacity = m_vertices.size();
    m_uploadedTexcoords = m_texcoordCapacity = m_texcoords.size();
    m_dirtyVertexSlots.clear();
    m_dirtyTexcoordSlots.clear();

    m_lastDrawCalls = m_drawOrder.size();
    int boundPage = 0;
    for (int id : m_drawOrder) {
        const Entry& entry = m_entries[id];
        const int page = entry.vertexSlot / kPageVertices;
        if (page != boundPage) {
            pointAtPage(page, false);
            boundPage = page;
        }
        const std::size_t first = std::size_t(page) * kPageVertices;
        entry.renderable->draw(
            m_gl, m_vertices.data() + first, m_texcoords.data() + first, entry.vertexSlot - int(first));
    }
}

void View::pointAtPage(int page, bool depthPlaced)
{
    const std::size_t first = std::size_t(page) * kPageVertices;
    if (depthPlaced) {
        m_gl.bindBuffer(GL_ARRAY_BUFFER, m_depthVertexBuffer);
        m_gl.vertexPointer(
            3, GL_FLOAT, sizeof(DepthVertex), reinterpret_cast<const void*>(first * sizeof(DepthVertex)));
    } else {
        m_gl.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        m_gl.vertexPointer(2, GL_FLOAT, sizeof(Vector4), reinterpret_cast<const void*>(first * sizeof(Vector4)));
    }
    m_gl.bindBuffer(GL_ARRAY_BUFFER, m_texcoordBuffer);
    m_gl.texCoordPointer(2, GL_FLOAT, 0, reinterpret_cast<const void*>(first * sizeof(Vector2)));
}

void View::uploadArray(GLuint buffer, const void* data, std::size_t elementSize, std::size_t count,
    std::size_t& uploadedCount, std::size_t& capacity, std::vector<int>& dirtySlots)
{
    m_gl.bindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (count > capacity) {
        // With room to grow: a garden gaining a building then sends its slot, not the whole array.
        capacity = (count + count / 2 + kSlotVertices - 1) / kSlotVertices * kSlotVertices;
        m_gl.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity * elementSize), nullptr, GL_DYNAMIC_DRAW);
        uploadedCount = 0;
    }
    uploadedCount = std::min(uploadedCount, count);
    // The slots the buffer holds go up where they changed; those beyond go up whole, once.
    std::vector<std::pair<int, int>> ranges; // first element, end
    if (!dirtySlots.empty()) {
        std::sort(dirtySlots.begin(), dirtySlots.end());
        dirtySlots.erase(std::unique(dirtySlots.begin(), dirtySlots.end()), dirtySlots.end());
        // Neighbouring slots go up together.
        for (int slot : dirtySlots) {
            if (std::size_t(slot) >= uploadedCount)
                break;
            if (!ranges.empty() && ranges.back().second == slot)
                ranges.back().second = slot + kSlotVertices;
            else
                ranges.push_back({ slot, slot + kSlotVertices });
        }
        if (ranges.size() > kMaxUploadRanges) {
            // Joined across the narrowest gaps: quads coming in at a screen's edge lie in slots
            // scattered over the array, and the array between them is not sent.
            std::vector<int> gaps;
            gaps.reserve(ranges.size() - 1);
            for (std::size_t r = 1; r < ranges.size(); ++r)
                gaps.push_back(ranges[r].first - ranges[r - 1].second);
            std::vector<int> sorted = gaps;
            const std::size_t joins = ranges.size() - kMaxUploadRanges;
            std::nth_element(sorted.begin(), sorted.begin() + long(joins - 1), sorted.end());
            const int widest = sorted[joins - 1];
            std::size_t joinsAtWidest = std::size_t(std::count(sorted.begin(), sorted.begin() + long(joins), widest));
            std::vector<std::pair<int, int>> joined { ranges.front() };
            for (std::size_t r = 1; r < ranges.size(); ++r) {
                const int gap = gaps[r - 1];
                if (gap < widest || (gap == widest && joinsAtWidest > 0)) {
                    if (gap == widest)
                        --joinsAtWidest;
                    joined.back().second = ranges[r].second;
                } else {
                    joined.push_back(ranges[r]);
                }
            }
            ranges.swap(joined);
        }
    }
    if (uploadedCount < count) {
        if (!ranges.empty() && std::size_t(ranges.back().second) == uploadedCount)
            ranges.back().second = int(count);
        else
            ranges.push_back({ int(uploadedCount), int(count) });
        uploadedCount = count;
    }
    for (const auto& [first, end] : ranges) {
        const std::size_t offset = std::size_t(first) * elementSize;
        m_gl.bufferSubData(
            GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(std::size_t(end - first) * elementSize), bytes + offset);
    }
    dirtySlots.clear();
}

void View::uploadIndices()
{
    m_gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_elementBuffer);
    if (m_indices.size() > m_indexCapacity) {
        m_gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_indices.size() * sizeof(std::uint16_t)), m_indices.data(),
            GL_DYNAMIC_DRAW);
        m_indexCapacity = m_indices.size();
    } else {
        // Only the indices that differ from what the buffer holds: the draw order of a still
        // garden, or of one moved building, changes in few places or none.
        const auto [first, end] = differingRange(m_indices, m_uploadedIndices);
        if (end > first)
            m_gl.bufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(first * sizeof(std::uint16_t)),
                GLsizeiptr((end - first) * sizeof(std::uint16_t)), m_indices.data() + first);
    }
    m_uploadedIndices.swap(m_indices);
}

bool View::builtNow(std::uint64_t builtAt) const
{
    // A renderable changed since the update (one that set a new texture while projected) changes
    // what a draw builds, as the next update will see.
    return builtAt == m_changes && Renderable::changedList().empty();
}

void View::placeAtDepth()
{
    if (!m_depthVertexBuffer)
        m_gl.genBuffers(1, &m_depthVertexBuffer);
    if (builtNow(m_depthPlacedAt) && m_depthVertices.size() == m_vertices.size()
        && m_uploadedDepthVertices == m_depthVertices.size()) {
        m_gl.bindBuffer(GL_ARRAY_BUFFER, m_depthVertexBuffer);
        return;
    }
    m_depthPlacedAt = m_changes;
    labelDepths();
    if (m_depthVertices.size() != m_vertices.size())
        m_depthVertices.resize(m_vertices.size());
    for (const int id : m_drawOrder) {
        const int slot = m_entries[id].vertexSlot;
        const float z = quadDepth(std::size_t(m_depthLabel[std::size_t(id)]));
        bool changed = false;
        for (int i = 0; i < kSlotVertices; ++i) {
            const Vector4& v = m_vertices[std::size_t(slot + i)];
            const DepthVertex placed { v.x, v.y, z };
            if (!(m_depthVertices[std::size_t(slot + i)] == placed)) {
                m_depthVertices[std::size_t(slot + i)] = placed;
                changed = true;
            }
        }
        if (changed)
            m_dirtyDepthSlots.push_back(slot);
    }
    uploadArray(m_depthVertexBuffer, m_depthVertices.data(), sizeof(DepthVertex), m_depthVertices.size(),
        m_uploadedDepthVertices, m_depthCapacity, m_dirtyDepthSlots);
}

void View::writeOpaqueMiddles()
{
    // The middle of a quad: the texels of its texture's opaque core less one at each side, where
    // linear filtering reads only opaque texels, placed on the quad as its texture coordinates
    // place them. Only an untinted-alpha quad is opaque there. The buffers hold the last ones
    // while nothing they are built from changed.
    if (!m_middleBuffer) {
        m_gl.genBuffers(1, &m_middleBuffer);
        m_gl.genBuffers(1, &m_middleElementBuffer);
    }
    if (builtNow(m_middlesBuiltAt) && m_coresSeen == m_gl.opaqueCoreChanges()) {
        m_lastOpaqueMiddles = m_middleCount;
        if (m_middleCount == 0)
            return;
        m_gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_middleElementBuffer);
        drawOpaqueMiddles();
        return;
    }
    m_middlesBuiltAt = m_changes;
    m_coresSeen = m_gl.opaqueCoreChanges();
    labelDepths();
    if (m_middles.size() < m_vertices.size())
        m_middles.resize(m_vertices.size());
    // Each page's middles, nearest first.
    std::vector<std::vector<std::uint16_t>> pages((m_vertices.size() + kPageVertices - 1) / kPageVertices);
    std::size_t count = 0;
    for (std::size_t place = m_drawOrder.size(); place-- > 0;) {
        const int id = m_drawOrder[place];
        const Entry& entry = m_entries[id];
        QuadDrawState state;
        if (entry.renderable->drawKind(state) != Renderable::DrawKind::Quad || state.color[3] != 1.0f)
            continue;
        const Gl::OpaqueCore* core = m_gl.opaqueCore(state.texture);
        if (!core || core->x1 - core->x0 < 3 || core->y1 - core->y0 < 3)
            continue;
        const Vector4* v = m_vertices.data() + entry.vertexSlot;
        const Vector2* t = m_texcoords.data() + entry.texcoordSlot;
        const float du = t[1].x - t[0].x;
        const float dv = t[2].y - t[0].y;
        if (du == 0 || dv == 0)
            continue;
        const auto along = [](float at, float from, float span) { return std::clamp((at - from) / span, 0.0f, 1.0f); };
        const float fx0 = along(float(core->x0 + 1) / float(core->textureWidth), t[0].x, du);
        const float fx1 = along(float(core->x1 - 1) / float(core->textureWidth), t[0].x, du);
        const float fy0 = along(float(core->y0 + 1) / float(core->textureHeight), t[0].y, dv);
        const float fy1 = along(float(core->y1 - 1) / float(core->textureHeight), t[0].y, dv);
        const float left = v[0].x + std::min(fx0, fx1) * (v[1].x - v[0].x);
        const float right = v[0].x + std::max(fx0, fx1) * (v[1].x - v[0].x);
        const float top = v[0].y + std::min(fy0, fy1) * (v[2].y - v[0].y);
        const float bottom = v[0].y + std::max(fy0, fy1) * (v[2].y - v[0].y);
        if (right - left < 1 || bottom - top < 1 || (right - left) * (bottom - top) < m_smallestMiddle)
            continue;
        const float z = middleDepth(std::size_t(m_depthLabel[std::size_t(id)]));
        const std::array<DepthVertex, kSlotVertices> middle { DepthVertex { left, top, z },
            DepthVertex { right, top, z }, DepthVertex { left, bottom, z }, DepthVertex { right, bottom, z } };
        DepthVertex* at = m_middles.data() + entry.vertexSlot;
        if (!std::equal(middle.begin(), middle.end(), at)) {
            std::copy(middle.begin(), middle.end(), at);
            m_dirtyMiddleSlots.push_back(entry.vertexSlot);
        }
        const int page = entry.vertexSlot / kPageVertices;
        const auto a = std::uint16_t(entry.vertexSlot - page * kPageVertices);
        pages[std::size_t(page)].insert(pages[std::size_t(page)].end(),
            { a, std::uint16_t(a + 1), std::uint16_t(a + 2), std::uint16_t(a + 1), std::uint16_t(a + 2),
                std::uint16_t(a + 3) });
        ++count;
    }
    m_lastOpaqueMiddles = count;
    m_middleCount = count;
    if (count == 0)
        return;

    uploadArray(m_middleBuffer, m_middles.data(), sizeof(DepthVertex), m_middles.size(), m_uploadedMiddles,
        m_middleCapacity, m_dirtyMiddleSlots);
    m_middleIndices.clear();
    m_middleRuns.clear();
    for (std::size_t page = 0; page < pages.size(); ++page) {
        if (pages[page].empty())
            continue;
        m_middleRuns.push_back({ int(page), m_middleIndices.size(), pages[page].size() });
        m_middleIndices.insert(m_middleIndices.end(), pages[page].begin(), pages[page].end());
    }
    // The list of middles changes where a quad came, went or moved in the order.
    m_gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_middleElementBuffer);
    if (m_middleIndices.size() > m_middleIndexCapacity) {
        m_middleIndexCapacity = m_middleIndices.size() + m_middleIndices.size() / 2;
        m_gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_middleIndexCapacity * sizeof(std::uint16_t)), nullptr,
            GL_DYNAMIC_DRAW);
        m_uploadedMiddleIndices.clear();
    }
    if (const auto [first, end] = differingRange(m_middleIndices, m_uploadedMiddleIndices); end > first)
        m_gl.bufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(first * sizeof(std::uint16_t)),
            GLsizeiptr((end - first) * sizeof(std::uint16_t)), m_middleIndices.data() + first);
    m_uploadedMiddleIndices.swap(m_middleIndices);
    drawOpaqueMiddles();
}

void View::drawOpaqueMiddles()
{
    // Depth only: no colour, no texture, nearest first so that most of the farther ones fail early.
    m_gl.colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    m_gl.disable(GL_TEXTURE_2D);
    m_gl.disable(GL_BLEND);
    m_gl.disableClientState(GL_TEXTURE_COORD_ARRAY);
    m_gl.depthMask(GL_TRUE);
    m_gl.bindBuffer(GL_ARRAY_BUFFER, m_middleBuffer);
    for (const MiddleRun& run : m_middleRuns) {
        m_gl.vertexPointer(3, GL_FLOAT, sizeof(DepthVertex),
            reinterpret_cast<const void*>(std::size_t(run.page) * kPageVertices * sizeof(DepthVertex)));
        m_gl.drawElements(GL_TRIANGLES, GLsizei(run.indexCount), GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(run.firstIndex * sizeof(std::uint16_t)));
    }
    m_gl.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_gl.enable(GL_TEXTURE_2D);
    m_gl.enable(GL_BLEND);
    m_gl.enableClientState(GL_TEXTURE_COORD_ARRAY);
}

void View::placeStrips()
{
    if (builtNow(m_placesBuiltAt) && m_places.size() == m_drawOrder.size())
        return;
    m_placesBuiltAt = m_changes;
    m_places.resize(m_drawOrder.size());
    for (std::size_t place = 0; place < m_drawOrder.size(); ++place) {
        const Entry& entry = m_entries[m_drawOrder[place]];
        Place& at = m_places[place];
        at.state = {};
        at.kind = entry.renderable->drawKind(at.state);
        const Vector4* v = m_vertices.data() + entry.vertexSlot;
        const auto [left, right] = std::minmax({ v[0].x, v[1].x, v[2].x, v[3].x });
        const auto [top, bottom] = std::minmax({ v[0].y, v[1].y, v[2].y, v[3].y });
        at.left = left;
        at.right = right;
        at.top = top;
        at.bottom = bottom;
    }
}

void View::drawBatched(bool skipHidden, const Area* strip)
{
    // A strip is drawn as painters do, from whichever vertex buffer holds the vertices now: it is
    // too small for the opaque middles to pay.
    const bool depthPlaced = strip ? m_uploadedVertices == 0 && m_uploadedDepthVertices > 0 : skipHidden;
    if (skipHidden && !strip) {
        m_gl.enable(GL_DEPTH_TEST);
        m_gl.depthFunc(GL_LESS);
        writeOpaqueMiddles();
        m_gl.depthMask(GL_FALSE);
    }
    if (depthPlaced) {
        placeAtDepth();
        m_gl.vertexPointer(3, GL_FLOAT, sizeof(DepthVertex), nullptr);
        // The painter's buffer is filled whole when painting again.
        m_uploadedVertices = 0;
        m_dirtyVertexSlots.clear();
    } else {
        uploadArray(m_vertexBuffer, m_vertices.data(), sizeof(Vector4), m_vertices.size(), m_uploadedVertices,
            m_vertexCapacity, m_dirtyVertexSlots);
        m_gl.vertexPointer(2, GL_FLOAT, sizeof(Vector4), nullptr);
        m_uploadedDepthVertices = 0;
        m_dirtyDepthSlots.clear();
    }
    uploadArray(m_texcoordBuffer, m_texcoords.data(), sizeof(Vector2), m_texcoords.size(), m_uploadedTexcoords,
        m_texcoordCapacity, m_dirtyTexcoordSlots);
    m_gl.texCoordPointer(2, GL_FLOAT, 0, nullptr);

    // Runs in painter's order: a quad joins the run before it only when that run is of quads in
    // the same state, so every pixel is blended in the same order as quad by quad. A renderable
    // that draws nothing this frame splits no run. A strip takes only the quads that reach into
    // it, their few indices from client memory.
    std::vector<std::uint16_t>& indices = strip ? m_stripIndices : m_indices;
    // A whole frame over what the last one built draws the same runs from the same indices.
    const bool kept = !strip && builtNow(m_runsBuiltAt);
    m_runsBuiltAt = strip ? 0 : m_changes;
    indices.clear();
    if (!kept)
        m_runs.clear();
    if (strip)
        placeStrips();
    for (std::size_t place = 0; !kept && place < m_drawOrder.size(); ++place) {
        const Entry& entry = m_entries[m_drawOrder[place]];
        QuadDrawState state;
        Renderable::DrawKind kind;
        if (strip) {
            const Place& at = m_places[place];
            if (at.kind == Renderable::DrawKind::Quad
                && (at.right < strip->left || at.left > strip->right || at.bottom < strip->top
                    || at.top > strip->bottom))
                continue;
            kind = at.kind;
            state = at.state;
        } else {
            kind = entry.renderable->drawKind(state);
        }
        switch (kind) {
        case Renderable::DrawKind::Nothing: break;
        case Renderable::DrawKind::Own:
            m_runs.push_back(
                Run { {}, 0, 0, entry.renderable, entry.vertexSlot, place, entry.vertexSlot / kPageVertices });
            break;
        case Renderable::DrawKind::Quad: {
            const int page = entry.vertexSlot / kPageVertices;
            if (m_runs.empty() || m_runs.back().own || !(m_runs.back().state == state) || m_runs.back().page != page)
                m_runs.push_back(Run { state, int(indices.size()), 0, nullptr, 0, place, page });
            const auto a = static_cast<std::uint16_t>(entry.vertexSlot - page * kPageVertices);
            indices.insert(indices.end(),
                { a, std::uint16_t(a + 1), std::uint16_t(a + 2), std::uint16_t(a + 1), std::uint16_t(a + 2),
                    std::uint16_t(a + 3) });
            m_runs.back().indexCount += 6;
            break;
        }
        }
    }
    const GLuint elementBuffer = strip ? 0 : m_elementBuffer;
    if (strip)
        m_gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    else if (kept)
        m_gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_elementBuffer);
    else
        uploadIndices();
    const std::uintptr_t indexBase = strip ? reinterpret_cast<std::uintptr_t>(m_stripIndices.data()) : 0;
    const bool depthTested = skipHidden && !strip;

    // Only what differs from the run before is set: a state change costs the driver more than
    // the draw.
    GLuint boundTexture = BillboardRenderable::kNoTexture;
    std::optional<std::array<float, 4>> setColor;
    m_lastDrawCalls = m_runs.size();
    // The arrays point at the first page (above).
    int boundPage = 0;
    for (const Run& run : m_runs) {
        if (run.page != boundPage) {
            pointAtPage(run.page, depthPlaced);
            boundPage = run.page;
        }
        if (run.own) {
            // At its place's depth, whatever z its own vertices have.
            if (depthTested) {
                const float z = quadDepth(std::size_t(m_depthLabel[std::size_t(m_drawOrder[run.place])]));
                m_gl.depthRangef(z, z);
            }
            const int first = run.page * kPageVertices;
            run.own->draw(m_gl, m_vertices.data() + first, m_texcoords.data() + first, run.vertexSlot - first);
            if (depthTested)
                m_gl.depthRangef(0, 1);
            // Its own drawing may have bound other buffers and textures and set the colour.
            m_gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);
            boundTexture = BillboardRenderable::kNoTexture;
            setColor.reset();
            continue;
        }
        if (run.state.texture != boundTexture) {
            m_gl.bindTexture(GL_TEXTURE_2D, run.state.texture);
            boundTexture = run.state.texture;
        }
        if (setColor != run.state.color) {
            m_gl.color4f(run.state.color[0], run.state.color[1], run.state.color[2], run.state.color[3]);
            setColor = run.state.color;
        }
        m_gl.drawElements(GL_TRIANGLES, run.indexCount, GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(indexBase + std::uintptr_t(run.firstIndex) * sizeof(std::uint16_t)));
    }
    if (depthTested) {
        m_gl.depthMask(GL_TRUE);
        m_gl.disable(GL_DEPTH_TEST);
    }
}

void View::pick(float x, float y, std::vector<Renderable*>& out) const
{
    const float cx = x - m_viewport.w / 2 - m_shift.x;
    const float cy = y - m_viewport.h / 2 - m_shift.y;
    std::vector<int> hits;
    for (int id : m_drawOrder) {
        const Entry& entry = m_entries[id];
        float u = 0;
        float v = 0;
        if (entry.renderable->hitTest(*this, cx, cy, entry.vertexSlot, u, v))
            hits.push_back(id);
    }
    // The nearest first: a higher layer before a lower one, then by depth.
    std::stable_sort(hits.begin(), hits.end(), [this](int a, int b) {
        const int la = m_entries[a].renderable->drawLayer();
        const int lb = m_entries[b].renderable->drawLayer();
        if (la != lb)
            return la > lb;
        return m_vertices[m_entries[a].vertexSlot].z > m_vertices[m_entries[b].vertexSlot].z;
    });
    for (int id : hits)
        out.push_back(m_entries[id].renderable);
}

Vector4 View::projectPoint(const Matrix44& modelView, const Matrix44& projection, const Rectangle& viewport,
    float zNear, float zFar, const Vector4& point)
{
    const Vector4 eye = modelView * point;
    const Vector4 clip = projection * eye;
    const float s = 1 / clip.w;
    return { viewport.x + (clip.x * s * 0.5f + 0.5f) * viewport.w, viewport.y + (clip.y * s * 0.5f + 0.5f) * viewport.h,
        zNear + (clip.z * s * 0.5f + 0.5f) * (zFar - zNear), 1 };
}

Vector4 View::project(const Vector4& point) const
{
    return projectPoint(m_modelView, m_projection, m_viewport, m_near, m_far, point);
}

void View::setModelMatrix(const Matrix44& matrix)
{
    m_model = matrix;
    m_modelView = Matrix44::multiply(m_model, m_camera);
    m_matricesChanged = true;
    m_needsDraw = true;
}

void View::setViewMatrix(const Matrix44& matrix)
{
    m_camera = matrix;
    m_modelView = Matrix44::multiply(m_model, m_camera);
    m_matricesChanged = true;
    m_needsDraw = true;
}

void View::setProjectionMatrix(const Matrix44& matrix)
{
    m_projection = matrix;
    m_matricesChanged = true;
    m_needsDraw = true;
}

const View::Entry* View::entryFor(const Renderable* renderable) const
{
    auto it = m_renderableToId.find(const_cast<Renderable*>(renderable));
    return it == m_renderableToId.end() ? nullptr : &m_entries[it->second];
}

float View::getScreenX(const BillboardRenderable& renderable) const
{
    const Entry* e = entryFor(&renderable);
    if (!e)
        return 0;
    const Vector4* q = m_vertices.data() + e->vertexSlot;
    return (renderable.isFlipped() ? q[1].x : q[0].x) + m_viewport.w / 2 + m_shift.x;
}

float View::getScreenY(const BillboardRenderable& renderable) const
{
    const Entry* e = entryFor(&renderable);
    if (!e)
        return 0;
    const Vector4* q = m_vertices.data() + e->vertexSlot;
    return (renderable.isFlipped() ? q[1].y : q[0].y) + m_viewport.h / 2 + m_shift.y;
}

float View::getScreenWidth(const BillboardRenderable& renderable) const
{
    const Entry* e = entryFor(&renderable);
    if (!e)
        return 0;
    const Vector4* q = m_vertices.data() + e->vertexSlot;
    return renderable.isFlipped() ? q[0].x - q[1].x : q[1].x - q[0].x;
}

int View::idOf(const Renderable* renderable) const
{
    auto it = m_renderableToId.find(const_cast<Renderable*>(renderable));
    return it == m_renderableToId.end() ? -1 : it->second;
}

int View::vertexSlotOf(const Renderable* renderable) const
{
    const Entry* e = entryFor(renderable);
    return e ? e->vertexSlot : -1;
}

int View::texcoordSlotOf(const Renderable* renderable) const
{
    const Entry* e = entryFor(renderable);
    return e ? e->texcoordSlot : -1;
}

bool View::isInViewBit(const Renderable* renderable) const
{
    const Entry* e = entryFor(renderable);
    return e && e->inView;
}

Renderable* View::renderableForId(int id) const
{
    if (id < 0 || std::size_t(id) >= m_entries.size())
        return nullptr;
    return m_entries[id].renderable;
}

} // namespace tessaly::iso
