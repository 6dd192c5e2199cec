#pragma once

#include "isoEngine/isoRenderer/Matrix44.h"
#include "isoEngine/isoRenderer/Rectangle.h"
#include "isoEngine/isoRenderer/Renderable.h"
#include "isoEngine/isoRenderer/Vector2.h"
#include "isoEngine/isoRenderer/Vector4.h"

#include <GLES/gl.h>

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace tessaly {

class Gl;
class BillboardRenderable;

// Keeps the drawable objects of one viewport: projects them on the CPU, culls them, sorts them by
// depth and draws them from one vertex and one texcoord buffer object, into which a frame uploads
// only the slots that changed. Quads that follow each other in the draw order with the same texture
// and colour are drawn by one call, through an element buffer holding the draw order's indices.
//
// With a depth buffer under it, a view first writes the depth of every quad's opaque middle (the
// texels its texture's uploader found fully opaque, less a texel of margin for filtering), nearest
// first and nothing else; then it draws the quads in painter's order as before, each at its own
// depth with the depth test on, so that a pixel hidden behind the opaque middle of a nearer quad is
// neither shaded nor blended. A quad's own middle is drawn again over its depth, so every pixel
// comes from the same blend as in painter's order: the picture is the same, with fewer pixels
// shaded where buildings stand in front of each other and of the ground.
//
// A camera move that only slides the picture across the screen (the same zoom and projection, the
// eye moved) projects nothing again: the vertices stay where they were projected and the view draws
// them under a translation of the screen, so a pan uploads nothing and moves no vertex on the CPU.
// Renderables that change meanwhile are projected as the kept vertices were. Only quads within the
// cull margin of the screen are in the draw order: a pan further than that margin since the last
// cull tests every quad against the screen again (projecting none) and merges those that came into
// the kept order.
//
// Work follows what changed: the draw order is kept between frames, and only the renderables
// projected again and those entering the screen are placed into it anew (the result is that of
// sorting everything, ties kept in the same order); what a whole frame builds from the order (its
// runs and indices, the opaque middles, the vertices at their depths) is kept until the order, a
// vertex or a draw state changes, so a frame of a still or panned garden walks no renderable.
//
// When nothing but such a pan by whole pixels happened since the last picture and that picture is
// still in the framebuffer, the view moves it instead: it copies the picture into a texture of its
// own, draws it back moved and draws into the strips the move uncovered only the quads that reach
// into them (the renderer asks canMoveLastPicture() and calls drawMovingLastPicture()). A pan
// projected again (the pan by translation off) keeps the picture too when every quad lands where
// the moved picture shows it. The copy costs a texture of the viewport's size, four bytes a pixel.
//
// Every renderable gets a slot of four vertices whatever its own count (at most four), so a slot
// freed by one renderable always fits the next; ids and slots are reused first in, first out.
//
// Indices are 16-bit (all that OpenGL ES 1.1 promises), so the vertex array is drawn in pages of
// 65,536 vertices: a run of quads lies within one page and is drawn with the array pointers moved
// to that page's first vertex. A garden of any size is drawn whole; the slots stop only at a limit
// of memory, said once.
namespace iso {

// In its own namespace: the view toolkit of the user interface has a View of its own.
class View {
public:
    static constexpr int kSlotVertices = 4;
    // The vertices a 16-bit index reaches: one page of the vertex array.
    static constexpr int kPageVertices = 65536;
    // 524,288 vertices (some 30 MiB of arrays and buffers): far beyond any garden, a guard against
    // a runaway rather than a limit of the drawing.
    static constexpr int kMaxSlots = 8 * kPageVertices / kSlotVertices;

    View(Gl& gl, float x, float y, float w, float h, float zNear, float zFar);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Answers whether the renderable is registered afterwards (a second add changes nothing).
    bool addRenderable(Renderable* renderable);
    void removeRenderable(Renderable* renderable);
    void update();
    void draw();
    // Draws every renderable by its own draw() and uploads both arrays whole on every frame, as a
    // check of the batched drawing, which must show the same pixels.
    void setDrawEachByItself(bool each);
    // The draws of the last draw(): its runs of quads and the renderables that drew themselves
    // (every renderable in the draw order when drawn each by itself).
    std::size_t lastDrawCalls() const { return m_lastDrawCalls; }
    // Whether the view skips hidden pixels through the depth buffer (the renderer says so when its
    // framebuffer has one), and the opaque middles the last draw() wrote to it.
    void setHiddenPixelsSkipped(bool skipped);
    bool hiddenPixelsSkipped() const { return m_skipHidden; }
    std::size_t lastOpaqueMiddles() const { return m_lastOpaqueMiddles; }
    // A middle of fewer pixels hides too little to pay for its triangles: the driver keeps every
    // triangle of a frame until the frame is drawn, so a zoomed-out garden of thousands of small
    // buildings would hold twice the triangles for next to no pixels saved.
    static constexpr float kSmallestOpaqueMiddle = 32 * 32;
    void setSmallestOpaqueMiddle(float pixels)
    {
        m_smallestMiddle = pixels;
        noteChange();
    }
    // Whether what draw() would show differs from the last draw: a matrix changed, a renderable
    // came, left or was projected again since. draw() clears it.
    bool needsDraw() const { return m_needsDraw; }
    // A matrix set since the last update().
    bool matricesChanged() const { return m_matricesChanged; }
    // Whether a pan draws the kept vertices translated (on by default) or projects them again.
    void setPanByTranslation(bool on) { m_panByTranslation = on; }
    // The translation, in viewport pixels, from where the kept vertices lie to where they are
    // drawn: (0, 0) after a projection of everything.
    Vector2 screenShift() const { return m_shift; }
    // Whether a frame that only moved by whole pixels since the last one moves the last picture (on
    // by default); whether it can now, the framebuffer holding the last picture this view drew and
    // the camera moved; and that frame.
    void setLastPictureMoved(bool on);
    bool canMoveLastPicture() const;
    void drawMovingLastPicture();
    // What only a drawing frame needs goes back while the view stands still: the copy of the
    // picture a move draws from, the copies of what went to the buffer objects (the next frame
    // sends them whole) and the spare room of the projected arrays.
    void releaseScratch();
    bool hasPictureCopy() const { return m_pictureTexture != 0; }
    // Pixels the last draw filled with quads: the whole viewport, or the uncovered strips.
    std::size_t lastRedrawnPixels() const { return m_lastRedrawnPixels; }
    // Bytes of the texture the last picture is copied into (0 until a picture was moved).
    std::size_t movedPictureBytes() const { return std::size_t(m_pictureWidth) * std::size_t(m_pictureHeight) * 4; }
    // Renderables under (x, y) in viewport pixels, front first.
    void pick(float x, float y, std::vector<Renderable*>& out) const;
    // (screen x, screen y, depth) of a world point, w = 1.
    Vector4 project(const Vector4& point) const;

    void setModelMatrix(const Matrix44& matrix);
    void setViewMatrix(const Matrix44& matrix);
    void setProjectionMatrix(const Matrix44& matrix);
    float getNear() const { return m_near; }
    float getFar() const { return m_far; }

    // For a registered billboard: its top-left (top-right when flipped) corner in viewport
    // coordinates, and its width (negative when flipped).
    float getScreenX(const BillboardRenderable& renderable) const;
    float getScreenY(const BillboardRenderable& renderable) const;
    float getScreenWidth(const BillboardRenderable& renderable) const;

    // The projection shared by renderables and project(): world point to viewport pixels and depth.
    static Vector4 projectPoint(const Matrix44& modelView, const Matrix44& projection, const Rectangle& viewport,
        float zNear, float zFar, const Vector4& point);

    const Rectangle& viewport() const { return m_viewport; }
    Vector4* vertices() { return m_vertices.data(); }
    const Vector4* vertices() const { return m_vertices.data(); }
    Vector2* texcoords() { return m_texcoords.data(); }
    const Vector2* texcoords() const { return m_texcoords.data(); }
    std::size_t vertexArraySize() const { return m_vertices.size(); }
    const Matrix44& modelView() const { return m_modelView; }
    const Matrix44& projection() const { return m_projection; }

    // -1 for a renderable that is not registered.
    int idOf(const Renderable* renderable) const;
    int vertexSlotOf(const Renderable* renderable) const;
    int texcoordSlotOf(const Renderable* renderable) const;
    bool isInViewBit(const Renderable* renderable) const;
    std::size_t renderableCount() const { return m_renderableToId.size(); }
    // Ids in drawing order (front of the list drawn first).
    const std::vector<int>& drawOrder() const { return m_drawOrder; }
    Renderable* renderableForId(int id) const;

private:
    struct Entry {
        Renderable* renderable = nullptr;
        bool inView = false;
        bool wasInView = false;
        int vertexSlot = 0;
        int texcoordSlot = 0;
    };

    // Consecutive quads of one state in the draw order (own == nullptr), or one renderable that
    // draws itself.
    struct Run {
        QuadDrawState state;
        int firstIndex = 0;
        int indexCount = 0;
        Renderable* own = nullptr;
        int vertexSlot = 0;
        std::size_t place = 0; // of its first renderable in the draw order
        int page = 0; // of the vertex array, that its indices count from
    };

    // The screen translation from the matrices the vertices were projected with to the current
    // ones, when that is all that changed.
    bool translationSince(const Matrix44& modelView, const Matrix44& projection, Vector2& shift) const;
    // The pan in whole viewport pixels since the last picture was drawn, when that is all that
    // changed and it leaves part of the picture on the screen.
    bool wholePixelMoveSinceDrawn(int& dx, int& dy) const;
    void drawPicture(int dx, int dy);
    void pictureDrawn();
    static int takeSlot(std::deque<int>& freeSlots, std::size_t& arraySize);
    // Whether `a` is drawn before `b`: a lower layer first, then the farther, then lower and right.
    bool drawsBefore(int a, int b) const;
    // The new draw order: the ids entering the screen (in the order found) and the kept order, less
    // what left the screen, with the entering ids and the marked ones (projected again) placed by
    // drawsBefore, ties in that input order (entering ids first, latest found first).
    void sortDrawOrder(const std::vector<int>& entering);
    // Tests every registered renderable against the screen again; answers whether any came or left.
    bool cullAgain(std::vector<int>& entering);
    // Something the draw order, a vertex or a draw state depends on changed: what was built from
    // them is built again at the next draw.
    void noteChange() { ++m_changes; }
    bool builtNow(std::uint64_t builtAt) const;
    void setUpFrame(bool depthIsZ);
    // Part of the view where the kept vertices lie, in their coordinates.
    struct Area {
        float left, top, right, bottom;
    };
    // Every quad, or only those reaching into a strip.
    void drawBatched(bool skipHidden, const Area* strip = nullptr);
    // What a strip asks of each place in the draw order, kept while nothing changed: a moved
    // picture's strips pass over the garden's quads without calling on each.
    struct Place {
        float left = 0, top = 0, right = 0, bottom = 0;
        Renderable::DrawKind kind = Renderable::DrawKind::Nothing;
        QuadDrawState state;
    };
    void placeStrips();
    std::vector<Place> m_places;
    std::uint64_t m_placesBuiltAt = 0;
    void drawEachByItself();
    // Points the vertex and texcoord arrays at a page's first vertex, in the painter's or the
    // depth-placed vertex buffer.
    void pointAtPage(int page, bool depthPlaced);
    // Brings a buffer object up to its array: the dirty slots (emptied afterwards) and whatever the
    // array holds beyond the part uploaded. The buffer grows with room to spare, so only a growth
    // beyond its capacity sends the array whole.
    void uploadArray(GLuint buffer, const void* data, std::size_t elementSize, std::size_t count,
        std::size_t& uploadedCount, std::size_t& capacity, std::vector<int>& dirtySlots);
    void uploadIndices();
    // The quads' vertices at their depth in the draw order, and their opaque middles, nearest first.
    void placeAtDepth();
    void writeOpaqueMiddles();
    // Gives every quad in the draw order without a depth step one between its neighbours', spreading
    // a neighbourhood out again only where no step is free.
    void labelDepths();
    // The middles in their buffers, bound, to the depth buffer alone.
    void drawOpaqueMiddles();
    const Entry* entryFor(const Renderable* renderable) const;

    Gl& m_gl;
    Rectangle m_viewport;
    float m_near;
    float m_far;
    int m_nextId = 0;
    std::deque<int> m_freeIds;
    std::deque<int> m_freeVertexSlots;
    std::deque<int> m_freeTexcoordSlots;
    std::map<Renderable*, int> m_renderableToId;
    std::vector<int> m_drawOrder;
    bool m_orderChanged = false;
    // Per id: projected again in this update, so placed into the order anew.
    std::vector<char> m_replaced;
    // Counts the changes (noteChange); what a draw built is kept with the count it was built at.
    std::uint64_t m_changes = 1;
    std::uint64_t m_runsBuiltAt = 0;
    std::uint64_t m_middlesBuiltAt = 0;
    std::uint64_t m_depthPlacedAt = 0;
    std::uint64_t m_coresSeen = 0; // the GL's opaque-core changes the middles were built from
    std::size_t m_middleCount = 0;
    // The screen translation at the last cull of every renderable.
    Vector2 m_culledShift { 0, 0 };
    Matrix44 m_model;
    Matrix44 m_camera;
    Matrix44 m_projection;
    Matrix44 m_modelView;
    bool m_matricesChanged = true;
    // The matrices the kept vertices were projected with, and the translation they are drawn under.
    bool m_panByTranslation = true;
    bool m_projected = false;
    Matrix44 m_projectedModelView;
    Matrix44 m_projectedProjection;
    Vector2 m_shift { 0, 0 };
    // The last picture: the matrices it was drawn under, whether anything but them changed since,
    // and the texture it is copied into when moved.
    bool m_movePicture = true;
    bool m_pictureStale = true;
    Matrix44 m_drawnModelView;
    Matrix44 m_drawnProjection;
    GLuint m_pictureTexture = 0;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    std::size_t m_lastRedrawnPixels = 0;
    bool m_needsDraw = true;
    std::vector<Entry> m_entries;
    std::vector<Vector4> m_vertices;
    std::vector<Vector2> m_texcoords;
    GLuint m_vertexBuffer = 0;
    GLuint m_texcoordBuffer = 0;
    GLuint m_elementBuffer = 0;
    // Array elements the buffer objects hold, and the slots changed since they were filled.
    std::size_t m_uploadedVertices = 0;
    std::size_t m_uploadedTexcoords = 0;
    // Array elements the buffer objects have room for.
    std::size_t m_vertexCapacity = 0;
    std::size_t m_texcoordCapacity = 0;
    std::size_t m_depthCapacity = 0;
    std::vector<int> m_dirtyVertexSlots;
    std::vector<int> m_dirtyTexcoordSlots;
    // The indices the element buffer holds (its capacity in m_indexCapacity), and the next frame's.
    std::vector<std::uint16_t> m_uploadedIndices;
    std::vector<std::uint16_t> m_indices;
    std::vector<std::uint16_t> m_stripIndices;
    std::size_t m_indexCapacity = 0;
    std::vector<Run> m_runs;
    bool m_drawEachByItself = false;
    std::size_t m_lastDrawCalls = 0;
    bool m_toldSlotsFull = false;

    // Skipping hidden pixels: every slot's vertices with the depth of its place in the draw order,
    // and the opaque middles (four vertices each) with the quads of a static element buffer.
    struct DepthVertex {
        float x = 0, y = 0, z = 0;
        bool operator==(const DepthVertex&) const = default;
    };
    bool m_skipHidden = false;
    float m_smallestMiddle = kSmallestOpaqueMiddle;
    std::vector<DepthVertex> m_depthVertices;
    std::vector<int> m_dirtyDepthSlots;
    std::size_t m_uploadedDepthVertices = 0;
    GLuint m_depthVertexBuffer = 0;
    // The middles by their quad's vertex slot, so a quad that comes, goes or moves in the order
    // sends only its own; drawn from a list of their quads, nearest first, a run per page.
    std::vector<DepthVertex> m_middles;
    std::vector<int> m_dirtyMiddleSlots;
    std::size_t m_uploadedMiddles = 0;
    std::size_t m_middleCapacity = 0; // vertices the middles' buffer holds
    std::vector<std::uint16_t> m_middleIndices;
    std::vector<std::uint16_t> m_uploadedMiddleIndices;
    std::size_t m_middleIndexCapacity = 0;
    struct MiddleRun {
        int page = 0;
        std::size_t firstIndex = 0;
        std::size_t indexCount = 0;
    };
    std::vector<MiddleRun> m_middleRuns;
    // Per id: the quad's depth step in the draw order (-1: to be given one). Kept while the quad
    // keeps its place among the others, so a quad entering the order moves no other's depth.
    std::vector<int> m_depthLabel;
    std::uint64_t m_labelledAt = 0;
    GLuint m_middleBuffer = 0;
    GLuint m_middleElementBuffer = 0;
    std::size_t m_lastOpaqueMiddles = 0;
};

} // namespace iso

} // namespace tessaly
