/*
 * Checks how a building's view places its picture, receives its art, animates, answers touches and
 * holds its texture. Most tests place a building in a world, hand over art for its definition and
 * call frame(); the art reaches the view, and gives it a texture, in that frame and not before. In
 * the same way advance() only moves the clock, and the view takes the time in at the next frame().
 * Tests steer the view through the fixture's modes, hog and gameView, and read the result from the
 * view, the reference and listener counts and the recorded GL calls.
 */
#include "WorldTestSupport.h"

#include "isoEngine/building/BuildingArtDescription.h"
#include "isoEngine/isoRenderer/View.h"
#include "support/ConsoleCapture.h"

#include <algorithm>

namespace tessaly::worldtest {

using iso::View;
namespace {

class BuildingViews : public WorldTest {
protected:
    // Looks through everything under the viewport pixel, at whatever depth, so a building counts
    // as hit even when something else lies in front of it.
    bool picks(BuildingController* building, float x, float y)
    {
        std::vector<Renderable*> hits;
        world->getMainView()->pick(x, y, hits);
        return std::find(hits.begin(), hits.end(), building->getView()) != hits.end();
    }
};

TEST_F(BuildingViews, AViewIsCentredOnItsFootprintAndFlipsAboutIt)
{
    BuildingController wide(nullptr, definition("wide", 3, 1), placed(5, 5), nullptr, &resources, 1);
    BuildingView* view = wide.getView();
    // Without a world the view starts at world cell (0, 0).
    EXPECT_EQ(view->xPos(), 0);
    // The position is the cell plus half the footprint minus 128. For 3 x 1 at cell (0, 0) that is
    // 0 + 1.5 - 128 in x and 0 + 0.5 - 128 in z.
    EXPECT_EQ(view->position().x, 1.5f - 128);
    EXPECT_EQ(view->position().z, 0.5f - 128);

    view->setCell(120, 120);
    EXPECT_EQ(view->position().x, 120 + 1.5f - 128);
    EXPECT_EQ(view->position().y, 0);
    EXPECT_EQ(view->position().z, 120 + 0.5f - 128);
    // A flip swaps the sides of the footprint, so x now gets the half size 0.5 and z gets 1.5. The
    // view remembers this: setCell() goes on using the swapped halves until the view is flipped
    // back.
    view->flip(true);
    EXPECT_TRUE(view->isFlipped());
    EXPECT_EQ(view->position().x, 120 + 0.5f - 128);
    EXPECT_EQ(view->position().z, 120 + 1.5f - 128);
    view->setCell(100, 110);
    EXPECT_EQ(view->position().x, 100 + 0.5f - 128);
    EXPECT_EQ(view->position().z, 110 + 1.5f - 128);
    view->flip(false);
    EXPECT_EQ(view->position().x, 100 + 1.5f - 128);
}

TEST_F(BuildingViews, AViewHoldsAtMostTwoStatesInTheOrderAdded)
{
    test::ConsoleCapture console;
    BuildingController* b = place(definition("b", 1, 1), 0, 0);
    BuildingView* view = b->getView();
    auto first = definition("first", 1, 1);
    auto second = definition("second", 1, 1);
    // The two states have the indices 0 and 1, so 2 is refused with an error and nothing is
    // stored.
    view->addState(2, first);
    EXPECT_TRUE(console.contains(LogLevel::Error, "Error in adding state of building in BuildingView"));
    EXPECT_TRUE(view->buildingState().empty());

    view->addState(1, first); // the index only guards the limit
    ASSERT_EQ(view->buildingState().size(), 1u);
    EXPECT_EQ(view->buildingState()[0], first);
    view->addState(0, second);
    // Index 1 passes the check, but two states are already held, so this definition is ignored and
    // its art is never asked for.
    view->addState(1, definition("third", 1, 1));
    ASSERT_EQ(view->buildingState().size(), 2u);
    EXPECT_EQ(view->buildingState()[1], second);

    // Each state's art was asked for once, with the view's listener.
    EXPECT_EQ(resources.recording().requestCount(artAddress("first")), 1u);
    EXPECT_EQ(resources.recording().requestCount(artAddress("second")), 1u);
    EXPECT_EQ(resources.recording().requestCount(artAddress("third")), 0u);
    EXPECT_EQ(resources.bld().listenerCount("first"), 1u);
}

struct AnimationCase {
    const char* what;
    int frames; // animation frames of the art's first state
    const char* upgradable;
    int stage;
    bool animated;
};

TEST_F(BuildingViews, AFullyUpgradedBuildingWithAnAnimationPlaysIt)
{
    // A building animates when its art has at least two frames, it can be upgraded at least twice
    // and its stage equals its number of upgrades. The stage must match exactly: with two
    // upgrades, stage 3 fails just as stage 1 does.
    const AnimationCase cases[] = {
        { "two frames, stage 2 of 2", 2, "2", 2, true },
        { "three frames, stage 3 of 3", 3, "3", 3, true },
        { "one frame", 1, "2", 2, false },
        { "no animation", 0, "2", 2, false },
        { "not upgradable twice", 2, "1", 1, false },
        { "not upgraded yet", 2, "2", 1, false },
        { "past the last stage", 2, "2", 3, false },
        { "not upgradable", 2, "0", 0, false },
    };
    int n = 0;
    for (const AnimationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each row, so that no row finds the art of the one before.
        auto def = definition("anim" + std::to_string(n++), 1, 1, "7", c.upgradable);
        BuildingController* b = place(def, 1, 1, 0, 1, c.stage);
        ArtShape shape;
        for (int i = 0; i < c.frames; ++i)
            shape.frames.push_back(i % 2 ? kBlue : kYellow);
        giveArt(b, shape);
        EXPECT_FALSE(b->getView()->isArtReady());
        frame();
        EXPECT_TRUE(b->getView()->isArtReady());
        EXPECT_EQ(b->getView()->isAnimated(), c.animated);
        // The outcome is also written into the definition, so a definition changes with what its
        // art turns out to hold.
        EXPECT_EQ(def->animated.value_or(""), c.animated ? "TRUE" : "0");
        world->removeAllBuilding();
    }
}

TEST_F(BuildingViews, AnAnimatedViewStepsOnTheClockUnlessThePictureMustHold)
{
    auto def = definition("mill", 1, 1, "7", "2");
    BuildingController* mill = place(def, 1, 1, 0, 1, 2);
    giveArt(mill, { .frames = { kBlue, kYellow } });
    frame();
    BuildingView* view = mill->getView();
    ASSERT_TRUE(view->isAnimated());
    EXPECT_EQ(view->renderInfo().frames, std::vector<int> { 0 });

    // Two animation frames give the numbers 1 and 2, while 0 is shown before time has passed. At
    // 50 ms the view is at 1 and at 150 ms at 2.
    advance(0.05);
    frame();
    EXPECT_EQ(view->elapsedMs(), 50);
    EXPECT_EQ(view->renderInfo().frames, std::vector<int> { 1 });
    advance(0.1);
    frame();
    EXPECT_EQ(view->elapsedMs(), 150);
    EXPECT_EQ(view->renderInfo().frames, std::vector<int> { 2 });

    struct Hold {
        const char* what;
        bool panning;
        std::int32_t popup;
        bool drawer;
    };
    const Hold holds[] = {
        { "camera panning", true, IModeManager::kPopupNone, false },
        { "placement popover", false, IModeManager::kPopupPlacement, false },
        { "edit popup", false, IModeManager::kPopupEdit, false },
        { "building drawer", false, IModeManager::kPopupNone, true },
    };
    for (const Hold& h : holds) {
        SCOPED_TRACE(h.what);
        world->setIsCameraPanningOrZooming(h.panning);
        modes.popup = h.popup;
        hog.drawer = h.drawer;
        const std::int64_t before = view->elapsedMs();
        // The clock moves on, but a held view takes none of it in.
        advance(0.1);
        frame();
        EXPECT_EQ(view->elapsedMs(), before);

        // The tutorial animates through all of them.
        gameView.tutorial = true;
        // There is no advance() before this frame. The 100 ms it adds are those that passed during
        // the hold, so a hold postpones the time instead of dropping it.
        frame();
        EXPECT_EQ(view->elapsedMs(), before + 100);
        gameView.tutorial = false;
    }
    world->setIsCameraPanningOrZooming(false);
    modes.popup = IModeManager::kPopupNone;
    hog.drawer = false;
    advance(0.2);
    frame();
    // 150 ms before the holds, 4 * 100 ms caught up in the loop and the last 200 ms make 750, and
    // 750 modulo 200 is 150.
    EXPECT_EQ(view->elapsedMs(), 750);
    EXPECT_EQ(view->renderInfo().frames, std::vector<int> { 2 }); // 150 ms into the 200 ms cycle
}

struct NoticeCase {
    std::int32_t mode;
    std::int32_t popup;
    bool dragging;
    bool posted;
};

TEST_F(BuildingViews, NewArtIsAnnouncedOnlyToAWaitingPlacementPopover)
{
    // A notice needs three things at once: create or inventory mode, the placement popup and no
    // drag. Each row without a notice breaks exactly one of them.
    const NoticeCase cases[] = {
        { IModeManager::kModeCreate, IModeManager::kPopupPlacement, false, true },
        { IModeManager::kModeInventory, IModeManager::kPopupPlacement, false, true },
        { IModeManager::kModeNormal, IModeManager::kPopupPlacement, false, false },
        { IModeManager::kModeEdit, IModeManager::kPopupPlacement, false, false },
        { IModeManager::kModeCreate, IModeManager::kPopupNone, false, false },
        { IModeManager::kModeCreate, IModeManager::kPopupEdit, false, false },
        { IModeManager::kModeInventory, IModeManager::kPopupPlacement, true, false },
    };
    int posts = 0;
    ObserverToken token = center.observe(World::kNewAssetLoaded, nullptr, [&](const Notification&) { ++posts; });
    int n = 0;
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", popup " << c.popup << ", drag " << c.dragging);
        modes.mode = c.mode;
        modes.popup = c.popup;
        gameView.dragging = c.dragging;
        posts = 0;
        auto ghost
            = world->createFakeBuilding(definition("ghost" + std::to_string(n++), 2, 2), placed(1, 1), nullptr, 1);
        resources.shelve(ghost->staticData()->getstd_m_asset_url(), makeArt({}));
        frame();
        // The art arrives in every row, so a missing notice is never due to missing art.
        EXPECT_NE(ghost->getView()->frameTexture(), BillboardRenderable::kNoTexture);
        EXPECT_EQ(posts, c.posted ? 1 : 0);
        world->removeFakeBuilding(std::move(ghost));
    }
}

