/*
 * Checks the scene view on two kinds of device: how it lays out the root clip, which clip a tap
 * hits, when repeated misses open the popup, and how the dark mask and a running hint interfere. A
 * tap's outcome is seen from outside: a hit arrives as a notification and lands in hits, a miss as
 * a sound recorded by the base fixture. Tests lay the scene out before tapping, either in scene
 * coordinates or through a window with synthetic touches. The clock is moved by hand, so the
 * intervals between taps are exact.
 */
#include "ScenePlayFixture.h"

#include "audio/SoundNames.h"
#include "hog/play/TakeItEasyPopup.h"
#include "hog/scene/UIMaskedView.h"
#include "ui/ImageView.h"
#include "ui/SyntheticTouches.h"
#include "ui/Window.h"

namespace tessaly::test {
namespace {

// The scene view laid out with "fx_scene" on the device of the test.
class SceneViewFixture : public ScenePlayFixture {
protected:
    explicit SceneViewFixture(bool pad)
        : ScenePlayFixture(pad)
    {
        m_tree = readFixture(content::FixtureScenes::kScene);
        tapped = NotificationCenter::defaultCenter().observe(
            UIHOGScene::kValidMovieClipTapped, nullptr, [this](const Notification& n) {
                hits.push_back(UIHOGScene::clipOf(n.userInfo[UIHOGScene::kMovieClipKey]));
            });
    }
    void layOut(int type = UIHOGScene::kTypeNormal)
    {
        // Every touchable clip is switched on after the layout, so a test that wants one off must
        // do it after layOut(), and again after a second layOut().
        scene()->initializeScene(m_tree.root, m_tree.touchable, type);
        for (const auto& clip : m_tree.touchable)
            clip->setClipInteractionEnabled(true);
    }
    std::shared_ptr<UIHOGScene> scene() { return UIHOGScene::sharedInstance(); }
    std::shared_ptr<MovieClip> clip(const char* name) { return find(m_tree.root, name); }
    // Searches depth first, parent before children, for the exact name; an unnamed clip never
    // matches. Returns null if nothing matches, so a clip renamed by a test can't be found by its
    // old name.
    static std::shared_ptr<MovieClip> find(const std::shared_ptr<MovieClip>& from, std::string_view name)
    {
        if (!from)
            return nullptr;
        if (from->_name() == name)
            return from;
        for (const auto& child : from->children()) {
            if (auto found = find(child, name))
                return found;
        }
        return nullptr;
    }
    // The name of the last hit, or "" for none since the last call.
    std::string tap(Point p)
    {
        // Goes straight to the tap rule, past the scroll view and the mask.
        hits.clear();
        scene()->handleSceneTouch(p);
        return hits.empty() || !hits.back() ? std::string() : hits.back()->_name().value_or("");
    }
    // A miss plays the close-popup sound, so counting it counts the misses since sounds was last
    // cleared.
    int misses() const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), sounds::kClosePopup)); }

    std::vector<std::shared_ptr<MovieClip>> hits;
    ObserverToken tapped;
};

class PadSceneView : public SceneViewFixture {
protected:
    PadSceneView()
        : SceneViewFixture(true)
    {
    }
};

class WideSceneView : public SceneViewFixture {
protected:
    WideSceneView()
        : SceneViewFixture(false)
    {
    }
};

constexpr const char* kVase = "instance1_Vase_instance1";
constexpr const char* kCup = "instance2_cup_instance1";
constexpr const char* kLamp = "instance4_anim_Lamp_instance1";

TEST_F(PadSceneView, LaysTheRootOutAtTheTopWithoutScrollViewOrCurtains)
{
    layOut();
    auto view = scene()->view();
    EXPECT_EQ(m_tree.root->frame(), (Rect { { 0, 56 }, { 1024, 591 } }));
    EXPECT_EQ(view->subviews().front().get(), m_tree.root.get());
    EXPECT_EQ(scene()->zoomView(), nullptr);
    EXPECT_EQ(scene()->maskView(), nullptr);
    ASSERT_NE(scene()->darkView(), nullptr);
    // The dark view spans y 50 to 660, so it covers the root's 56 to 647, and it lies last, above
    // the other subviews, though hidden.
    EXPECT_EQ(scene()->darkView()->frame(), (Rect { { 0, 50 }, { 1024, 610 } }));
    EXPECT_TRUE(scene()->darkView()->isHidden());
    EXPECT_EQ(view->subviews().back(), scene()->darkView());
}

