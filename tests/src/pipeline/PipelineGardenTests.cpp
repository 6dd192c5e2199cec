// The garden drawn through the world as the game joins it: art from the content server through the
// world's stream manager into the art cache, textures on Mesa, art facts from that cache.
#include "PipelineFixture.h"
#include "src/isoEngine/world/TestArt.h"

#include "GardenRenderer.h"
#include "GardenScene.h"
#include "bldManager/BldManager.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "isoEngine/isoRenderer/View.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace tessaly::test {
namespace {

using worldtest::Bytes;
using worldtest::kBlue;
using worldtest::kYellow;

// Draws gardens through the fixture's world and judges them by pixels read back, by picking and by
// the state of the building views. The helpers turn a footprint into a screen box, compare two
// pictures inside such a box, and place a building whose art the test makes itself. Both tests let
// the streaming settle before they take a picture, because art still on its way would be missing
// from it. The first compares bare ground with the full garden; the second follows one animated
// building over time.
class PipelineGarden : public PipelineFixture {
protected:
    struct Box {
        int left, top, right, bottom;
    };

    // The screen box of a footprint: the bounds of its four corner points.
    Box footprintBox(int x, int z, int w, int h)
    {
        // The box starts inside out, with left and top at the far edges and right and bottom at 0,
        // so the first corner already sets the bounds through min and max.
        Box box { kWidth, kHeight, 0, 0 };
        // In a tilted projection the extreme points can come from different corners, so all four
        // are projected. A 2 x 2 footprint at 1, 1 uses (1,1), (3,1), (1,3) and (3,3).
        for (auto [gx, gz] : { std::pair { x, z }, { x + w, z }, { x, z + h }, { x + w, z + h } }) {
            float sx = 0, sy = 0, sz = 0;
            EXPECT_TRUE(m_world->simToScreenX(float(gx), 0, float(gz), sx, sy, sz));
            box.left = std::min(box.left, int(sx));
            box.right = std::max(box.right, int(sx));
            box.top = std::min(box.top, int(sy));
            box.bottom = std::max(box.bottom, int(sy));
        }
        // Clamping keeps the box within the picture, since changedShare hands each position in it
        // to pixel(). A footprint wholly off the screen becomes an empty box, whose share is 0.
        box.left = std::max(box.left, 0);
        box.top = std::max(box.top, 0);
        box.right = std::min(box.right, kWidth);
        box.bottom = std::min(box.bottom, kHeight);
        return box;
    }

    static double changedShare(const PixelImage& before, const PixelImage& after, const Box& box)
    {
        int changed = 0;
        int all = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                ++all;
                const std::uint8_t* a = before.pixel(x, y);
                const std::uint8_t* b = after.pixel(x, y);
                // All four bytes of a pixel are compared, so the slightest difference in one
                // channel counts it as changed, and it counts once however many channels differ.
                if (!std::equal(a, a + 4, b))
                    ++changed;
            }
        }
        // An empty box answers 0 instead of dividing by zero. A box of 64 x 32 has 2048 pixels,
        // and 512 changed ones give 0.25.
        return all ? double(changed) / all : 0;
    }

    bool picks(BuildingController* building, int x, int y)
    {
        std::vector<Renderable*> hits;
        m_world->getMainView()->pick(float(x), float(y), hits);
        // Other objects may lie under the same point, so the building only has to be among the
        // hits, not the first of them.
        return std::find(hits.begin(), hits.end(), building->getView()) != hits.end();
    }

    // The top-left screen pixel that touches the building, searched around its grid point.
    std::optional<std::pair<int, int>> pictureCorner(BuildingController* building)
    {
        float sx = 0, sy = 0, sz = 0;
        EXPECT_TRUE(m_world->simToScreenX(float(building->gridX()), 0, float(building->gridZ()), sx, sy, sz));
        std::optional<std::pair<int, int>> corner;
        // Rows run from the top down, so the first hit fixes the smallest y, while x may still
        // shrink in later rows. Hits at (50,10) and then (48,12) give (48,10), which need not be a
        // hit itself. Without a hit in the 160 x 160 window the result is empty.
        for (int y = int(sy) - 80; y < int(sy) + 80; ++y) {
            for (int x = int(sx) - 80; x < int(sx) + 80; ++x) {
                if (!picks(building, x, y))
                    continue;
                if (!corner)
                    corner = std::pair { x, y };
                corner->first = std::min(corner->first, x);
            }
        }
        return corner;
    }

    BuildingController* placeUpgraded(const std::string& name, int x, int z, const Bytes& art)
    {
        const std::string key = "img/buildings/" + name + "/" + name + ".bld";
        // The art is on the server before the building exists, so a request for it can't come too
        // early. The name test_mill gives the key img/buildings/test_mill/test_mill.bld.
        EXPECT_TRUE(server().writeContentFile(key, std::string(art.begin(), art.end())));
        auto definition = std::make_shared<DecorationVO>();
        definition->m_key = name;
        definition->did = name;
        definition->m_asset_url = key;
        definition->m_title = name;
        definition->m_width = 1;
        definition->m_height = 1;
        definition->is_upgradable = "2";
        auto record = std::make_shared<MuseumDecorationVO>();
        record->m_x = x;
        record->m_z = z;
        record->cur_stage = 2; // fully upgraded
        BuildingController* building = m_world->createBuilding(definition, record, nullptr, 1);
        // State 0 is added before it is selected; the selection refers to it by number.
        building->getView()->addState(0, definition);
        building->getView()->setState(0, false);
        return building;
    }
};

