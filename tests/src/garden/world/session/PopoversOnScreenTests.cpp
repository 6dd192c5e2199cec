// The garden's popovers where a finger reaches them: on the 480 x 320 phone the placement buttons
// of a preview on the top row or at the edge stay inside the screen and out from under the bars;
// on the iPad the tap-to-finish bubbles of neighbouring buildings stand apart and under the open
// building drawer.
#include "garden/hud/IBuildingDrawer.h"
#include "garden/hud/ISOTopHudController.h"
#include "garden/world/ModeManager.h"
#include "garden/world/PlacementPopover.h"
#include "hog/scene/HOGManager.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"
#include "support/ReachableControls.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Window.h"
#include "window/WindowHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::test {
namespace {

class PopoversOnScreen : public GameSessionFixture {
protected:
    void play(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
};

// The drawn pieces of the top bar (its figures, buttons and the garden's name) on the screen.
void leavesOnScreen(const View& view, const View& screen, std::vector<Rect>& out)
{
    if (view.isHidden() || view.alpha() <= 0.01)
        return;
    if (view.subviews().empty())
        out.push_back(view.convertRectTo(view.bounds(), &screen));
    for (const auto& sub : view.subviews())
        leavesOnScreen(*sub, screen, out);
}

class PhonePlacementPopover : public PopoversOnScreen {
protected:
    // Every button of the popover is whole: inside the screen, reached by a finger, and no piece of
    // the top bar drawn over it.
    void expectButtonsWhole(PlacementPopover& popover, std::size_t atLeast)
    {
        View& screen = session().host().window();
        expectControlsReachable(*popover.view(), screen, atLeast);
        std::vector<Rect> bar;
        leavesOnScreen(*ISOTopHudController::sharedInstance()->view(), screen, bar);
        for (Button* button : { popover.acceptButton.get(), popover.flipButton.get(), popover.cancelButton.get() }) {
            if (button->isHidden())
                continue;
            // Half a point of the edges aside: what rounding to pixels leaves.
            Rect shown = button->convertRectTo(button->bounds(), &screen);
            shown = { shown.x() + 0.5, shown.y() + 0.5, shown.size.width - 1, shown.size.height - 1 };
            for (const Rect& piece : bar)
                EXPECT_FALSE(piece.intersects(shown))
                    << button->accessibilityIdentifier() << " at " << shown.x() << "," << shown.y()
                    << " under a piece at " << piece.x() << "," << piece.y() << " " << piece.size.width << "x"
                    << piece.size.height;
        }
    }

    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.device = "phone1x";
        return options;
    }
};

// The pavilion's preview on the garden's top row: the accept, flip and "x" buttons, before and
// after the purchase, are inside the screen and the finger's steps reach them.
TEST_F(PhonePlacementPopover, ThePlacementButtonsStayWhereAFingerReachesThem)
{
    struct Place {
        const char* name;
        int x;
        int z;
        bool placeable;
    };
    // Beside the fountain on the top corner: their anchors put the buttons under the garden's name
    // and the top bar.
    // and the top corner itself, over the fountain (red: the buttons are only seen).
    const Place places[] = { { "top corner", 0, 0, false }, { "top row, left of the fountain", 0, 2, true },
        { "top row, right of it", 2, 0, true } };
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        play("force-garden-mode create 1201\nadvance 1\ngarden-drag preview " + std::to_string(place.x) + " "
            + std::to_string(place.z) + "\nadvance 1\n");
        PlacementPopover& popover = ModeManager::sharedInstance()->placementPopover();
        ASSERT_TRUE(popover.isShown());
        expectButtonsWhole(popover, 2);
        if (place.placeable) {
            play("garden-press placement.acceptButton\nwait notification activateIsoLayer within 20\nadvance 0.5\n");
            ASSERT_TRUE(popover.isShown());
            expectButtonsWhole(popover, 1);
        }
        play("garden-press placement.cancelButton\nadvance 1\n");
    }
}

} // namespace
} // namespace tessaly::test

