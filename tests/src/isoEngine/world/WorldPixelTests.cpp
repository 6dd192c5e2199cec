#include "WorldTestSupport.h"

#include "gl/GlContext.h"
#include "gl/GlesBackend.h"
#include "gl/PixelReadback.h"
#include "isoEngine/isoRenderer/View.h"
#include "support/CountingGl.h"

#include <cstdlib>

namespace tessaly::worldtest {
namespace {

// The world on Mesa's real OpenGL ES 1.1, headless: a 4 x 4 garden on a 512 x 384 framebuffer.
class WorldOnMesa : public test::ManualClockFixture {
protected:
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 384;

    void SetUp() override
    {
        Renderable::takeChangedList();
        m_previousDevice = DeviceInfo::install(device(ScreenKind::Pad));
        auto context = GlContext::createHeadless();
        ASSERT_TRUE(context) << context.error();
        m_context = std::move(context).value();
        m_renderer = std::make_unique<Renderer>(m_gl);
        m_gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, kWidth, kHeight);
        m_resources = std::make_unique<FakeWorldResources>(m_gl);
        m_world = std::make_unique<World>(*m_renderer);
        m_world->setResourceStreams(m_resources.get());
        m_world->setGridControllerManager(&m_grid);
        m_world->setArtFacts(&m_resources->facts);
        m_world->initialize();
        m_world->updateGrid(4, 4);
        m_resources->shelve(GridControllerManager::kPictureKeys[0], makePng(98, 48, kDirt));
        m_resources->shelve(GridControllerManager::kPictureKeys[1], makePng(98, 48, kGrass));
    }
    // The rest goes in reverse order of declaration: the grid before the stream it asked, the GL
    // objects before the context.
    void TearDown() override
    {
        m_world.reset();
        DeviceInfo::install(m_previousDevice);
        Renderable::takeChangedList();
    }

    PixelImage frame()
    {
        m_world->render();
        EXPECT_EQ(m_gl.getError(), GLenum(GL_NO_ERROR)) << "after the frame";
        auto image = readBoundFramebuffer(m_gl);
        EXPECT_TRUE(image) << image.error();
        return image ? std::move(image).value() : PixelImage {};
    }

    // The screen point `down` pixels below a grid cell's top corner.
    Vector2 below(int x, int z, float down)
    {
        float sx = 0, sy = 0, sz = 0;
        EXPECT_TRUE(m_world->simToScreenX(float(x), 0, float(z), sx, sy, sz));
        return { sx, sy + down };
    }