TEST_F(PipelineGarden, TheDemoGardenIsDrawnWithEveryBuildingOnItsFootprint)
{
    auto scene = isoview::GardenScene::load(TESSALY_DEMO_GARDEN);
    ASSERT_TRUE(scene) << scene.error();
    // Nothing but the world's own objects stand between the world and the GL.
    ASSERT_EQ(m_world->bldManager(), &manager().getBldManager());
    ASSERT_TRUE(m_world->getResourceLoadMediator());

    // The same scene without its buildings gives the reference picture, so whatever differs later
    // comes from the buildings.
    isoview::GardenScene ground = *scene;
    ground.buildings.clear();
    isoview::buildGarden(*m_world, ground);
    ASSERT_TRUE(drawUntilIdle());
    const PixelImage bare = picture();
    for (int kind = 0; kind < GridControllerManager::kKindCount; ++kind)
        EXPECT_NE(m_world->gridControllerManager()->texture(kind), BldManager::kNoTexture) << "ground " << kind;

    isoview::buildGarden(*m_world, *scene);
    ASSERT_TRUE(drawUntilIdle());
    const PixelImage garden = picture();
    const auto& buildings = m_world->buildingControllers();
    // The loop pairs controllers and scene entries by index, so the counts must match first; it
    // also relies on the world keeping the scene's order.
    ASSERT_EQ(buildings.size(), scene->buildings.size());
    for (std::size_t i = 0; i < buildings.size(); ++i) {
        const isoview::SceneBuilding& b = scene->buildings[i];
        SCOPED_TRACE(b.art + " at " + std::to_string(b.x) + ", " + std::to_string(b.z));
        BuildingView* view = buildings[i]->getView();
        EXPECT_TRUE(view->isArtReady());
        EXPECT_NE(view->frameTexture(), BldManager::kNoTexture);
        // In a box of 100 x 50, more than 750 of the 5000 pixels must differ from the bare ground.
        EXPECT_GT(changedShare(bare, garden, footprintBox(b.x, b.z, b.width, b.height)), 0.15)
            << "the footprint shows the ground only";
        EXPECT_GT(requestsTo(b.art), 0u) << "fetched from the server";
    }
}

TEST_F(PipelineGarden, AFullyUpgradedBuildingAnimatesAndItsFlagsTwoPictureIsTakenAt70Ms)
{
    isoview::GardenScene ground;
    ground.gridWidth = 4;
    ground.gridHeight = 4;
    isoview::buildGarden(*m_world, ground);
    BuildingController* mill = placeUpgraded(
        "test_mill", 1, 1, worldtest::makeArt({ .hole = true, .frames = { kBlue, kYellow }, .flags = 2 }));
    ASSERT_TRUE(drawUntil([&] { return mill->getView()->isArtReady(); }));
    ASSERT_TRUE(drawUntilIdle());
    BuildingView* view = mill->getView();
    EXPECT_TRUE(view->isAnimated()) << "the frame count came from the cache's art";
    EXPECT_EQ(view->collisionImageTimeMs(), 70) << "the header flags came from the cache's art";

    auto corner = pictureCorner(mill);
    ASSERT_TRUE(corner);
    const auto [left, top] = *corner;
    EXPECT_TRUE(picks(mill, left + 1, top + 1)) << "solid pixel";
    // This point lies inside the hole, so a hit here needs a collision picture that includes the
    // animation frame and not just the base picture.
    EXPECT_TRUE(picks(mill, left + 5, top + 5)) << "the hole is painted in the picture at 70 ms";

    advance(0.05);
    const PixelImage first = picture();
    // The clock moves by another 0.1 s between the two pictures, and the checks below need a frame
    // change to fall in between.
    advance(0.1);
    const PixelImage second = picture();
    const std::uint8_t* a = first.pixel(left + 5, top + 5);
    const std::uint8_t* b = second.pixel(left + 5, top + 5);
    // The bytes run red, green, blue: blue needs a high third byte and a low first one, yellow the
    // reverse with green high as well.
    EXPECT_GT(a[2], 200) << "the first frame paints the hole blue";
    EXPECT_LT(a[0], 60);
    EXPECT_GT(b[0], 200) << "the second frame paints it yellow";
    EXPECT_GT(b[1], 200);
    EXPECT_LT(b[2], 60);
}

} // namespace
} // namespace tessaly::test
