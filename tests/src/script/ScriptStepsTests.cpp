/*
 * Drives a small settings menu with script text and checks the views, the loop's clock and the
 * outcome afterwards. Steps that stand for a finger find their view by selector and go through the
 * window's hit test, so a button's counter moves only if a touch could have reached it. Waits and
 * advances move the manual clock, letting timers, layout and probed work run on the way. A step
 * that fails ends the run with status 1 and its line, so several scripts begin with a step that
 * passes, to show that the right line is named.
 */
#include "ScriptFixture.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "script/ViewSelector.h"
#include "support/ScreenChecks.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/LayoutOwner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>

namespace tessaly::test {
namespace {

// A layout as the game loads one: an owner with outlets, a root named by the layout.
class MenuOwner : public LayoutOwner {
public:
    MenuOwner()
    {
        // These names must match the outlet and action attributes in kMenuLayout; loading then
        // fills the members, which are null until then.
        outlet("view", root);
        outlet("closeButton", closeButton);
        action("closePressed:", [this](Control&) { ++closes; });
    }
    std::shared_ptr<View> root;
    std::shared_ptr<Button> closeButton;
    int closes = 0;
};

// Frames count from the parent: 300 + 150 and 200 + 200 put the button at 450,400 in the window.
// The menu fills x 300 to 700 and y 200 to 500, which matters to tests that place other views
// beside it.
constexpr const char* kMenuLayout = R"(<layout>
  <View frame="300,200,400,300" outlet="view">
    <Label frame="20,20,360,40" text="设置"/>
    <Button frame="150,200,100,44" title="关闭" tag="7" outlet="closeButton" action="closePressed:" event="touchUpInside"/>
  </View>
</layout>)";

class ScriptStepsTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        // Loading has to come first: it fills m_menu.root, which is added to the window below. The
        // name given here is the one that layout: selectors and screen.0.layout go by.
        auto views = LayoutLoader::loadFromString(kMenuLayout, m_menu, "SettingsMenu");
        ASSERT_TRUE(views) << views.error();
        m_window->addSubview(m_menu.root);
    }

    ScriptOutcome run(const std::string& text) { return m_player.runText(text); }

    MenuOwner m_menu;
};

struct SelectorCase {
    const char* label;
    const char* selector;
    const char* expectClass; // nullptr: no match
};

void PrintTo(const SelectorCase& c, std::ostream* os)
{
    *os << c.label;
}

class ViewSelectorTest : public ScriptStepsTest, public ::testing::WithParamInterface<SelectorCase> { };

TEST_P(ViewSelectorTest, FindsTheViewOnScreen)
{
    const auto& c = GetParam();
    auto selector = ViewSelector::parse(c.selector);
    ASSERT_TRUE(selector) << selector.error();
    View* view = selector->find(*m_window);
    if (!c.expectClass) {
        EXPECT_EQ(view, nullptr);
        return;
    }
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->className(), c.expectClass);
}

// A slash narrows the search part by part: chain finds the button inside the menu's layout, while
// chainMiss finds nothing because the label holds no button. A word without a prefix is read as an
// id.
INSTANTIATE_TEST_SUITE_P(Selectors, ViewSelectorTest,
    ::testing::Values(SelectorCase { "layout", "layout:SettingsMenu", "View" },
        SelectorCase { "outlet", "outlet:closeButton", "Button" }, SelectorCase { "tag", "tag:7", "Button" },
        SelectorCase { "className", "class:Label", "Label" }, SelectorCase { "labelText", "text:设置", "Label" },
        SelectorCase { "buttonTitle", "text:关闭", "Button" },
        SelectorCase { "chain", "layout:SettingsMenu/class:Button", "Button" },
        SelectorCase { "chainMiss", "class:Label/class:Button", nullptr },
        SelectorCase { "unknownId", "id:nothing", nullptr }, SelectorCase { "bareWordIsId", "nothing", nullptr }),
    [](const auto& info) { return info.param.label; });

TEST_F(ScriptStepsTest, HiddenViewsAndTheirSubviewsAreNotFound)
{
    // The button itself is not marked hidden; the search has to give up at its hidden parent.
    m_menu.root->setHidden(true);
    auto selector = *ViewSelector::parse("outlet:closeButton");
    EXPECT_EQ(selector.find(*m_window), nullptr);
    // Malformed selectors are refused by parse rather than left to match nothing: a tag must be a
    // number, an id must not be empty.
    EXPECT_FALSE(ViewSelector::parse("tag:seven"));
    EXPECT_FALSE(ViewSelector::parse("id:"));
}

