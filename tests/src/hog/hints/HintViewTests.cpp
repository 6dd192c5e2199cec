/*
 * Exercises the hint views one by one: the recharge arc, the spotlight, the goggles lens, the
 * thermometer and the flash. Most are built on the open SceneSession, put into the scene, and then
 * moved by synthetic touches or by setting their centre. The results are read from frames, from
 * the alpha of drawn pictures and from which image a clip or view holds. Positions depend on the
 * coordinate space they are measured in, so expected values come from the scene's own
 * drawnRectInLayer rather than from fixed numbers wherever clips are involved.
 */
#include "HintFixture.h"

#include "hog/scene/MovieClipData.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIMaskedView.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/SyntheticTouches.h"
#include "ui/Window.h"

#include <cmath>

namespace tessaly::test {
namespace {

// The rotor is the target of the lens and thermometer tests; the key lies on the cup, which the
// flash test needs for a tap that hits two copies.
const std::vector<std::string> kViewItems { "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "fan_6" };

// Stands in for the receiver of taps and moves and only notes their points, in the order they
// arrive.
class RecordingMaskDelegate : public MaskTouchDelegate {
public:
    void viewTouchedTap(Point p) override { taps.push_back(p); }
    void viewTouchedMove(Point p) override { moves.push_back(p); }
    std::vector<Point> taps, moves;
};

class HintViewTests : public HintFixture {
protected:
    // The middle of a clip as drawn, in the coordinates of the scene's view: a drawn rectangle at
    // (10, 20) sized 30 x 40 gives (25, 40).
    Point drawnCentre(const std::string& object)
    {
        const Rect r = UIHOGScene::drawnRectInLayer(*clip(object), *scene()->view());
        return { r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2 };
    }
    // Needs a running play, so tests call playWith first. The lens is returned as well as added to
    // the scene, so a test can move it directly.
    std::shared_ptr<GogglesHintView> lensInScene()
    {
        auto lens = std::make_shared<GogglesHintView>(*SceneSession::open());
        scene()->view()->addSubview(lens);
        lens->initializeHint();
        return lens;
    }
};

TEST_F(HintViewTests, TheArcAdvancesADegreePerDrawingAndCountsATurnAfter361)
{
    struct Row {
        int drawings;
        double angle;
        int turns;
    };
    // The angle starts at 270 and goes up to 360 before it wraps to 0, so both ends are drawn and
    // a turn takes 361 drawings. Drawing 90 gives 360, drawing 91 gives 0, and 270 more bring it
    // back to 270 with one turn counted; 722 is two such turns.
    const Row rows[] = { { 0, 270, 0 }, { 1, 271, 0 }, { 90, 360, 0 }, { 91, 0, 0 }, { 360, 269, 0 }, { 361, 270, 1 },
        { 722, 270, 2 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.drawings);
        // A new arc for each row, so the number of drawings counts from the start angle.
        ShowOneItemHint arc({ { 10, 26 }, { 80, 80 } });
        arc.initialize();
        for (int i = 0; i < row.drawings; ++i)
            arc.redraw();
        EXPECT_EQ(arc.degreeAngle, row.angle);
        EXPECT_EQ(arc.loop_count, row.turns);
    }
    ShowOneItemHint arc({ { 10, 26 }, { 80, 80 } });
    // The veil is smaller than the 80 x 80 button and not quite centred on it: 5 points in at the
    // left and right, 6 at the top and 9 at the bottom.
    EXPECT_EQ(arc.frame(), (Rect { 15, 32, 70, 65 }));
    EXPECT_DOUBLE_EQ(arc.alpha(), 0.75);
}

// The veil keeps to the button's shape: over the Part's square-cornered button it fills its
// corners; over a round button (the bar's own) nothing of it shows outside the circle, while its
// middle is veiled either way.
TEST_F(HintViewTests, TheRechargeVeilKeepsToTheButtonsShape)
{
    struct Case {
        const char* button;
        double cornerRadius;
        bool cornersVeiled;
    };
    // A radius of 40 is half of the button's 80-point side, which makes a full circle. The 5-point
    // radius rounds the button so little that the veil, lying further in, still fills its own
    // corners.
    const Case cases[] = { { "square", 0, true }, { "five-point corners", 5, true }, { "round", 40, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const Rect button { { 10, 26 }, { 80, 80 } };
        auto arc = std::make_shared<ShowOneItemHint>(button, c.cornerRadius);
        arc->initialize();
        // The first drawing is at the start angle, an empty wedge; the next ones veil all but a
        // sliver.
        for (int drawing = 0; drawing < 3; ++drawing)
            arc->redraw();
        const Size size = arc->bounds().size;
        auto picture = Image::draw(size, 1, [&](GraphicsContext& ctx) { arc->draw(ctx, arc->bounds()); });
        ASSERT_NE(picture, nullptr);
        const auto alphaAt = [&](Point p) { return picture->alphaAt(p); };
        EXPECT_GT(alphaAt({ 6, size.height / 2 }), 0) << "the veil's left middle";
        const Point corners[]
            = { { 2, 2 }, { size.width - 3, 2 }, { 2, size.height - 3 }, { size.width - 3, size.height - 3 } };
        for (const Point& corner : corners) {
            // In the button's own points: outside its circle for the round one.
            const Point inButton { arc->frame().origin.x - button.origin.x + corner.x,
                arc->frame().origin.y - button.origin.y + corner.y };
            if (!c.cornersVeiled) {
                // Guards the sample points themselves. The veil's (2, 2) is (7, 8) in the button,
                // 33 and 32 points from the middle, so about 46 away and outside the radius of 40.
                // The nearest corner, at the bottom right, is still about 42.5 away.
                ASSERT_GT(std::hypot(inButton.x - 40, inButton.y - 40), 40) << "the corner lies outside the button";
            }
            EXPECT_EQ(alphaAt(corner) > 0, c.cornersVeiled) << corner.x << ", " << corner.y;
        }
    }
}

TEST_F(HintViewTests, TheSpotlightFadesInOverTwoSecondsThenOutAndIsClearOnlyAtItsTarget)
{
    auto spot = std::make_shared<OneItemHintView>(*SceneSession::open(), Rect { 0, 56, 1024, 591 });
    m_root->addSubview(spot);
    spot->setProgressValue({ 300, 200 });
    ASSERT_NE(spot->sheet(), nullptr);
    const auto& sheet = *spot->sheet()->image();
    // The hole reaches at least 95 points from the target and ends before 105: the sheet is clear
    // at 95 below it and solid at 105.
    EXPECT_EQ(sheet.alphaAt({ 300, 200 }), 0);
    EXPECT_EQ(sheet.alphaAt({ 300, 295 }), 0);
    EXPECT_EQ(sheet.alphaAt({ 300, 305 }), 1);
    EXPECT_EQ(sheet.alphaAt({ 10, 10 }), 1);
    // Reads the opacity as animated at this moment; the layer's own value would not show the steps
    // of a running fade.
    auto shown = [&] { return spot->layer().presentationState().opacity; };
    EXPECT_NEAR(shown(), 0, 1e-6);
    run(2.0);
    EXPECT_NEAR(shown(), 1, 1e-3);
    // 3.5 seconds in all: the fade-in ends at 2 and the fade-out is over by now.
    run(1.5);
    EXPECT_NEAR(shown(), 0, 1e-3);
}

TEST_F(HintViewTests, TheLensTakesADragOnlyOnItsClearPartsCountedFromTheBottomLeft)
{
    playWith(kViewItems);
    auto lens = lensInScene();
    ASSERT_TRUE(lens->isMovable());
    // The strap at the picture's top edge is opaque; the corner below the rim is clear. Counted
    // from the bottom-left, a touch near the top samples the clear bottom and the reverse.
    const int height = lens->image()->pixelHeight();
    // Touch points count down from the top, the sample up from the bottom. A touch 3 points below
    // the top therefore reads the clear bottom edge, and the touch near the bottom reads the
    // strap. Without the turn the two results would change places.
    EXPECT_LT(lens->alphaAtTouch({ 145, 3 }), 0.5);
    EXPECT_GE(lens->alphaAtTouch({ 145, double(height - 3) }), 0.5);
    EXPECT_GE(lens->alphaAtTouch({ 15, 130 }), 0.5); // the rim, whichever way up
    EXPECT_LT(lens->alphaAtTouch({ 145, 130 }), 0.5); // the glass
}

TEST_F(HintViewTests, DraggedLensAndThermometerStayInsideTheirLimitsWithTheDarkMaskFollowing)
{
    playWith(kViewItems);
    // Set up again as a dark scene, so that there is a mask to follow the dragged view.
    scene()->initializeScene(m_tree.root, m_tree.touchable, UIHOGScene::kTypeDark);
    // Touches go in through a window, so the root view has to hang in one before any drag.
    auto window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    window->addSubview(m_root);
    SyntheticTouches fingers(*window);
    auto thermo = std::make_shared<UIThermoHintView>(*SceneSession::open(), UIThermoHintView::kFrame, nullptr);
    auto lens = std::make_shared<GogglesHintView>(*SceneSession::open());
    auto delegate = std::make_shared<RecordingMaskDelegate>();
    lens->delegate = delegate;
    struct Row {
        Point by;
        Point centre;
    };
    // Drags of 3000 points overshoot on both axes, so the centre ends on the limit itself: x stays
    // within 0 to 1024 and y within 57 to 645. The second drag starts from where the first one
    // stopped.
    const Row rows[] = { { { 3000, 3000 }, { 1024, 645 } }, { { -3000, -3000 }, { 0, 57 } } };
    for (std::shared_ptr<View> view :
        { std::static_pointer_cast<View>(lens), std::static_pointer_cast<View>(thermo) }) {
        scene()->view()->addSubview(view);
        for (const auto& row : rows) {
            SCOPED_TRACE(view->className());
            // Grab the lens by its glass, the thermometer anywhere.
            const Point grab = view->convertPointTo(view == lens ? Point { 100, 130 } : Point { 50, 50 }, nullptr);
            fingers.drag(grab, { grab.x + row.by.x, grab.y + row.by.y });
            EXPECT_EQ(view->center(), row.centre);
            // The clear part of the dark mask has to move with the tool, so both share one centre.
            EXPECT_EQ(scene()->maskView()->center(), row.centre);
        }
        // Taken out before the next view goes in, so the lens cannot catch the touches meant for
        // the thermometer.
        view->removeFromSuperview();
    }
    EXPECT_FALSE(delegate->moves.empty());
}

TEST_F(HintViewTests, AGrabOnTheLensRimMovesNothingAndTellsNoOne)
{
    playWith(kViewItems);
    auto window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    window->addSubview(m_root);
    SyntheticTouches fingers(*window);
    auto lens = lensInScene();
    auto delegate = std::make_shared<RecordingMaskDelegate>();
    lens->delegate = delegate;
    const Point before = lens->center();
    // (15, 130) is on the rim and the rim sits there counted either way up.
    const Point grab = lens->convertPointTo({ 15, 130 }, nullptr);
    // Even this short drag would shift the centre if the rim let it through.
    fingers.drag(grab, { grab.x + 5, grab.y + 5 }, 2, 0.1);
    EXPECT_EQ(lens->center(), before);
    EXPECT_TRUE(delegate->moves.empty());
}

TEST_F(HintViewTests, WithoutItsPictureTheLensStaysWhereItIs)
{
    playWith(kViewItems);
    const auto folders = ResourcePaths::folders();
    // The folders are shared by the whole process. They are narrowed only while the lens is made,
    // so that it finds no picture, and put back right after.
    ResourcePaths::setFolders({ TESSALY_RESOURCES_DIR });
    auto lens = lensInScene();
    ResourcePaths::setFolders(folders);
    EXPECT_EQ(lens->image(), nullptr);
    EXPECT_FALSE(lens->isMovable());
    auto window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    window->addSubview(m_root);
    const Point before = lens->center();
    // The same spot on the glass that drags a lens with its picture, so only the missing picture
    // can hold this one still.
    const Point grab = lens->convertPointTo({ 100, 130 }, nullptr);
    SyntheticTouches(*window).drag(grab, { grab.x + 50, grab.y + 50 });
    EXPECT_EQ(lens->center(), before);
}

TEST_F(HintViewTests, SoughtClipsUnderTheLensGlowAndComeBackWhenItLeaves)
{
    playWith(kViewItems);
    auto lens = lensInScene();
    auto rotor = clip("rotor");
    const auto normal = rotor->image();
    const Point at = drawnCentre("rotor");
    // The detection rectangle's centre over the rotor.
    const Rect d = lens->detectionRect();
    // The detection rectangle is not assumed to be centred on the lens, so the lens is shifted by
    // the gap between that rectangle's middle and the rotor. With the lens at (500, 300), the
    // rectangle's middle at (490, 280) and the rotor at (200, 400), the new centre is (210, 420).
    const Point over { lens->center().x + at.x - (d.origin.x + d.size.width / 2),
        lens->center().y + at.y - (d.origin.y + d.size.height / 2) };
    lens->setCenter(over);
    // Called by hand after each move, as setting the centre alone is not relied on to look for
    // clips.
    lens->detect();
    EXPECT_TRUE(lens->isGlowing(*rotor));
    EXPECT_NE(rotor->image(), normal);
    EXPECT_FALSE(lens->isGlowing(*clip("Vase")));
    lens->setCenter({ 140, 600 });
    lens->detect();
    EXPECT_FALSE(lens->isGlowing(*rotor));
    // The very same picture object as before the glow, not merely one that looks alike.
    EXPECT_EQ(rotor->image(), normal);
    // Back over the rotor; the end of the goggles puts every picture back.
    lens->setCenter(over);
    lens->detect();
    // The lens still lies over the rotor here, so the picture comes back through the reset and not
    // because the lens moved away.
    lens->resetMovieClipsHighLight();
    EXPECT_FALSE(lens->isGlowing(*rotor));
    EXPECT_EQ(rotor->image(), normal);
}

TEST_F(HintViewTests, TheThermometerIsNearUpTo99PointsAndHotAt100OnTopOfAnItem)
{
    playWith(kViewItems);
    std::vector<std::string> near;
    // The callback replaces the list on each report, so near holds the latest answer and not a sum
    // over the rows.
    auto thermo = std::make_shared<UIThermoHintView>(
        *SceneSession::open(), UIThermoHintView::kFrame, [&near](const UIThermoHintView::NearItems& items) {
            near.clear();
            for (const auto& item : items)
                near.push_back(item->name.value_or(""));
        });
    scene()->view()->addSubview(thermo);
    // The probe: the drawn centre plus (40, 40).
    const Point probe { drawnCentre("rotor").x + 40, drawnCentre("rotor").y + 40 };
    struct Row {
        double dx;
        bool isNear;
        double side;
    };
    // The limit is sharp: 99.9 points away is near, 100 is not. The expected side is 100 plus the
    // whole points of distance, so 99.9 gives 199, 100 gives 200 and 0 gives 100.
    const Row rows[] = { { 99.9, true, 199 }, { 100, false, 200 }, { 0, true, 100 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dx);
        // Moved along x only, so dx is the full distance between centre and probe.
        thermo->setCenter({ probe.x - row.dx, probe.y });
        thermo->updateView();
        EXPECT_EQ(!near.empty() && near[0] == "rotor_5", row.isNear);
        EXPECT_EQ(thermo->imageView->frame().size.width, row.side);
        // The picture changes size from its top-left corner, which stays put.
        EXPECT_EQ(thermo->imageView->frame().origin, (Point { 0, 0 }));
        EXPECT_EQ(thermo->imageView->image(), row.isNear ? thermo->thermoHotImage : thermo->thermoColdImage);
    }
}

TEST_F(HintViewTests, FlashCopiesSitWhereTheirClipsAreDrawnAndOneTapTakesEveryCopyUnderIt)
{
    playWith(kViewItems);
    auto flash = std::make_shared<UIFlashHintView>(*SceneSession::open(), Rect { { 0, 56 }, UIFlashHintView::kSize });
    auto delegate = std::make_shared<RecordingMaskDelegate>();
    flash->delegate = delegate;
    scene()->view()->addSubview(flash);
    flash->updateView();
    const auto sought = scene()->getCurrentlySeekingMovieClips();
    ASSERT_EQ(flash->copies().size(), sought.size());
    const auto& main = *scene()->mainMovieClip();
    // Copies are in the order of the sought clips, so index i pairs them. Frames are measured in
    // the main clip's coordinates, not those of the scene's view.
    for (std::size_t i = 0; i < sought.size(); ++i)
        EXPECT_EQ(flash->copies()[i]->frame(), UIHOGScene::drawnRectInLayer(*sought[i], main));
    // The key sits on the cup: a tap on it takes both copies and is passed on for each.
    const Rect key = UIHOGScene::drawnRectInLayer(*clip("KEY"), main);
    const Point on { key.origin.x + key.size.width / 2, key.origin.y + key.size.height / 2 };
    // Counted from the copies' frames before the tap, because a tapped copy is removed. The later
    // checks use this number and so hold for any overlap of two or more.
    std::size_t under = 0;
    for (const auto& copy : flash->copies())
        under += copy->frame().contains(on) ? 1 : 0;
    ASSERT_GE(under, 2u);
    flash->tapAt(on);
    EXPECT_EQ(delegate->taps.size(), under);
    EXPECT_EQ(flash->copies().size(), sought.size() - under);
    // A tap where no copy lies takes nothing and is not passed on.
    flash->tapAt({ 1000, 5 });
    EXPECT_EQ(delegate->taps.size(), under);
}

TEST_F(HintViewTests, TheLeftTwinIsTheSmallerXAndOnATieTheSecond)
{
    // Makes a clip with just the two things the choice depends on, its name and its x.
    auto placed = [](const std::string& name, double x) {
        auto data = std::make_shared<MovieClipData>();
        data->position = { x, 10 };
        auto made = std::make_shared<MovieClip>(data);
        made->setName(name);
        return made;
    };
    struct Row {
        double first, second;
        bool left;
        int answer; // 0 first, 1 second
    };
    // The first twin is the left one only when its x is strictly smaller. For 10 and 20 that is
    // the first, for 20 and 10 the second. At 10 and 10 the second counts as left, so asking for
    // the right one gives the first; the two answers always differ.
    const Row rows[] = { { 10, 20, true, 0 }, { 10, 20, false, 1 }, { 20, 10, true, 1 }, { 20, 10, false, 0 },
        { 10, 10, true, 1 }, { 10, 10, false, 0 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.first << "," << row.second << (row.left ? " left" : " right"));
        auto a = placed("instance1_bell_instance1", row.first);
        // At x 0 it lies left of both bells, yet must not be chosen, because its name is another
        // object's.
        auto other = placed("instance2_coin_instance1", 0);
        auto b = placed("instance3_bell_instance1", row.second);
        auto c = placed("instance4_bell_instance1", -50); // past the second: never looked at
        const std::vector<std::shared_ptr<MovieClip>> clips { a, other, b, c };
        EXPECT_EQ(UIFlashHintView::findLeftItem(row.left, clips, "bell"), row.answer == 0 ? a : b);
    }
    // A lone clip has no twin to compare with, so the answer is null even though its name matches.
    EXPECT_EQ(UIFlashHintView::findLeftItem(true, { placed("instance1_bell_instance1", 1) }, "bell"), nullptr);
    // The second name does not count as a bell, which leaves one match and again null.
    EXPECT_EQ(
        UIFlashHintView::findLeftItem(true, { placed("instance1_bell_instance1", 1), placed("x_Bell", 2) }, "bell"),
        nullptr);
}

TEST_F(HintViewTests, InParadoxTheSpotlightAndTheFlashPickTheVisibleTwin)
{
    for (int toss : { 0, 1 }) {
        SCOPED_TRACE(toss);
        // Each toss gets a fresh state, so the second play cannot inherit the first one's choice
        // of twin.
        resetSingletons();
        playParadoxWith({ "bell_1" }, toss);
        auto p = std::dynamic_pointer_cast<ParadoxHOGGameplay>(mode());
        ASSERT_NE(p, nullptr);
        auto left = p->_FTDItemsLeft["bell"], right = p->_FTDItemsRight["bell"];
        // Exactly one twin is hidden. Which one is left open, so the test follows the visible twin
        // for either toss.
        ASSERT_NE(left->isHidden(), right->isHidden());
        auto visible = left->isHidden() ? right : left;
        const Rect drawn = UIHOGScene::drawnRectInLayer(*visible, *scene()->view());
        auto target = bar()->chooseHintTarget();
        ASSERT_TRUE(target.has_value());
        // The spotlight's target is in the scene view's coordinates, while the flash copy below is
        // compared in the main clip's; the two rectangles must not be swapped.
        EXPECT_EQ(*target, (Point { drawn.origin.x + drawn.size.width / 2, drawn.origin.y + drawn.size.height / 2 }));
        auto flash
            = std::make_shared<UIFlashHintView>(*SceneSession::open(), Rect { { 0, 56 }, UIFlashHintView::kSize });
        scene()->view()->addSubview(flash);
        flash->updateView();
        // One copy for the pair: the hidden twin gets none, so the flash does not give its place
        // away.
        ASSERT_EQ(flash->copies().size(), 1u);
        EXPECT_EQ(flash->copies()[0]->frame(), UIHOGScene::drawnRectInLayer(*visible, *scene()->mainMovieClip()));
        manager()->hideHOGScene();
    }
}

} // namespace
} // namespace tessaly::test