    static ::testing::AssertionResult shows(const PixelImage& image, Vector2 at, Colour expected)
    {
        const int x = int(at.x);
        const int y = int(at.y);
        if (x < 0 || y < 0 || x >= image.width || y >= image.height)
            return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is off the picture";
        const std::uint8_t* p = image.pixel(x, y);
        for (int i = 0; i < 4; ++i) {
            if (std::abs(int(p[i]) - int(expected[std::size_t(i)])) > 3)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", "
                                                     << int(p[1]) << ", " << int(p[2]) << ", " << int(p[3]) << ")";
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<GlContext> m_context;
    test::CountingGl m_gl;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<FakeWorldResources> m_resources;
    GridControllerManager m_grid;
    std::unique_ptr<World> m_world;
    std::shared_ptr<DeviceInfo> m_previousDevice;
};

TEST_F(WorldOnMesa, TheGardenShowsItsGroundAndABuildingInFrontOfIt)
{
    auto def = definition("tower", 1, 1);
    BuildingController* tower = m_world->createBuilding(def, placed(1, 1), nullptr, 1);
    m_resources->shelve(def->getstd_m_asset_url(), makeArt(sized(40, 50, kBlue)));
    tower->getView()->addState(0, def);
    tower->getView()->setState(0, false);
    frame();
    const PixelImage image = frame();

    // Just below a cell's top corner only that cell's picture lies.
    EXPECT_TRUE(shows(image, below(2, 0, 10), kDirt));
    EXPECT_TRUE(shows(image, below(3, 3, 10), kDirt));
    EXPECT_TRUE(shows(image, below(-1, 1, 10), kGrass));
    EXPECT_TRUE(shows(image, below(1, 5, 10), kGrass));
    // The tower stands on cell (1, 1): its picture rises from the footprint's centre, 24 below
    // the top corner, hanging from (20, 42).
    const Vector2 foot = below(1, 1, 24);
    EXPECT_TRUE(shows(image, { foot.x, foot.y - 20 }, kBlue));
    EXPECT_TRUE(shows(image, { foot.x - 15, foot.y - 40 }, kBlue));
    EXPECT_TRUE(shows(image, { foot.x + 19, foot.y + 7 }, kBlue));
    EXPECT_TRUE(shows(image, { foot.x, foot.y + 12 }, kDirt)) << "below the picture";
}

TEST_F(WorldOnMesa, ACoveredGardenLeavesTheLastFrameAlone)
{
    auto hogPtr = std::make_shared<FakeHOGManager>();
    FakeHOGManager& hog = *hogPtr;
    m_world->setHOGManager(hogPtr);
    frame();
    const PixelImage before = frame();
    hog.drawer = true;
    m_world->updateGrid(2, 2); // the ground changes, but nothing is drawn
    const PixelImage after = frame();
    EXPECT_EQ(before.rgba, after.rgba);
    hog.drawer = false;
    const PixelImage redrawn = frame();
    EXPECT_NE(before.rgba, redrawn.rgba);
}

// A garden of many buildings of two pictures, overlapping their neighbours, drawn by the real
// world: few draws, the picture of drawing every building by itself, and a placement preview
// dragged a cell sends only its own vertices and the depths of the quads it passed in the order.
TEST_F(WorldOnMesa, ManyBuildingsAreDrawnInFewDrawsAndADraggedPreviewUploadsOnlyWhatItPasses)
{
    m_world->updateGrid(8, 8);
    auto lantern = definition("lantern", 1, 1);
    auto tower = definition("tower", 1, 1);
    m_resources->shelve(lantern->getstd_m_asset_url(), makeArt(sized(30, 60, kYellow)));
    m_resources->shelve(tower->getstd_m_asset_url(), makeArt(sized(40, 50, kBlue)));
    int buildings = 0;
    for (int z = 0; z < 8; ++z)
        for (int x = 0; x < 8; ++x) {
            auto def = z == 3 ? tower : lantern;
            BuildingController* b = m_world->createBuilding(def, placed(x, z), nullptr, 1);
            b->getView()->addState(0, def);
            b->getView()->setState(0, false);
            ++buildings;
        }
    iso::View& view = *m_world->getMainView();
    view.setSmallestOpaqueMiddle(1); // the test's pictures are small: every middle goes first
    frame();
    m_gl.resetCounts();
    const PixelImage batched = frame();
    const int draws = m_gl.drawCalls;
    const std::size_t middles = view.lastOpaqueMiddles();
    ASSERT_GT(view.drawOrder().size(), std::size_t(buildings)) << "the buildings and the ground are drawn";
    view.setDrawEachByItself(true);
    m_gl.resetCounts();
    const PixelImage reference = frame();
    view.setDrawEachByItself(false);
    EXPECT_EQ(m_gl.drawCalls, int(view.drawOrder().size()));
    EXPECT_EQ(batched.rgba, reference.rgba);
    // One draw for each stretch of the draw order in one picture and colour: the ground's two
    // pictures and the buildings' take turns along the garden's diagonals.
    int stretches = 0;
    const BillboardRenderable* previous = nullptr;
    for (int id : view.drawOrder()) {
        const auto* quad = dynamic_cast<const BillboardRenderable*>(view.renderableForId(id));
        ASSERT_NE(quad, nullptr);
        if (!previous || quad->texture() != previous->texture() || quad->color() != previous->color())
            ++stretches;
        previous = quad;
    }
    EXPECT_EQ(draws, stretches + 1) << "and one for the depths of the opaque middles";
    // The ground's art and the buildings' (uploaded by the art cache) is opaque in its middle.
    EXPECT_EQ(middles, view.drawOrder().size());
    EXPECT_LT(draws * 3, m_gl.drawCalls * 2) << draws << " draws";

    std::unique_ptr<BuildingController> preview = m_world->createFakeBuilding(tower, placed(2, 2), nullptr, 1);
    preview->getView()->addState(0, tower);
    preview->getView()->setState(0, false);
    m_world->moveFakeBuilding(preview.get(), 2, 2);
    frame();
    const std::vector<int> orderBefore = view.drawOrder();
    m_gl.resetCounts();
    m_world->moveFakeBuilding(preview.get(), 3, 2);
    const PixelImage dragged = frame();
    // A quad's depth is its place in the order: the preview and the quads it passed, each at most
    // twice (its vertices, its opaque middle) as four vertices of x, y and depth.
    ASSERT_EQ(view.drawOrder().size(), orderBefore.size());
    long moved = 0;
    for (std::size_t i = 0; i < orderBefore.size(); ++i)
        moved += view.drawOrder()[i] != orderBefore[i];
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved * 4, long(orderBefore.size()));
    EXPECT_LE(m_gl.uploads[GL_ARRAY_BUFFER].bytes, 2 * moved * long(4 * 3 * sizeof(float)));
    view.setDrawEachByItself(true);
    const PixelImage draggedReference = frame();
    view.setDrawEachByItself(false);
    EXPECT_EQ(dragged.rgba, draggedReference.rgba);
    EXPECT_NE(dragged.rgba, reference.rgba) << "the preview is shown";
    m_world->removeFakeBuilding(std::move(preview));
}

} // namespace
} // namespace tessaly::worldtest