namespace tessaly::test {
namespace {

// The tap-to-finish bubbles on the garden layer, in their stacking order.
std::vector<View*> bubbles(View& layer)
{
    std::vector<View*> found;
    for (const auto& sub : layer.subviews())
        if (!sub->isHidden() && sub->accessibilityIdentifier() == "TapToFinish")
            found.push_back(sub.get());
    return found;
}

// Three pavilions bought side by side with the server's clock held, then let go: their four
// bubbles (the demo's pagoda too) do not cover one another, and the building drawer opened over
// the garden covers the bubbles under it instead of the bubbles standing on its tab row.
TEST_F(PopoversOnScreen, NeighbouringTapToFinishBubblesStandApartAndUnderTheDrawer)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\nserver clock 1300000000\n");
    for (const char* cell : { "6 6", "6 8", "8 6" })
        play(std::string("force-garden-mode create 1201\nadvance 1\ngarden-drag preview ") + cell
            + "\nadvance 1\ngarden-press placement.acceptButton\nwait notification activateIsoLayer within 20\n"
              "advance 0.5\ngarden-press placement.cancelButton\nadvance 1\n");
    play("garden-press bar.homeButton\nadvance 1\nserver clock 1300000400\nconstruction-wait 1201 within 500\n"
         "advance 2\n");
    View& layer = *ViewManager::sharedInstance()->isoLayer();
    const auto shown = bubbles(layer);
    ASSERT_GE(shown.size(), 3u);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->frame().intersects(shown[j]->frame())) << i << " and " << j;

    play("tap id:bottomHud.buildButton\nadvance 2\n");
    View& screen = session().host().window();
    auto hog = HOGManager::existingInstance();
    ASSERT_TRUE(hog && hog->buildingDrawer());
    View& drawer = *hog->buildingDrawer()->view();
    const Rect drawerOnScreen = drawer.convertRectTo(drawer.bounds(), &screen);
    std::size_t covered = 0;
    for (View* bubble : bubbles(layer)) {
        const Rect onScreen = bubble->convertRectTo(bubble->bounds(), &screen);
        if (!onScreen.intersects(drawerOnScreen))
            continue;
        ++covered;
        View* hit = screen.hitTest(onScreen.intersection(drawerOnScreen).center());
        EXPECT_TRUE(hit && hit->isDescendantOf(&drawer))
            << "a bubble stands on the drawer at " << onScreen.x() << "," << onScreen.y();
    }
    EXPECT_GE(covered, 1u) << "the drawer covers part of the garden's bubbles";
}

// On the 480 x 320 phone two pavilions bought on the top row beside the fountain finish together:
// their tap-to-finish bubbles stand apart, and neither stands under the top bar or the garden's
// name, where a finger on the check would land on the bar.
TEST_F(PhonePlacementPopover, TopRowTapToFinishBubblesStandClearOfTheTopBar)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\nserver clock 1300000000\n");
    for (const char* cell : { "0 2", "2 0" })
        play(std::string("force-garden-mode create 1201\nadvance 1\ngarden-drag preview ") + cell
            + "\nadvance 1\ngarden-press placement.acceptButton\nwait notification activateIsoLayer within 20\n"
              "advance 0.5\ngarden-press placement.cancelButton\nadvance 1\n");
    play("garden-press bar.homeButton\nadvance 1\nserver clock 1300000400\nconstruction-wait 1201 within 500\n"
         "advance 2\n");
    View& layer = *ViewManager::sharedInstance()->isoLayer();
    View& screen = session().host().window();
    const auto shown = bubbles(layer);
    ASSERT_GE(shown.size(), 2u);
    std::vector<Rect> bar;
    leavesOnScreen(*ISOTopHudController::sharedInstance()->view(), screen, bar);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->frame().intersects(shown[j]->frame())) << i << " and " << j;
        const Rect onScreen = shown[i]->convertRectTo(shown[i]->bounds(), &screen).insetBy(0.5, 0.5);
        for (const Rect& piece : bar)
            EXPECT_FALSE(piece.intersects(onScreen))
                << "bubble " << i << " at " << onScreen.x() << "," << onScreen.y()
                << " under a piece of the top bar at " << piece.x() << "," << piece.y();
    }
    expectControlsReachable(*shown.front(), screen, 1);
}