TEST_F(BuildingViews, AnObserverMayRemoveTheBuildingWhoseArtItHears)
{
    modes.mode = IModeManager::kModeCreate;
    modes.popup = IModeManager::kPopupPlacement;
    BuildingController* first = place(definition("first", 1, 1), 0, 0);
    BuildingController* second = place(definition("second", 1, 1), 2, 2);
    // Both buildings have art waiting for the same frame, so the removal falls into a frame that
    // still has to give the second one its texture.
    giveArt(first, {});
    giveArt(second, {});
    int posts = 0;
    ObserverToken token = center.observe(World::kNewAssetLoaded, nullptr, [&](const Notification&) {
        ++posts;
        // The building is destroyed inside the notification and the pointer dangles from then on.
        // A second notice would hand it to removeBuilding() again, so the test depends on there
        // being just one.
        world->removeBuilding(first).reset();
    });
    frame();
    EXPECT_EQ(posts, 1);
    ASSERT_EQ(world->buildingControllers().size(), 1u);
    EXPECT_EQ(world->buildingControllers().front().get(), second);
    EXPECT_NE(second->getView()->frameTexture(), BillboardRenderable::kNoTexture);
    // A reference to the destroyed view left anywhere in the world would be used in this frame.
    frame();
}

TEST_F(BuildingViews, PopoversAnchorToTheFootprintThenToThePicture)
{
    // The grid size fixes the screen numbers below. With 10 x 8 cells centred on the world's
    // origin, cell (2, 2) is world (-3, -2) and its screen x is 512 - 49 - 48 = 415; cell (5, 3)
    // is world (0, -1) and gives 512 + 49 - 48 = 513.
    world->updateGrid(10, 8);
    auto def = definition("gate", 3, 1);
    BuildingController* gate = place(def, 2, 2);
    BuildingView* view = gate->getView();
    // This asks for the art, but none is shelved yet, so the view has no texture and the anchors
    // come from the footprint.
    view->addState(0, def);
    view->setState(0, false);
    frame();

    // Before the art: the middle of the footprint's diagonal from (2, 0, 2) to (5, 0, 3)...
    EXPECT_EQ(view->getPopoverAnchorX(), (415.0f + 513.0f) / 2);
    // ... and 100 above the quad's top (332 in the tutorial, wherever the building is).
    const View& main = *world->getMainView();
    EXPECT_EQ(view->getPopoverAnchorY(), main.getScreenY(*view) - 100);
    gameView.tutorial = true;
    EXPECT_EQ(view->getPopoverAnchorY(), 332);
    world->moveBuilding(gate, 7, 6);
    EXPECT_EQ(view->getPopoverAnchorY(), 332);
    gameView.tutorial = false;
    // The numbers below hold for this cell only: the footprint's centre (3.5, 2.5) is world (-1.5,
    // -1.5), which gives the screen y 384 - 24 * 3 = 312.
    world->moveBuilding(gate, 2, 2);

    // With the art: the picture's top, and the middle of the picture inside its padded texture.
    resources.shelve(def->getstd_m_asset_url(), makeArt(sized(40, 60)));
    frame();
    ASSERT_NE(view->frameTexture(), BillboardRenderable::kNoTexture);
    // The footprint's centre is on screen (464, 312); the picture hangs from (20, 52).
    EXPECT_EQ(view->getPopoverAnchorY(), 312 - 52);
    // 464 - 20 + 40 / 2 = 464: only the 40 columns of the picture count, not the padding beside
    // them.
    EXPECT_EQ(view->getPopoverAnchorX(), 464);
    // The fixed 332 applies only while there is no picture; with one, the tutorial uses the
    // picture's top too.
    gameView.tutorial = true;
    EXPECT_EQ(view->getPopoverAnchorY(), 312 - 52);
}