TEST_F(WideSceneView, LaysTheRootInAScrollViewBetweenCurtainsAndADarkSceneUnderItsMask)
{
    layOut(UIHOGScene::kTypeDark);
    auto view = scene()->view();
    ASSERT_NE(scene()->zoomView(), nullptr);
    EXPECT_EQ(scene()->zoomView()->frame(), (Rect { { 0, 56 }, { 1152, 600 } }));
    EXPECT_EQ(view->subviews().front(), scene()->zoomView());
    EXPECT_EQ(m_tree.root->superview(), scene()->zoomView().get());
    EXPECT_EQ(m_tree.root->frame(), (Rect { { 65, 0 }, { 1089, 600 } }));
    std::vector<Rect> curtains;
    for (const auto& sub : m_tree.root->subviews()) {
        if (!std::dynamic_pointer_cast<MovieClip>(sub))
            curtains.push_back(sub->frame());
    }
    // In the root's own space the right curtain runs from 1024 to 1089, the root's width; the left
    // one lies outside it, from -65 to 0. With the root at x 65, the left curtain fills the scroll
    // content from 0 to 65.
    EXPECT_EQ(curtains, (std::vector<Rect> { { { 1024, 0 }, { 65, 600 } }, { { -65, 0 }, { 65, 600 } } }));
    ASSERT_NE(scene()->maskView(), nullptr);
    EXPECT_EQ(view->subviews().at(1), scene()->maskView());
    EXPECT_EQ(scene()->maskView()->frame(), (Rect { { -626, -375 }, { 2505, 1500 } }));
    EXPECT_EQ(scene()->maskView()->rectSize(), 600);
    EXPECT_EQ(scene()->darkView()->frame(), (Rect { { 0, 50 }, { 1152, 610 } }));
    // A normal scene after it takes the mask away.
    layOut();
    EXPECT_EQ(scene()->maskView(), nullptr);
}

TEST_F(PadSceneView, TimecapIsHiddenAtLevelOneOnly)
{
    auto cup = clip(kCup);
    // Renamed before the layout, which is when clips get hidden. The cup lies deeper than level
    // one, so it stays visible with "timecap" in its name. The pointer is kept because clip(kCup)
    // would no longer find it.
    cup->setName(std::string("cup_timecap"));
    layOut();
    EXPECT_TRUE(clip("timecap")->isHidden());
    EXPECT_FALSE(cup->isHidden());
    EXPECT_FALSE(clip(kVase)->isHidden());
}

TEST_F(PadSceneView, TheHitTestPicksTheDeepestLevelThenTheLaterClip)
{
    layOut();
    clip("instance3_KEY_instance1")->setClipInteractionEnabled(false);
    // The vase is drawn at (292, 248), 16 square; its cup at (298, 264), 8 square.
    EXPECT_EQ(tap({ 300, 256 }), kVase);
    EXPECT_EQ(tap({ 302, 264 }), kCup); // both meet the tap square: the deeper level wins
    clip(kCup)->level = clip(kVase)->level;
    EXPECT_EQ(tap({ 302, 264 }), kCup); // equal levels: the later in the list
    clip(kCup)->setName(std::string("bg_cup"));
    EXPECT_EQ(tap({ 302, 264 }), kVase); // a "bg" clip is never hit
    // The cup is out by its name by now, so with the vase off nothing is left to hit; then the
    // vase is on again but without an image, which rules it out too.
    clip(kVase)->setClipInteractionEnabled(false);
    EXPECT_EQ(tap({ 302, 258 }), "");
    clip(kVase)->setClipInteractionEnabled(true);
    clip(kVase)->setImage(nullptr);
    EXPECT_EQ(tap({ 302, 258 }), "");
}

TEST_F(PadSceneView, TapsOutsideThePlayRectangleAreDroppedSilently)
{
    layOut();
    struct Case {
        Point p;
        int misses;
    };
    // The play rectangle reaches further down than the art: y 700 lies below the root's bottom
    // edge at 647 and still counts as a miss, while 40 and 710 make no sound.
    for (const Case& c : { Case { { 500, 40 }, 0 }, Case { { 500, 710 }, 0 }, Case { { 500, 700 }, 1 } }) {
        sounds.clear();
        EXPECT_EQ(tap(c.p), "");
        EXPECT_EQ(misses(), c.misses) << c.p.x << "," << c.p.y;
    }
}