// The words of a view's shown labels on the screen.
void labelsOnScreen(const View& view, const View& screen, std::vector<std::pair<std::string, Rect>>& out)
{
    if (view.isHidden() || view.alpha() <= 0.01)
        return;
    if (auto* label = dynamic_cast<const Label*>(&view); label && !label->text().empty())
        out.push_back({ label->text(), view.convertRectTo(view.bounds(), &screen) });
    for (const auto& sub : view.subviews())
        labelsOnScreen(*sub, screen, out);
}

// The pavilion's status bubble opened with the garden as it stands after the start and pushed up a
// little, on the iPad and on the phones: its anchor is under the garden's name, yet no piece of the
// top bar or the name's ribbon is drawn over its texts ("等级 1" stays readable).
class StatusBubbleOnScreen : public PopoversOnScreen, public ::testing::WithParamInterface<const char*> {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.device = GetParam();
        return options;
    }
    void expectTextsClearOfTheTopBar();
};

TEST_P(StatusBubbleOnScreen, TheStatusBubbleOpensClearOfTheTopBar)
{
    ASSERT_TRUE(session().runToReady());
    play("close-start-popups\nadvance 1\n");
    for (const char* pushed : { "", "drag 300,300 300,250 steps 8 seconds 0.5\nadvance 1\n" }) {
        SCOPED_TRACE(*pushed ? "pushed up" : "as it stands");
        play(std::string(pushed) + "garden-tap 2 2\nwait view id:BuildingStatus within 2\nadvance 0.5\n");
        expectTextsClearOfTheTopBar();
        play("garden-tap 5 9\nadvance 0.5\n");
    }
}

void StatusBubbleOnScreen::expectTextsClearOfTheTopBar()
{
    View& screen = session().host().window();
    View* bubble = screen.viewWithAccessibilityIdentifier("BuildingStatus");
    ASSERT_NE(bubble, nullptr);
    std::vector<std::pair<std::string, Rect>> texts;
    labelsOnScreen(*bubble, screen, texts);
    ASSERT_FALSE(texts.empty());
    std::vector<Rect> bar;
    leavesOnScreen(*ISOTopHudController::sharedInstance()->view(), screen, bar);
    for (const auto& [words, shown] : texts)
        for (const Rect& piece : bar)
            EXPECT_FALSE(piece.intersects(shown.insetBy(0.5, 0.5)))
                << "\"" << words << "\" at " << shown.x() << "," << shown.y() << " under a piece of the top bar at "
                << piece.x() << "," << piece.y() << " " << piece.size.width << "x" << piece.size.height;
}

// The great wall placed from the inventory at the garden's right side, where its bubble's anchor
// lies near the screen's edge on a phone: the bubble stays inside the screen and its button, which
// asks for the wonder's popup, is where a finger reaches it.
TEST_P(StatusBubbleOnScreen, AWondersBubbleAtTheGardensSideStaysInsideTheScreen)
{
    ASSERT_TRUE(session().runToReady());
    play("close-start-popups\nadvance 1\nforce-garden-mode inventory 1301\nadvance 1\ngarden-drag preview 7 0\n"
         "advance 0.5\ngarden-press placement.acceptButton\nwait notification activateIsoLayer within 20\n"
         "advance 1\ntap id:modeHomeButton\nadvance 1\ngarden-tap 8 1\nwait view id:BuildingStatus within 2\n"
         "advance 0.5\n");
    View& screen = session().host().window();
    View* bubble = screen.viewWithAccessibilityIdentifier("BuildingStatus");
    ASSERT_NE(bubble, nullptr);
    const Rect onScreen = bubble->convertRectTo(bubble->bounds(), &screen).insetBy(0.5, 0.5);
    EXPECT_TRUE(screen.bounds().intersection(onScreen) == onScreen)
        << "the bubble at " << onScreen.x() << "," << onScreen.y() << " " << onScreen.size.width << "x"
        << onScreen.size.height;
    expectControlsReachable(*bubble, screen, 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, StatusBubbleOnScreen, ::testing::Values("ipad", "phone1x", "phone"),
    [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace tessaly::test