struct HitCase {
    const char* what;
    int flags;
    std::int32_t type;
    // Whether a touch inside the transparent hole counts as a hit.
    bool holeHit;
};

TEST_F(BuildingViews, TouchesHitOnlySolidPixelsOfTheCollisionPicture)
{
    // A 16 x 16 picture with a transparent 4 x 4 hole that the first animation frame paints over;
    // too small a sheet to be precomposed, so the picture depends on the time it is taken at.
    const HitCase cases[] = {
        { "flags 2 take the picture at 70 ms", 2, 1, true },
        { "flags 0 take it at 0 ms", 0, 1, false },
        { "a wonder with flags 0 too", 0, BuildingController::kTypeWonder, false },
        { "a wonder with flags 2", 2, BuildingController::kTypeWonder, true },
    };
    int n = 0;
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto def = definition("hit" + std::to_string(n++), 1, 1);
        BuildingController* b = place(def, 0, 0, 0, c.type);
        // Footprint centre on screen (464, 408); the quad's top-left is (456, 400).
        EXPECT_FALSE(picks(b, 457, 401)) << "before the art";
        giveArt(b, { .hole = true, .frames = { kBlue }, .flags = c.flags });
        frame();
        frame();
        // At 70 ms the blue frame covers the hole and closes it to touches; at 0 ms the hole is
        // still open. The flags alone decide: a wonder gives the same result as type 1 with the
        // same flags.
        EXPECT_EQ(b->getView()->collisionImageTimeMs(), c.flags == 2 ? 70 : 0);
        EXPECT_TRUE(picks(b, 457, 401)) << "solid pixel";
        // Counted from the quad's corner at (456, 400), this is pixel (6, 6) of the picture.
        EXPECT_EQ(picks(b, 462, 406), c.holeHit) << "pixel of the hole";
        // x 455 is one pixel left of the corner, and y 417 in the next check is row 17 of a
        // picture that has rows 0 to 15.
        EXPECT_FALSE(picks(b, 455, 401)) << "left of the picture";
        EXPECT_FALSE(picks(b, 457, 417)) << "below the picture";
        world->removeAllBuilding();
    }
}