TEST_F(PadSceneView, TheDrawnVaseIsHitAndItsDoubledPlaceIsNot)
{
    layOut();
    EXPECT_EQ(tap({ 300, 256 }), kVase);
    // Where the frame taken in the clip's own space would put it: (2 * 292, 56 + 2 * 192).
    EXPECT_EQ(tap({ 592, 448 }), "");
    // The vase sits at (292, 192) in the root, whose origin is (0, 56): 192 + 56 = 248.
    EXPECT_EQ(UIHOGScene::drawnRectInLayer(*clip(kVase), *scene()->view()), (Rect { { 292, 248 }, { 16, 16 } }));
}

TEST_F(WideSceneView, TheDrawnVaseIsHitAtZoomTwoWithAnOffset)
{
    layOut();
    auto zoom = scene()->zoomView();
    zoom->setZoomScale(2.0, false);
    zoom->setContentOffset({ 300, 200 }, false);
    // The vase's centre, carried through the root and the zoomed, scrolled scroll view.
    const Point centre = m_tree.root->convertPointTo({ 300, 200 }, scene()->view().get());
    const Rect drawn = UIHOGScene::drawnRectInLayer(*clip(kVase), *scene()->view());
    EXPECT_DOUBLE_EQ(drawn.size.width, 32);
    EXPECT_DOUBLE_EQ(drawn.center().x, centre.x);
    EXPECT_DOUBLE_EQ(drawn.center().y, centre.y);
    EXPECT_EQ(tap(centre), kVase);
    EXPECT_EQ(tap({ 65 + 2 * 292 + 8, 56 + 2 * 192 + 8 }), "");
}

TEST_F(PadSceneView, RandomTapsOnThePadOpenThePopupAtTheSecondQuickMiss)
{
    layOut();
    advance(2);
    tap({ 500, 600 }); // 2 s after the start
    EXPECT_EQ(m_views->getPopupIfOpen(TakeItEasyPopup::kClassName), nullptr);
    // Intervals of 2 and 2 seconds, the first counted from the start, are enough on the pad;
    // opening the popup empties the list.
    advance(2);
    tap({ 500, 600 });
    EXPECT_NE(m_views->getPopupIfOpen(TakeItEasyPopup::kClassName), nullptr);
    EXPECT_TRUE(scene()->isShowingTakeItEasyPopup);
    EXPECT_TRUE(scene()->tapTimeDiffArray().empty());
}

TEST_F(PadSceneView, MissesThreeSecondsApartNeverOpenThePopupAndALongPauseEmptiesTheList)
{
    layOut();
    for (int i = 0; i < 5; ++i) {
        advance(3);
        tap({ 500, 600 });
    }
    EXPECT_EQ(m_views->getPopupIfOpen(TakeItEasyPopup::kClassName), nullptr);
    // Five misses leave one interval, not five, and 3 + 3 = 6 isn't quick enough where 2 + 2 = 4
    // is.
    EXPECT_EQ(scene()->tapTimeDiffArray(), std::vector<double> { 3 });
    advance(5);
    tap({ 500, 600 });
    EXPECT_TRUE(scene()->tapTimeDiffArray().empty());
    // A hit empties the list but the next miss still measures from the miss before it.
    advance(1);
    tap({ 500, 600 });
    advance(1);
    EXPECT_EQ(tap({ 300, 256 }), kVase);
    EXPECT_TRUE(scene()->tapTimeDiffArray().empty());
    advance(1);
    tap({ 500, 600 });
    // One second from miss to hit and one from hit to miss: 2, not 1.
    EXPECT_EQ(scene()->tapTimeDiffArray(), std::vector<double> { 2 });
}

TEST_F(WideSceneView, RandomTapsElsewhereNeedFourIntervalsAndSumOnlyTheFirstTwo)
{
    layOut();
    // The first two add up to 4, which is quick enough although all four make 12. The popup must
    // still wait for the fourth tap, which the check at the top of the loop proves.
    const double gaps[] = { 2, 2, 4, 4 };
    for (double gap : gaps) {
        EXPECT_EQ(m_views->getPopupIfOpen(TakeItEasyPopup::kClassName), nullptr);
        advance(gap);
        tap({ 500, 600 });
    }
    EXPECT_NE(m_views->getPopupIfOpen(TakeItEasyPopup::kClassName), nullptr);
    // Taps are ignored while it shows.
    sounds.clear();
    tap({ 500, 600 });
    EXPECT_EQ(misses(), 0);
}

