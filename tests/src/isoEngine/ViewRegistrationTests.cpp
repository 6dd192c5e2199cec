/*
 * Checks the bookkeeping between a view and the renderables registered with it: ids, vertex slots,
 * the draw order and the process-wide changed list. A registration takes an id and a four-vertex
 * slot; setters put the renderable on the changed list, and the view's update consumes that list
 * and projects what needs it. The projection counter of each quad shows which ones an update
 * really touched. The fixture owns the view and the quads, and every test works on that one view,
 * a few with a second one beside it.
 */
#include "RenderTestSupport.h"

#include "gl/RecordingGl.h"

#include <algorithm>
#include <memory>

namespace tessaly {

using iso::View;
namespace {

using test::RenderTest;

// One vertex more than a slot holds, so a view has to refuse it.
class FiveVertices : public Renderable {
public:
    FiveVertices()
        : Renderable(0, 0, 0)
    {
    }
    int vertexCount() const override { return 5; }
};

class ViewRegistration : public RenderTest {
protected:
    ViewRegistration()
        : view(gl, 0, 0, 200, 100, -100, 100)
    {
        test::setFlatCamera(view);
    }
    // The quad gets its texture before it is registered, so a change is already queued when the
    // view first sees it. The returned reference stays valid while the vector grows, because only
    // the owning pointers move.
    test::CountingQuad& add(float x = 0)
    {
        quads.push_back(std::make_unique<test::CountingQuad>(x, 0, 0));
        quads.back()->setTexture(1, 16, 16, 0, 0);
        EXPECT_TRUE(view.addRenderable(quads.back().get()));
        return *quads.back();
    }
    // Counts come in the order the quads were added. Each pointer is dereferenced, so neither this
    // nor resetCounts() may be used once a test has reset one of them.
    std::vector<int> projectionCounts() const
    {
        std::vector<int> counts;
        for (const auto& q : quads)
            counts.push_back(q->projections);
        return counts;
    }
    void resetCounts()
    {
        for (auto& q : quads)
            q->projections = 0;
    }

    RecordingGl gl;
    View view;
    // Declared after the view and so destroyed before it: the quads leave a view that still
    // exists.
    std::vector<std::unique_ptr<test::CountingQuad>> quads;
};

TEST_F(ViewRegistration, IdsAndSlotsAreReusedFirstInFirstOut)
{
    for (int i = 0; i < 5; ++i)
        add();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(view.idOf(quads[i].get()), i);
        EXPECT_EQ(view.vertexSlotOf(quads[i].get()), 4 * i);
        EXPECT_EQ(view.texcoordSlotOf(quads[i].get()), 4 * i);
    }
    // Freed in the order 3, 1 and handed out in that order; reusing the latest freed first would
    // give 1 before 3. The third add finds nothing free and takes the new id 5 with slot 4 * 5 =
    // 20, so the array ends at 6 * 4 = 24 vertices.
    view.removeRenderable(quads[3].get());
    view.removeRenderable(quads[1].get());
    EXPECT_EQ(view.idOf(quads[3].get()), -1);
    test::CountingQuad& first = add();
    test::CountingQuad& second = add();
    test::CountingQuad& third = add();
    EXPECT_EQ(view.idOf(&first), 3);
    EXPECT_EQ(view.vertexSlotOf(&first), 12);
    EXPECT_EQ(view.idOf(&second), 1);
    EXPECT_EQ(view.vertexSlotOf(&second), 4);
    EXPECT_EQ(view.idOf(&third), 5);
    EXPECT_EQ(view.vertexSlotOf(&third), 20);
    EXPECT_EQ(view.vertexArraySize(), 24u);
}

TEST_F(ViewRegistration, ARemovedQuadLeavesTheDrawOrderAndItsSlotIsCleared)
{
    add(0);
    add(20);
    view.update();
    ASSERT_EQ(view.drawOrder().size(), 2u);
    view.removeRenderable(quads[0].get());
    // The draw order holds ids, so the quad that stays is still 1 although it is now alone. The
    // list shrinks at the removal itself, before the next update.
    EXPECT_EQ(view.drawOrder(), (std::vector<int> { 1 }));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view.vertices()[i].x, 0);
        EXPECT_EQ(view.vertices()[i].y, 0);
    }
    // A change queued before the removal is not carried into the next update.
    quads[1]->setPosition(30, 0, 0);
    view.removeRenderable(quads[1].get());
    EXPECT_TRUE(Renderable::changedList().empty());
    view.update();
    EXPECT_TRUE(view.drawOrder().empty());
}