TEST_F(BuildingViews, ThePaddingOfThePictureIsNoHit)
{
    BuildingController* b = place(definition("wide", 1, 1), 0, 0);
    giveArt(b, sized(20, 16));
    frame();
    frame();
    // 20 wide in a 32 wide quad hanging from (10, 8): the quad starts at x 454.
    EXPECT_TRUE(picks(b, 454 + 19, 401));
    // Column 19 is the last one of the picture. Column 25 lies in the padding, columns 20 to 31:
    // inside the quad, yet no hit.
    EXPECT_FALSE(picks(b, 454 + 25, 401));
    world->flipBuilding(b);
    frame();
    // Mirrored about the anchor: the quad spans 442 .. 474 and the padding is on its left.
    EXPECT_FALSE(picks(b, 444, 401));
    // The quad now runs from 464 - 22 = 442 to 464 + 10 = 474, with its twelve padding columns
    // from 442 to 454. So 444 misses and 470 hits.
    EXPECT_TRUE(picks(b, 470, 401));
}

TEST_F(BuildingViews, AGoneViewIsNeverToldOfArtAndGivesItsTextureBack)
{
    auto late = definition("late", 1, 1);
    BuildingController* waiting = place(late, 0, 0);
    waiting->getView()->addState(0, late);
    EXPECT_EQ(resources.bld().listenerCount("late"), 1u);
    // The view has to withdraw its listener as it is destroyed, or the art shelved next would be
    // delivered to a dead object.
    world->removeBuilding(waiting).reset();
    EXPECT_EQ(resources.bld().listenerCount("late"), 0u);
    resources.shelve(late->getstd_m_asset_url(), makeArt({}));
    frame(); // the art arrives for nobody

    BuildingController* shown = place(definition("shown", 1, 1), 1, 1);
    giveArt(shown, {});
    frame();
    const GLuint texture = shown->getView()->frameTexture();
    ASSERT_NE(texture, BillboardRenderable::kNoTexture);
    EXPECT_EQ(resources.bld().textureRefCount(texture), 1);
    // Re-projection asks again and gives the old reference back.
    world->setZoom(1.2f);
    world->updateCamera();
    frame();
    // Had the old reference been kept, the count would be 2 here and could not reach 0 when the
    // building goes.
    EXPECT_EQ(resources.bld().textureRefCount(texture), 1);
    world->removeBuilding(shown).reset();
    EXPECT_EQ(resources.bld().textureRefCount(texture), 0);
}