TEST_F(WideSceneView, TheMaskTakesTapsInItsClearSquareAndClampsItsDrag)
{
    layOut(UIHOGScene::kTypeDark);
    auto mask = scene()->maskView();
    sounds.clear();
    // A tap in the dark part is kept by the mask, so the scene doesn't even count a miss.
    mask->tapAt({ 100, 100 });
    EXPECT_EQ(misses(), 0);
    // The clear square's centre lies over the scene point (626, 375).
    mask->tapAt({ 1252, 750 });
    EXPECT_EQ(misses(), 1);
    // A drag that starts in the clear square moves the mask's centre, held to x 0 on the left and
    // y 645 at the bottom however far it goes. Once the finger is outside the square the move ends
    // and the centre stays.
    mask->dragAt(GestureRecognizer::State::Began, { 1252, 750 }, { -5000, 0 });
    EXPECT_TRUE(mask->moveStart());
    EXPECT_DOUBLE_EQ(mask->center().x, 0);
    mask->dragAt(GestureRecognizer::State::Changed, { 1252, 750 }, { 0, 5000 });
    EXPECT_DOUBLE_EQ(mask->center().y, 645);
    mask->dragAt(GestureRecognizer::State::Changed, { 10, 10 }, { 0, -5000 });
    EXPECT_FALSE(mask->moveStart());
    EXPECT_DOUBLE_EQ(mask->center().y, 645);
}

TEST_F(PadSceneView, SoughtClipsMatchTheListedItemsIgnoringCaseAndSkipDummies)
{
    loadSceneRecord(1);
    // Index 3 is lamp_4. The record must be loaded first, as loading fills these slots.
    sceneModel()->itemsCurrentlySeeking()[3] = SceneModel::getDummyItem();
    layOut();
    std::vector<std::string> names;
    for (const auto& c : scene()->getCurrentlySeekingMovieClips())
        names.push_back(c->getObjectName());
    // Listed: vase, cup, key, (dummy), rotor, fan; the lamp's slot holds the dummy.
    EXPECT_EQ(names, (std::vector<std::string> { "Vase", "cup", "KEY", "rotor", "fan" }));
}

TEST_F(WideSceneView, NothingZoomsWhileAHintRuns)
{
    layOut();
    EXPECT_EQ(scene()->viewForZoomingInScrollView(*scene()->zoomView()), m_tree.root.get());
    HogBottomHudController::getInstance()->setHintRunning(true);
    EXPECT_EQ(scene()->viewForZoomingInScrollView(*scene()->zoomView()), nullptr);
}

// Fingers on a window: through the scroll view (which hands its touches on) and past the dark mask.
TEST_F(WideSceneView, FingersReachTheTapRuleThroughTheScrollViewAndTheMaskKeepsItsOwn)
{
    auto window = std::make_shared<Window>(Rect { { 0, 0 }, { 1152, 768 } });
    window->addSubview(scene()->view());
    layOut();
    // The tap square is 30 wide here: the vase's cup and key would win over it.
    clip(kCup)->setClipInteractionEnabled(false);
    clip("instance3_KEY_instance1")->setClipInteractionEnabled(false);
    SyntheticTouches touches(*window);
    // drawnRectInLayer answers in the scene view's space, while the fingers act on the window, so
    // the centre is carried over first.
    const Point vase = scene()->view()->convertPointTo(
        UIHOGScene::drawnRectInLayer(*clip(kVase), *scene()->view()).center(), nullptr);
    hits.clear();
    touches.tap(vase);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->_name(), kVase);
    sounds.clear();
    touches.tap({ 500, 600 });
    EXPECT_EQ(misses(), 1);

    layOut(UIHOGScene::kTypeDark);
    sounds.clear();
    hits.clear();
    // The clear square is centred on the scene point (626, 375); (40, 100) lies under the dark part.
    touches.tap({ 40, 100 });
    EXPECT_EQ(misses(), 0);
    EXPECT_TRUE(hits.empty());
    // The clear square is 600 wide, so it spans x 326 to 926: 40 is outside, 626 inside, where the
    // tap reaches the scene and misses.
    touches.tap({ 626, 375 });
    EXPECT_EQ(misses(), 1);
    window.reset();
}

} // namespace
} // namespace tessaly::test