TEST_F(ViewRegistration, RegisteringTwiceKeepsOneRegistration)
{
    test::CountingQuad& q = add();
    // Adding to the same view again counts as success but takes no second slot.
    EXPECT_TRUE(view.addRenderable(&q));
    EXPECT_EQ(view.renderableCount(), 1u);
    EXPECT_EQ(view.vertexArraySize(), 4u);
    EXPECT_FALSE(view.addRenderable(nullptr));
    EXPECT_EQ(view.renderableCount(), 1u);
}

TEST_F(ViewRegistration, MoreThanFourVerticesAreRefused)
{
    test::ConsoleCapture console;
    FiveVertices five;
    EXPECT_FALSE(view.addRenderable(&five));
    EXPECT_TRUE(console.contains("vertexCount <= 4"));
    EXPECT_EQ(view.renderableCount(), 0u);
    EXPECT_EQ(view.vertexArraySize(), 0u);
    EXPECT_EQ(view.idOf(&five), -1);
    // A single-vertex renderable takes a full four-vertex slot, so a quad can reuse it later.
    Renderable point(0, 0, 0);
    ASSERT_TRUE(view.addRenderable(&point));
    EXPECT_EQ(view.vertexArraySize(), 4u);
    view.removeRenderable(&point);
    test::CountingQuad& q = add();
    EXPECT_EQ(view.vertexSlotOf(&q), 0);
    EXPECT_EQ(view.vertexArraySize(), 4u);
}

TEST_F(ViewRegistration, ARenderableBelongsToOneView)
{
    View other(gl, 0, 0, 100, 100, -100, 100);
    test::CountingQuad& q = add();
    // The quad is refused because the first view still holds it; it can move only after that view
    // has let it go.
    EXPECT_FALSE(other.addRenderable(&q));
    EXPECT_EQ(other.renderableCount(), 0u);
    view.removeRenderable(&q);
    EXPECT_TRUE(other.addRenderable(&q));
}

TEST_F(ViewRegistration, OnlyChangedRenderablesAreProjectedAgain)
{
    for (int i = 0; i < 4; ++i)
        add(float(i * 20));
    view.update(); // the first update projects everything: the matrices are new
    EXPECT_EQ(projectionCounts(), (std::vector<int> { 1, 1, 1, 1 }));

    resetCounts();
    view.update();
    EXPECT_EQ(projectionCounts(), (std::vector<int> { 0, 0, 0, 0 }));

    quads[2]->setPosition(5, 5, 0);
    quads[0]->setTexture(2, 32, 32, 0, 0);
    view.update();
    EXPECT_EQ(projectionCounts(), (std::vector<int> { 1, 0, 1, 0 }));

    // Several changes of one renderable queue it once.
    resetCounts();
    quads[1]->setPosition(1, 1, 0);
    quads[1]->setColor(1, 0, 0, 1);
    quads[1]->setFlipped(true);
    EXPECT_EQ(Renderable::changedList().size(), 1u);
    view.update();
    EXPECT_EQ(projectionCounts(), (std::vector<int> { 0, 1, 0, 0 }));

    // A pan projects nothing again: the kept vertices are drawn moved. A zoom, or a projection
    // that changed, projects every renderable again, changed or not.
    resetCounts();
    Matrix44 camera;
    camera.translate(10, 0, 0);
    view.setViewMatrix(camera);
    view.update();
    EXPECT_EQ(projectionCounts(), (std::vector<int> { 0, 0, 0, 0 }));
    camera.scale(2, 2, 2);
    view.setViewMatrix(camera);
    view.update();
    EXPECT_EQ(projectionCounts(), (std::vector<int> { 1, 1, 1, 1 }));
    resetCounts();
    Matrix44 projection = view.projection();
    // Changing the projection's y scale is enough by itself; the camera stays as the last update
    // saw it.
    projection.scale(1, 2, 1);
    view.setProjectionMatrix(projection);
    view.update();
    EXPECT_EQ(projectionCounts(), (std::vector<int> { 1, 1, 1, 1 }));
}