TEST_F(BuildingViews, WhileTheCameraMovesAViewKeepsItsTexture)
{
    BuildingController* b = place(definition("b", 1, 1), 1, 1);
    giveArt(b, {});
    frame();
    const GLuint texture = b->getView()->frameTexture();
    ASSERT_NE(texture, BillboardRenderable::kNoTexture);
    // Cleared once the texture exists, so the upload count below covers only the moving camera.
    gl.clearRecord();
    world->setIsCameraPanningOrZooming(true);
    world->setWorld({ 30, 30, 0, 1 });
    world->updateCamera();
    frame();
    EXPECT_EQ(b->getView()->frameTexture(), texture);
    EXPECT_EQ(resources.bld().textureRefCount(texture), 1);
    EXPECT_EQ(gl.count("texImage2D"), 0u);
}

TEST_F(BuildingViews, EveryViewOfADefinitionSharesOneArtDescription)
{
    auto def = definition("shared", 1, 1);
    auto first = BuildingArtDescription::forDefinition(def);
    auto again = BuildingArtDescription::forDefinition(def);
    EXPECT_EQ(first, again);
    // The description belongs to the definition object and not to its key: another definition
    // named "shared" gets its own.
    EXPECT_NE(BuildingArtDescription::forDefinition(definition("shared", 1, 1)), first);
    EXPECT_EQ(first->getstd_m_key(), "shared");
    EXPECT_EQ(first->getstd_m_asset_url(), artAddress("shared"));
    // A write to the description lands in the definition, so a height set through one view is
    // there for the others.
    first->setBuildingHeight(77);
    EXPECT_EQ(def->getBuildingHeight(), 77);
    EXPECT_EQ(BuildingArtDescription::forDefinition(nullptr), nullptr);
}

} // namespace
} // namespace tessaly::worldtest