TEST_F(ScriptStepsTest, TapGoesThroughHitTestingToTheButtonsAction)
{
    auto outcome = run("tap layout:SettingsMenu/outlet:closeButton\ntap text:关闭 taps 2\n");
    EXPECT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(m_menu.closes, 3);
}

TEST_F(ScriptStepsTest, TapOnACoveredViewFailsNamingWhatCoversIt)
{
    // Added last and as large as the window, the cover is on top wherever the button is tapped.
    auto cover = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
    cover->setAccessibilityIdentifier("popupShade");
    m_window->addSubview(cover);
    auto outcome = run("# covered\ntap outlet:closeButton\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.line, 2);
    EXPECT_NE(outcome.message.find("popupShade"), std::string::npos) << outcome.message;
    EXPECT_EQ(m_menu.closes, 0);
    // force-press reaches the control's action without a finger, for unit-level checks.
    EXPECT_TRUE(run("force-press outlet:closeButton").ok());
    EXPECT_EQ(m_menu.closes, 1);
    EXPECT_EQ(run("press outlet:closeButton").status, 1) << "no step presses without a finger under a plain name";
}

// Every step that stands for a finger finds its control through the hit test: a control that is
// hidden (or in a hidden view), outside the screen or covered does not answer, and the step says why.
TEST_F(ScriptStepsTest, AFingerReachesOnlyWhatIsShownOnTheScreenAndOnTop)
{
    auto button = std::make_shared<Button>();
    button->setAccessibilityIdentifier("probe");
    int presses = 0;
    button->addTarget([&](Control&) { ++presses; }, ControlEventTouchUpInside);
    auto holder = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
    holder->addSubview(button);
    m_window->addSubview(holder);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* said;
    };
    // The screen is 1024 wide, so x 1100 is wholly past it. In the last case the button reaches
    // from y 100 to 140 while its holder ends at 110: a touch below that misses the holder and so
    // does not get to the button inside it.
    const Case cases[] = {
        { "shown",
            [&] {
                button->setFrame({ 100, 100, 80, 40 });
            },
            nullptr },
        { "hidden holder", [&] { holder->setHidden(true); }, "no view on screen" },
        { "off the screen",
            [&] {
                button->setFrame({ 1100, 100, 80, 40 });
            },
            "outside the screen" },
        // The holder is only as tall as the button's top: the button lies outside its parent.
        { "outside its parent",
            [&] {
                holder->setFrame({ 0, 0, 1024, 110 });
            },
            "covered" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same shown state; without the reset, the hidden holder of the
        // second case would spoil the ones after it.
        holder->setHidden(false);
        holder->setFrame({ 0, 0, 1024, 768 });
        button->setFrame({ 100, 100, 80, 40 });
        c.arrange();
        const int before = presses;
        auto outcome = run("tap id:probe\n");
        if (!c.said) {
            EXPECT_TRUE(outcome.ok()) << outcome.message;
            EXPECT_EQ(presses, before + 1);
        } else {
            EXPECT_EQ(outcome.status, 1);
            EXPECT_NE(outcome.message.find(c.said), std::string::npos) << outcome.message;
            EXPECT_EQ(presses, before);
        }
    }
}

TEST_F(ScriptStepsTest, DragAndPinchReachTheRealRecognisers)
{
    auto garden = std::make_shared<View>(Rect { 0, 0, 300, 300 });
    garden->setAccessibilityIdentifier("garden");
    // Index 0 puts the garden beneath the menu; it ends at x 300, where the menu begins, so the
    // two do not overlap.
    m_window->insertSubview(garden, 0);
    Point moved;
    double scale = 0;
    auto pan = std::make_shared<PanGestureRecognizer>(
        [&](GestureRecognizer& r) { moved = static_cast<PanGestureRecognizer&>(r).translationInView(nullptr); });
    auto pinch = std::make_shared<PinchGestureRecognizer>(
        [&](GestureRecognizer& r) { scale = static_cast<PinchGestureRecognizer&>(r).scale(); });
    // With one finger at most, the pinch's two fingers do not feed the pan, and moved keeps the
    // drag's result.
    pan->maximumNumberOfTouches = 1;
    garden->addGestureRecognizer(pan);
    garden->addGestureRecognizer(pinch);
    auto outcome = run("drag 100,100 160,140 steps 4\npinch id:garden 50 100\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    // 160 - 100 and 140 - 100: the whole way, not the last of the 4 steps. The pinch's spread from
    // 50 to 100 gives the scale 2.
    EXPECT_DOUBLE_EQ(moved.x, 60);
    EXPECT_DOUBLE_EQ(moved.y, 40);
    EXPECT_NEAR(scale, 2.0, 1e-9);
}

TEST_F(ScriptStepsTest, WaitsMoveTheClockOnlyAsFarAsNeeded)
{
    const double start = loop().time();
    loop().performAfterDelay(2.0, [] { NotificationCenter::defaultCenter().post("system_ready"); });
    auto outcome = run("wait notification system_ready within 5\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    // The clock moves in ticks, so the wait may end about 0.05 s after the post at 2.0, but must
    // not run on to its limit of 5.
    EXPECT_NEAR(loop().time() - start, 2.0, 0.051);

    // One post meets one wait: a second wait for the same name has nothing to take.
    outcome = run("state\nwait notification system_ready within 1\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.line, 2);
    EXPECT_NE(outcome.message.find("within 1 s"), std::string::npos) << outcome.message;

    // A post that came during an earlier step is not missed.
    NotificationCenter::defaultCenter().post("startup_world_ready");
    EXPECT_TRUE(run("advance 3\nwait notification startup_world_ready within 0\n").ok());
}

// What a layout starts happens while the clock runs, as in the shown game, whose every frame lays
// the views out: a table's new cells load their tiles on the next turn, so a picture taken later
// shows them loaded, not still empty.
TEST_F(ScriptStepsTest, TheClockLaysTheViewsOutAndWhatALayoutStartsRuns)
{
    struct LoadingView : View {
        int layouts = 0;
        // Shared with the pending job, so that the job stays valid even if the view goes first.
        std::shared_ptr<bool> loaded = std::make_shared<bool>(false);
        void layoutSubviews() override
        {
            ++layouts;
            // A delay of 0 still means a later turn of the loop, not this call; the flag turns
            // true only if the loop runs again after the layout.
            RunLoop::main().performAfterDelay(0, [loaded = loaded] { *loaded = true; });
        }
    };
    auto view = std::make_shared<LoadingView>();
    m_window->addSubview(view);
    view->setNeedsLayout();
    ASSERT_TRUE(run("advance 0.1\n").ok());
    EXPECT_EQ(view->layouts, 1);
    EXPECT_TRUE(*view->loaded);
}

// A wait is met by game time alone: however slowly the machine steps the clock (here each tick
// costs more real time than the whole real-time guard), it waits its game seconds, and only a
// stand-still for a reply or a job counts real time.
TEST_F(ScriptStepsTest, WaitsEndOnGameTimeNotOnTheMachinesPace)
{
    m_context.realTimeoutSeconds = 0.02;
    // Every 0.05 game seconds the timer burns 1 ms of real time. Until the post at 20 s that makes
    // about 400 ticks and 0.4 s, twenty times the guard of 0.02 s, so a guard that counted all
    // real time would end the wait early.
    auto slowFrames = loop().scheduleTimer(0.05, true, [](Timer&) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (std::chrono::steady_clock::now() < until) { }
    });
    const double start = loop().time();
    loop().performAfterDelay(20, [] { NotificationCenter::defaultCenter().post("construction_done"); });
    auto outcome = run("wait notification construction_done within 21\n");
    slowFrames->invalidate();
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_NEAR(loop().time() - start, 20, 0.051);
}

// A job off the main thread (a scene archive's unpack) answers on the main loop when it is done;
// until then neither a wait nor an advance moves the clock, so its answer comes at the same game
// time however slow the machine is.
TEST_F(ScriptStepsTest, ProbedWorkHoldsTheClockUntilItsAnswerIsIn)
{
    int polls = 0;
    bool running = false;
    double answeredAt = -1;
    // The probe answers true while work is going on. The third poll ends the job: it queues the
    // answer on the loop and still says true, so the loop gets a turn before the clock may move.
    // If it said false at once, the queued answer could come a tick late.
    m_context.addWorkProbe([&] {
        if (!running)
            return false;
        if (++polls == 3) {
            running = false;
            loop().performAfterDelay(0, [&] {
                answeredAt = loop().time();
                NotificationCenter::defaultCenter().post("unpacked");
            });
        }
        return true;
    });
    for (const char* step : { "wait notification unpacked within 5\n", "advance 1\n" }) {
        SCOPED_TRACE(step);
        polls = 0;
        running = true;
        answeredAt = -1;
        const double start = loop().time();
        auto outcome = run(step);
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        EXPECT_DOUBLE_EQ(answeredAt, start);
    }
}

TEST_F(ScriptStepsTest, WaitForAViewAndForItToGo)
{
    // The menu goes at 1 s, inside the first wait's 2 s. The second wait then starts at about 1 s
    // and can last until about 6 s, and the alert comes at 3 s.
    loop().performAfterDelay(1.0, [this] { m_menu.root->setHidden(true); });
    loop().performAfterDelay(3.0, [this] {
        auto alert = std::make_shared<Label>(Rect { 10, 10, 100, 20 });
        alert->setAccessibilityIdentifier("alert");
        m_window->addSubview(alert);
    });
    auto outcome = run("wait gone layout:SettingsMenu within 2\nexpect no-view outlet:closeButton\n"
                       "wait view id:alert within 5\nexpect view id:alert\n");
    EXPECT_TRUE(outcome.ok()) << outcome.message;
}

struct UnmetCase {
    const char* label;
    const char* script;
    int line;
    const char* says;
};

void PrintTo(const UnmetCase& c, std::ostream* os)
{
    *os << c.label;
}

class UnmetExpectationTest : public ScriptStepsTest, public ::testing::WithParamInterface<UnmetCase> { };

TEST_P(UnmetExpectationTest, EndsTheRunWithStatusOneAndTheLine)
{
    const auto& c = GetParam();
    auto outcome = run(c.script);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.line, c.line);
    EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find("line " + std::to_string(c.line)), std::string::npos) << outcome.message;
}

// screen.0.layout walks into the state by key and list index: entry 0 is the menu, entry 3 does
// not exist. The screenshot case relies on the fixture setting no screenshot writer.
INSTANTIATE_TEST_SUITE_P(Unmet, UnmetExpectationTest,
    ::testing::Values(UnmetCase { "unknownStep", "state\n\nfly to the moon\n", 3, "unknown step \"fly\"" },
        UnmetCase { "badArguments", "state\ntap\n", 2, "too few words" },
        UnmetCase { "badSelector", "tap tag:x\n", 1, "not a tag number" },
        UnmetCase { "missingView", "state\nexpect view id:nothing\n", 2, "no view on screen" },
        UnmetCase { "viewStillThere", "expect no-view outlet:closeButton\n", 1, "is on screen" },
        UnmetCase { "neverPosted", "state\nexpect notification system_ready\n", 2, "never posted" },
        UnmetCase { "postCount", "post a\npost a\nexpect notification a count 1\n", 3, "posted 2 times" },
        UnmetCase { "stateValue", "expect state screen.0.layout Other\n", 1, "\"SettingsMenu\", not Other" },
        UnmetCase { "stateAbsent", "expect state screen.3.layout 1\n", 1, "is absent" },
        UnmetCase { "noScreenshot", "screenshot out.png\n", 1, "nothing on screen" },
        UnmetCase { "unknownState", "state garden\n", 1, "no state named" }),
    [](const auto& info) { return info.param.label; });

TEST_F(ScriptStepsTest, AScriptWithAnUnknownStepRunsNothing)
{
    auto outcome = run("post started\nteleport\n");
    EXPECT_EQ(outcome.line, 2);
    // post started is valid by itself; a count of 0 shows that the whole script is checked before
    // its first step runs.
    EXPECT_EQ(m_context.postCount("started"), 0u);
}

TEST_F(ScriptStepsTest, StatePrintsOneJsonLinePerStepWithItsLine)
{
    m_context.setStateProvider("garden", [] { return Value::dictionary({ { "buildings", 3 } }); });
    auto outcome = run("state\n# only the garden\nstate garden\nexpect state garden.buildings 3\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    std::istringstream lines(m_out.str());
    std::string first, second;
    ASSERT_TRUE(std::getline(lines, first));
    ASSERT_TRUE(std::getline(lines, second));
    auto a = nlohmann::json::parse(first);
    auto b = nlohmann::json::parse(second);
    EXPECT_EQ(a["line"], 1);
    EXPECT_EQ(a["screen"][0]["layout"], "SettingsMenu");
    EXPECT_TRUE(a["time"].is_number());
    EXPECT_EQ(b["line"], 3);
    EXPECT_EQ(b["garden"]["buildings"], 3);
    EXPECT_FALSE(b.contains("screen"));
}

TEST_F(ScriptStepsTest, LaterIssuesAddStepsByName)
{
    int started = 0;
    m_player.registry().add("start", { "start", {}, [&](ScriptContext&, const ScriptCommand&) {
                                          ++started;
                                          return Status();
                                      } });
    EXPECT_TRUE(m_player.step("start").ok());
    EXPECT_TRUE(run("start\nstart\n").ok());
    EXPECT_EQ(started, 3);
    EXPECT_NE(m_player.registry().usage().find("tap SELECTOR"), std::string::npos);
}

TEST_F(ScriptStepsTest, WaitForAStateValue)
{
    int buildings = 0;
    // The provider reads the variable each time it is asked, so the wait sees the change to 4 made
    // at 1.5 s. Nothing makes it 5, and the second wait runs out.
    m_context.setStateProvider("garden", [&] { return Value::dictionary({ { "buildings", buildings } }); });
    loop().performAfterDelay(1.5, [&] { buildings = 4; });
    auto outcome = run("wait state garden.buildings 4 within 3\nwait state garden.buildings 5 within 1\n");
    EXPECT_EQ(outcome.line, 2);
    EXPECT_NE(outcome.message.find("garden.buildings becoming 5 did not happen within 1 s"), std::string::npos)
        << outcome.message;
}

TEST_F(ScriptStepsTest, AClosedWindowStopsTheRun)
{
    int frames = 0;
    // True, true, then false: the third frame stops the run, well before the wait's 10 s are up.
    m_context.setFrameHook([&] { return ++frames < 3; });
    auto outcome = run("wait notification never within 10\npost after\n");
    EXPECT_EQ(outcome.line, 1);
    EXPECT_NE(outcome.message.find("window closed"), std::string::npos) << outcome.message;
    EXPECT_EQ(m_context.postCount("after"), 0u);
}

// A popover's button wherever its popover is put: inside the screen it passes; partly or wholly past
// an edge (a popover above a building on the top row) it is listed as out of reach and the screen
// checks fail it; one its clipping holder hides is not listed at all.
struct PlantedButtonCase {
    const char* name;
    Rect popover;
    bool clips; // the popover clips its button, which stands outside it
    bool listed;
    bool inside;
};

void PrintTo(const PlantedButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlantedButtonTest : public ScriptStepsTest, public ::testing::WithParamInterface<PlantedButtonCase> { };

TEST_P(PlantedButtonTest, AButtonPastTheScreensEdgeIsListedAndFailsTheScreenChecks)
{
    const auto& c = GetParam();
    auto popover = std::make_shared<View>(c.popover);
    popover->setClipsToBounds(c.clips);
    // Without clipping, the button stands at 10,10 in the popover; with it, at 200,200, beyond a
    // popover of 100 by 76, so the clipping cuts it away entirely.
    auto button = std::make_shared<Button>(c.clips ? Rect { 200, 200, 56, 56 } : Rect { 10, 10, 56, 56 });
    button->setAccessibilityIdentifier("plant");
    popover->addSubview(button);
    m_window->addSubview(popover);
    auto outcome = run("state buttons\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    const auto state = nlohmann::json::parse(m_out.str().substr(0, m_out.str().find('\n')));
    // Stays null when no entry names the button, which is how an unlisted one is told.
    nlohmann::json planted;
    for (const auto& entry : state["buttons"])
        if (entry["button"].get<std::string>().find("id:plant") != std::string::npos)
            planted = entry;
    ASSERT_EQ(!planted.is_null(), c.listed) << state.dump();
    if (!c.listed)
        return;
    EXPECT_EQ(planted["inside"], c.inside) << planted.dump();
    EXPECT_EQ(ScreenChecks::misplaced(planted), c.inside ? "" : "reaches past the screen's edge") << planted.dump();
}

// The button's place is the popover's origin plus 10,10, and it is 56 points square. Partly above:
// y runs from -20 to 36. Wholly above: -100 to -44. Past the right: x starts at 1110, beyond 1024.
// The clipped one would stand at 200,200, on the screen, so only the clipping can keep it off the
// list.
INSTANTIATE_TEST_SUITE_P(Places, PlantedButtonTest,
    ::testing::Values(PlantedButtonCase { "inside", { 400, 600, 100, 76 }, false, true, true },
        PlantedButtonCase { "partlyAboveTheTop", { 400, -30, 100, 76 }, false, true, false },
        PlantedButtonCase { "whollyAboveTheTop", { 260, -110, 100, 76 }, false, true, false },
        PlantedButtonCase { "whollyPastTheRight", { 1100, 300, 100, 76 }, false, true, false },
        PlantedButtonCase { "hiddenByItsClippingHolder", { 0, 0, 100, 76 }, true, false, false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly::test