TEST_F(ViewRegistration, AChangeBeforeRegistrationIsKeptUntilRegistered)
{
    test::CountingQuad early(0, 0, 0);
    early.setTexture(1, 16, 16, 0, 0); // queued while no view knows it
    EXPECT_TRUE(early.isQueued());
    view.update(); // dropped here instead of stopping the program
    EXPECT_FALSE(early.isQueued());
    EXPECT_EQ(early.projections, 0);
    // The dropped change is not lost: registering makes the next update project the quad once,
    // with the texture it was given earlier.
    ASSERT_TRUE(view.addRenderable(&early));
    view.update();
    EXPECT_EQ(early.projections, 1);
    EXPECT_TRUE(view.isInViewBit(&early));
}

TEST_F(ViewRegistration, ADeletedRenderableLeavesItsViewAndTheChangedList)
{
    add(0);
    add(20);
    view.update();
    quads[0]->setPosition(1, 0, 0);
    // Nothing calls removeRenderable() here, so the destructor has to take the quad out of the
    // view and out of the changed list. quads[0] stays behind as a null pointer.
    quads[0].reset();
    EXPECT_EQ(view.renderableCount(), 1u);
    EXPECT_TRUE(Renderable::changedList().empty());
    EXPECT_EQ(view.drawOrder(), (std::vector<int> { 1 }));
    view.update();
    gl.clearRecord();
    view.draw();
    EXPECT_EQ(gl.draws().size(), 1u);
    // Its id comes back for the next renderable.
    EXPECT_EQ(view.idOf(&add()), 0);
}

TEST_F(ViewRegistration, ADeletedViewLeavesItsRenderablesFree)
{
    test::CountingQuad& q = add();
    {
        // This view dies at the end of the block with the quad still registered. Its destructor
        // has to clear the quad's link, or the quad would point to a dead view and be refused by
        // the next one.
        View other(gl, 0, 0, 10, 10, -1, 1);
        view.removeRenderable(&q);
        ASSERT_TRUE(other.addRenderable(&q));
    }
    EXPECT_EQ(q.registeredView(), nullptr);
    EXPECT_TRUE(view.addRenderable(&q));
}

// Past 16-bit indices the view goes on (drawn a page at a time); at its limit of memory it says so
// once, however many more come, and a freed slot is taken again.
TEST_F(ViewRegistration, TheSlotsGoPastSixteenBitIndicesAndTheirLimitIsSaidOnce)
{
    test::ConsoleCapture console;
    std::vector<std::unique_ptr<Renderable>> many;
    // Each of these has fewer vertices than a slot but takes a whole one, so kMaxSlots of them
    // fill the view.
    for (int i = 0; i < View::kMaxSlots; ++i) {
        many.push_back(std::make_unique<Renderable>(0, 0, 0));
        ASSERT_TRUE(view.addRenderable(many.back().get()));
    }
    EXPECT_GT(view.vertexArraySize(), std::size_t(View::kPageVertices));
    Renderable extra(0, 0, 0);
    Renderable another(0, 0, 0);
    // Three refusals, two of them for the same renderable, must share one console line.
    EXPECT_FALSE(view.addRenderable(&extra));
    EXPECT_FALSE(view.addRenderable(&another));
    EXPECT_FALSE(view.addRenderable(&extra));
    EXPECT_EQ(view.vertexArraySize(), std::size_t(View::kMaxSlots) * View::kSlotVertices);
    const auto lines = console.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const auto& line) { return line.text.find("slots are taken") != std::string::npos; }),
        1);
    // One freed slot is enough for a renderable that was refused before: a refusal leaves no mark
    // on it.
    view.removeRenderable(many.front().get());
    EXPECT_TRUE(view.addRenderable(&extra));
    // Emptied first, so that none of the many renderables is still queued when it is destroyed.
    Renderable::takeChangedList();
    many.clear();
}

} // namespace
} // namespace tessaly
