/*
 * Checks how the view manager opens, replaces, queues and closes panels by name. showPopup records
 * one panel for a name and puts it on the popup layer or in a given parent. Queued popups stand in
 * a separate line with a layer of its own, where one is on screen at a time and its close brings
 * up the next, unless a scene is on. Popups deferred for the scene open at the switch to it. The
 * tables at the end cover number formatting and the place of the settings menu.
 */
#include "PopupFixture.h"

#include "foundation/NotificationCenter.h"
#include "server/ServerSession.h"
#include "shell/SharedNames.h"
#include "support/ConsoleCapture.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/ViewController.h"

#include <algorithm>

namespace tessaly::test {
namespace {

using ViewManagerTest = PopupFixture;

// A panel reaches the manager that made it, not whichever one the game's session holds: a
// second manager's panel plays its sounds through that manager. One made outside a manager
// reaches none and plays nothing.
TEST_F(ViewManagerTest, APanelPlaysItsSoundsThroughTheManagerThatMadeIt)
{
    auto other = std::make_shared<ViewManager>();
    std::vector<std::string> otherSounds;
    ViewManager::Hooks hooks;
    hooks.playSound = [&otherSounds](const std::string& sound) { otherSounds.push_back(sound); };
    other->setHooks(hooks);
    other->registerPopupClass("ProbeA", [] { return std::make_shared<ProbePanel>(); });
    auto otherWindow = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    other->setRootView(*otherWindow);
    // Each pair joins a manager to the list its own hook writes to, so a sound sent to the wrong
    // manager leaves heard one short.
    for (const auto& [views, heard] : { std::pair { manager, &sounds }, std::pair { other, &otherSounds } }) {
        auto panel = views->showPopup("ProbeA", nullptr, Value::dictionary({ { "n", 1 } }));
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->viewManager(), views);
        // Opening the popup has already played a sound, so the count is taken after showPopup and
        // only the click is measured.
        const std::size_t before = heard->size();
        panel->playSound("click");
        ASSERT_EQ(heard->size(), before + 1);
        EXPECT_EQ(heard->back(), "click");
    }
    const std::size_t soundsBefore = sounds.size();
    // The fixture's session does hold a manager, but a panel that no manager made must not fall
    // back to it.
    auto loose = std::make_shared<ProbePanel>();
    EXPECT_EQ(loose->viewManager(), nullptr);
    loose->playSound("click");
    EXPECT_EQ(sounds.size(), soundsBefore);
}

// A panel reaches the game's server session through the manager that made it, whatever session is
// innermost; once that session ends, or from a manager that was never joined to one, the innermost.
TEST_F(ViewManagerTest, APanelReachesTheServerSessionOfTheManagerThatMadeIt)
{
    // Held by pointer so that it can end in the middle of the test. It is made before inner, which
    // leaves inner as the innermost session throughout.
    auto game = std::make_unique<ServerSession>(ServerSession::Parts {});
    manager->setServer(game->handle());
    ServerSession inner(ServerSession::Parts {});
    auto panel = manager->showPopup("ProbeA", nullptr, Value::dictionary({ { "n", 1 } }));
    ASSERT_TRUE(panel);
    EXPECT_EQ(&panel->server(), game.get());
    // The panel is already open when its session ends. Its next server() call has to give inner,
    // so the answer cannot be fixed when the panel is made.
    game.reset();
    EXPECT_EQ(&panel->server(), &inner);
    EXPECT_EQ(&std::make_shared<ProbePanel>()->server(), &inner);
}

TEST_F(ViewManagerTest, OpeningANameThatIsOpenReplacesTheFirstPopupBeforeMakingTheSecond)
{
    auto first = manager->showPopup("ProbeA", nullptr, Value::dictionary({ { "n", 1 } }));
    ASSERT_TRUE(first);
    std::weak_ptr<BasePanel> firstWeak = first;
    // The view is kept by itself so that its superview can still be checked once the panel is
    // gone.
    auto firstView = first->view();
    // The test's own pointer has to go, or the weak one could not expire.
    first.reset();
    auto second = manager->showPopup("ProbeA", nullptr, Value::dictionary({ { "n", 2 } }));
    loop.loop().pump();
    EXPECT_TRUE(firstWeak.expired());
    EXPECT_EQ(firstView->superview(), nullptr);
    EXPECT_EQ(second->view()->superview(), manager->popupLayer().get());
    EXPECT_EQ(manager->isPopupVisible("ProbeA"), second.get());
    // One probe alive after the pump means the replaced panel was really freed and not just taken
    // off the layer.
    EXPECT_EQ(ProbePanel::alive, 1);
    EXPECT_TRUE(manager->popupLayer()->isUserInteractionEnabled());
    EXPECT_EQ(sounds, (std::vector<std::string> { "WindowOpen", "WindowOpen" }));
    EXPECT_EQ(pages, (std::vector<std::string> { "ProbeA", "ProbeA" }));
}

TEST_F(ViewManagerTest, ClosingAPopupPostsItsNameAndFreesIt)
{
    std::vector<std::string> closed;
    // The notification carries the closed popup's name as its userInfo, which is how a listener
    // tells which one went.
    auto token = NotificationCenter::defaultCenter().observe(ViewManager::kViewManagerPopupClosed, nullptr,
        [&](const Notification& n) { closed.push_back(n.userInfo.asString()); });
    auto panel = manager->showPopup("ProbeA", nullptr, {});
    std::weak_ptr<BasePanel> weak = panel;
    panel->close();
    panel.reset();
    loop.loop().pump();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(closed, std::vector<std::string> { "ProbeA" });
    // The popup layer is the topmost one and covers the window, so its input has to go off again
    // once the last popup has left it.
    EXPECT_FALSE(manager->popupLayer()->isUserInteractionEnabled());
}

TEST_F(ViewManagerTest, APopupInItsOwnParentLeavesThePopupLayerInputAlone)
{
    auto parent = std::make_shared<View>(Rect { 0, 0, 300, 300 });
    window->addSubview(parent);
    auto onLayer = manager->showPopup("ProbeA", nullptr, {});
    // A popup given a parent is recorded by name like any other, but its view goes into that
    // parent. The popup layer's input follows the panels sitting on it, not the number of open
    // popups.
    auto inParent = manager->showPopup("ProbeB", parent.get(), {});
    EXPECT_EQ(inParent->view()->superview(), parent.get());
    inParent->close();
    EXPECT_TRUE(manager->popupLayer()->isUserInteractionEnabled()); // ProbeA still sits on it
    onLayer->close();
    EXPECT_FALSE(manager->popupLayer()->isUserInteractionEnabled());
}

// Every way of opening by name meets an unknown name the same way: nothing opens, and an error
// line names it (a forgotten registration is never a silent button).
TEST_F(ViewManagerTest, AnUnknownClassNameShowsNothingSaysSoButStillReplacesAndSounds)
{
    ConsoleCapture console;
    // Counts the lines captured since the start of the test, so the expected numbers below add up
    // from step to step.
    const auto errorsNaming = [&](const std::string& name) {
        const auto lines = console.lines();
        return std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.level == LogLevel::Error && line.text.find(name) != std::string::npos;
        });
    };
    auto probe = manager->showPopup("ProbeA", nullptr, {});
    // Registering a null maker takes the name out again, even while a popup of that name is open.
    manager->registerPopupClass("ProbeA", nullptr); // the name is no longer a class
    EXPECT_FALSE(manager->hasPopupClass("ProbeA"));
    // The open popup is closed before the name is looked up, so a failed opening still removes the
    // old one and still plays its sound: two openings, two sounds.
    EXPECT_EQ(manager->showPopup("ProbeA", nullptr, {}), nullptr);
    EXPECT_EQ(manager->isPopupVisible("ProbeA"), nullptr);
    EXPECT_EQ(probe->view()->superview(), nullptr);
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_EQ(errorsNaming("ProbeA"), 1);
    EXPECT_EQ(manager->showPopup("NoSuchPopUp", nullptr, {}), nullptr);
    EXPECT_EQ(manager->getPopup("NoSuchPopUp"), nullptr);
    EXPECT_TRUE(manager->openPopupNames().empty());
    // showPopup and getPopup have logged one line each; the queue below adds the third.
    EXPECT_EQ(errorsNaming("NoSuchPopUp"), 2);

    // The queue drops an unknown entry and shows the next.
    manager->addQueuedPopup("NoSuchPopUp", {});
    manager->addQueuedPopup("ProbeB", {});
    EXPECT_EQ(manager->activeQueuedPopupName(), "ProbeB");
    EXPECT_EQ(manager->queuedPopups(), std::vector<std::string> { "ProbeB" });
    EXPECT_EQ(errorsNaming("NoSuchPopUp"), 3);

    // The social popup's flag stays down when there is no social popup to show.
    manager->registerPopupClass(names::kSocialPopUp, nullptr);
    manager->showSocialPopup({});
    // The flag may go up only when a panel has really opened. Raised for a popup that never came,
    // it would have no close to bring it down.
    EXPECT_FALSE(manager->socialPopUpVisible());
    EXPECT_EQ(errorsNaming(names::kSocialPopUp), 1);
}

TEST_F(ViewManagerTest, APanelThatRefusesToBeMadeIsDropped)
{
    // The probe's initWithDict answers false to this key, so the panel is made but neither
    // returned nor recorded.
    EXPECT_EQ(manager->showPopup("ProbeA", nullptr, Value::dictionary({ { "refuse", true } })), nullptr);
    EXPECT_EQ(manager->isPopupVisible("ProbeA"), nullptr);
}

TEST_F(ViewManagerTest, AQueueOfThreeShowsOneAtATimeInOrder)
{
    manager->addQueuedPopup("ProbeA", Value::dictionary({ { "n", 1 } }));
    manager->addQueuedPopup("ProbeB", {});
    manager->addQueuedPopup("ProbeC", {});
    std::vector<std::string> shown;
    // The first entry went on screen as soon as it was queued. Each close at the foot of the loop
    // brings up the next, so three rounds empty the queue.
    for (int i = 0; i < 3; ++i) {
        auto active = manager->activeQueuedPopup();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->view()->superview(), manager->queuedPopupLayer().get());
        // One view on the layer however many entries are waiting.
        EXPECT_EQ(manager->queuedPopupLayer()->subviews().size(), 1u);
        shown.push_back(manager->activeQueuedPopupName());
        active->close();
    }
    EXPECT_EQ(shown, (std::vector<std::string> { "ProbeA", "ProbeB", "ProbeC" }));
    EXPECT_FALSE(manager->activeQueuedPopup());
    EXPECT_TRUE(manager->queuedPopups().empty());
    EXPECT_FALSE(manager->queuedPopupLayer()->isUserInteractionEnabled());
    // Queued popups play no sound and report no page.
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(pages.empty());
}

TEST_F(ViewManagerTest, QueueingANameAgainMovesItButNeverThePopupOnScreen)
{
    // ProbeA goes on screen at once and stays at the head of the list while it is open; the moves
    // below only reorder the entries behind it.
    manager->addQueuedPopup("ProbeA", {});
    manager->addQueuedPopup("ProbeB", {});
    manager->addQueuedPopup("ProbeC", {});
    manager->addQueuedPopup("ProbeB", {}); // moves to the end
    EXPECT_EQ(manager->queuedPopups(), (std::vector<std::string> { "ProbeA", "ProbeC", "ProbeB" }));
    // Naming an entry that already waits moves it and makes no second one: A, C, B becomes A, B,
    // C, and the next call turns it back.
    manager->addQueuedPopupBeforePopup("ProbeB", {}, "ProbeC");
    EXPECT_EQ(manager->queuedPopups(), (std::vector<std::string> { "ProbeA", "ProbeB", "ProbeC" }));
    manager->addQueuedPopupAfterPopup("ProbeB", {}, "ProbeC");
    EXPECT_EQ(manager->queuedPopups(), (std::vector<std::string> { "ProbeA", "ProbeC", "ProbeB" }));
    // Index 0 and the on-screen name keep the popup on screen at the head.
    manager->addQueuedPopup("ProbeC", {}, 0);
    manager->addQueuedPopup("ProbeA", {}, 5);
    // Index 0 is held back to 1, so ProbeC lands just behind the popup on screen. Index 5 lies
    // past the end, so the entry is appended. ProbeA appears twice because the one on screen is
    // not moved, and the new request waits as an entry of its own.
    EXPECT_EQ(manager->queuedPopups(), (std::vector<std::string> { "ProbeA", "ProbeC", "ProbeB", "ProbeA" }));
    EXPECT_EQ(manager->activeQueuedPopupName(), "ProbeA");
    manager->activeQueuedPopup()->close();
    EXPECT_EQ(manager->activeQueuedPopupName(), "ProbeC");
}

// Everything shown over the garden goes as each one's own close would take it: the recorded
// popups and the queued one on screen close (posting their names), the next queued one comes up
// in its turn, and an alert is answered with its cancel button.
TEST_F(ViewManagerTest, ClosingTheShownPopupsClosesEachAsItsOwnCloseDoes)
{
    std::vector<std::string> closed;
    auto token = NotificationCenter::defaultCenter().observe(ViewManager::kViewManagerPopupClosed, nullptr,
        [&](const Notification& n) { closed.push_back(n.userInfo.asString()); });
    struct Answer : AlertViewDelegate {
        std::vector<int> dismissed;
        void alertViewDidDismissWithButtonIndex(AlertView&, int index) override { dismissed.push_back(index); }
    };
    // Records which button the alert was answered with.
    auto answer = std::make_shared<Answer>();
    manager->showPopup("ProbeA", nullptr, {});
    manager->addQueuedPopup("ProbeB", {});
    manager->addQueuedPopup("ProbeC", {});
    AlertView::create("Rate us", "Do you like it?", answer, "No, thanks", { "Rate" })->show();
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);

    manager->closeShownPopups();
    // Sorted because the test fixes which popups close, not the order they go in.
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (std::vector<std::string> { "ProbeA", "ProbeB" }));
    EXPECT_EQ(manager->isPopupVisible("ProbeA"), nullptr);
    // ProbeC came up when ProbeB closed and is still there: one call closes what was shown when it
    // began and does not run on through the queue.
    EXPECT_EQ(manager->activeQueuedPopupName(), "ProbeC");
    // Index 0 is the cancel button, the "No, thanks" given to create.
    EXPECT_EQ(answer->dismissed, std::vector<int> { 0 });
    EXPECT_TRUE(AlertView::visibleAlerts().empty());

    // The second call takes ProbeC. Only after the pump are all the probes expected to be freed.
    manager->closeShownPopups();
    loop.loop().pump();
    EXPECT_FALSE(manager->isAnyPopupShown());
    EXPECT_EQ(ProbePanel::alive, 0);
}

TEST_F(ViewManagerTest, ClosingAQueuedPopupThatIsAlsoRecordedClosesBoth)
{
    auto recorded = manager->showPopup("ProbeA", nullptr, {});
    // The same name now has two panels, one recorded and one in the queue. Closing goes by name,
    // so closing the queued panel also takes the recorded one, and the queue then moves on to
    // ProbeB.
    manager->addQueuedPopup("ProbeA", {});
    manager->addQueuedPopup("ProbeB", {});
    manager->activeQueuedPopup()->close();
    EXPECT_EQ(manager->isPopupVisible("ProbeA"), nullptr);
    EXPECT_EQ(recorded->view()->superview(), nullptr);
    EXPECT_EQ(manager->activeQueuedPopupName(), "ProbeB");
}

TEST_F(ViewManagerTest, EntriesQueuedDuringASceneWaitForTheGardenOneAtATime)
{
    int energyOffers = 0;
    auto hooks = manager->hooks();
    hooks.showEnergyPopupFromHogToISO = [&] { ++energyOffers; };
    manager->setHooks(hooks);

    // On screen before the scene begins, so it is the one popup of the queue that is open during
    // the scene.
    manager->addQueuedPopup("ProbeA", {});
    manager->switchToMode(ViewManager::kViewModeScene);
    EXPECT_FALSE(manager->isoLayer()->isUserInteractionEnabled());
    EXPECT_TRUE(manager->hogLayer()->isUserInteractionEnabled());
    manager->addQueuedPopup("ProbeB", {});
    manager->addQueuedPopup("ProbeC", {});
    // The popup on screen closes during the scene: it leaves at once, the next waits.
    manager->activeQueuedPopup()->close();
    // Closing would normally bring up ProbeB. During a scene it empties the layer and leaves both
    // waiting entries in the list, in their order.
    EXPECT_FALSE(manager->activeQueuedPopup());
    EXPECT_TRUE(manager->queuedPopupLayer()->subviews().empty());
    EXPECT_EQ(manager->queuedPopups(), (std::vector<std::string> { "ProbeB", "ProbeC" }));

    manager->switchToMode(ViewManager::kViewModeGarden);
    EXPECT_TRUE(manager->isoLayer()->isUserInteractionEnabled());
    EXPECT_TRUE(manager->showEnergyPopUp());
    EXPECT_EQ(energyOffers, 1);
    // Back in the garden only the first waiting entry comes up; ProbeC still has to wait for
    // ProbeB to close.
    EXPECT_EQ(manager->activeQueuedPopupName(), "ProbeB");
    EXPECT_EQ(manager->queuedPopupLayer()->subviews().size(), 1u);
    manager->activeQueuedPopup()->close();
    EXPECT_EQ(manager->activeQueuedPopupName(), "ProbeC");
}

TEST_F(ViewManagerTest, DeferredScenePopupsOpenInOrderAtTheSwitchToTheScene)
{
    manager->showPopupInOnlyHogMode("ProbeA", Value::dictionary({ { "n", 1 } }));
    manager->showPopupInOnlyHogMode("ProbeB", {});
    manager->showPopupInOnlyHogMode("ProbeA", Value::dictionary({ { "n", 2 } }));
    // Requests of the same name are not merged while they wait, and nothing is made yet: ProbeA
    // holds two of the three places.
    EXPECT_EQ(manager->hogPopupArray().size(), 3u);
    EXPECT_TRUE(ProbePanel::made.empty());

    manager->switchToMode(ViewManager::kViewModeScene);
    // All three are made in the order they were asked for. The second ProbeA replaces the first by
    // the usual rule for an open name.
    EXPECT_EQ(ProbePanel::made, (std::vector<std::string> { "ProbeA", "ProbeB", "ProbeA" }));
    EXPECT_TRUE(manager->hogPopupArray().empty());
    auto second = std::dynamic_pointer_cast<ProbePanel>(manager->getPopupIfOpen("ProbeA"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data["n"].asInt(), 2); // the second replaced the first

    // In the scene they open at once.
    manager->showPopupInOnlyHogMode("ProbeC", {});
    EXPECT_TRUE(manager->isPopupVisible("ProbeC"));
}

TEST_F(ViewManagerTest, GetPopupRecordsWithoutShowing)
{
    auto panel = manager->getPopup("ProbeA");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->view()->superview(), nullptr);
    // The first call recorded the panel, so asking again gives the same one and makes no other.
    EXPECT_EQ(manager->getPopup("ProbeA"), panel);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(ViewManagerTest, TheSocialPopupFlagFollowsItsPopup)
{
    manager->showSocialPopup({});
    EXPECT_TRUE(manager->socialPopUpVisible());
    // The flag comes down through the panel's ordinary close, with no separate call to clear it.
    manager->isPopupVisible(names::kSocialPopUp)->close();
    EXPECT_FALSE(manager->socialPopUpVisible());
}

TEST_F(ViewManagerTest, TheGardenBusyStateBlocksTheGardenWithASpinner)
{
    // The checks follow the post directly with no pump between, so the manager has to act before
    // post returns.
    NotificationCenter::defaultCenter().post(ViewManager::kInactivateIsoLayer);
    EXPECT_FALSE(manager->isoLayer()->isUserInteractionEnabled());
    EXPECT_EQ(manager->loadingScreen()->superview(), manager->isoLayer().get());
    NotificationCenter::defaultCenter().post(ViewManager::kActivateIsoLayer);
    EXPECT_TRUE(manager->isoLayer()->isUserInteractionEnabled());
    EXPECT_EQ(manager->loadingScreen()->superview(), nullptr);
}

TEST_F(ViewManagerTest, TheLayersStackInOrderOverTheRootView)
{
    const auto& subviews = window->subviews();
    // An ASSERT, so the test stops before it would index past the end of a shorter list.
    ASSERT_EQ(subviews.size(), 5u);
    // Index 0 is the lowest view. The settings menu lies above the garden and the scene but below
    // both popup layers, and a popup opened directly covers a queued one.
    EXPECT_EQ(subviews[0], manager->isoLayer());
    EXPECT_EQ(subviews[1], manager->hogLayer());
    EXPECT_EQ(subviews[2], manager->settingsMenuController()->view());
    EXPECT_EQ(subviews[3], manager->queuedPopupLayer());
    EXPECT_EQ(subviews[4], manager->popupLayer());
    EXPECT_EQ(manager->popupLayer()->frame(), (Rect { 0, 0, 1024, 768 }));
}

struct NumberCase {
    long long value;
    const char* text;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.value;
}

// GoogleTest allows only letters, digits and underscores in a test name, so the sign is spelled
// out: -45678 becomes Minus45678. The negation needs a value above the lowest long long, which
// holds for each row below.
std::string numberName(const ::testing::TestParamInfo<NumberCase>& info)
{
    const long long v = info.param.value;
    return (v < 0 ? "Minus" : "N") + std::to_string(v < 0 ? -v : v);
}

// The formatting functions are static, so these tables need no manager and skip the popup fixture.
class CommaSeparatedTable : public ::testing::TestWithParam<NumberCase> { };

TEST_P(CommaSeparatedTable, GroupsThousands)
{
    EXPECT_EQ(ViewManager::getCommaSeparatedString(GetParam().value), GetParam().text);
}

// The rows sit at the edges: 999 has no comma and 1000 is the first with one, the minus sign does
// not count as a digit of a group, and the last row is the largest long long.
INSTANTIATE_TEST_SUITE_P(Numbers, CommaSeparatedTable,
    ::testing::Values(NumberCase { 0, "0" }, NumberCase { 999, "999" }, NumberCase { 1000, "1,000" },
        NumberCase { 1200000, "1,200,000" }, NumberCase { -45678, "-45,678" },
        NumberCase { 9223372036854775807LL, "9,223,372,036,854,775,807" }),
    numberName);

class ShortFormTable : public ::testing::TestWithParam<NumberCase> { };

TEST_P(ShortFormTable, PrintsMillionsAndThousands)
{
    EXPECT_EQ(ViewManager::getNumbersShortForm(GetParam().value), GetParam().text);
}

// The rows mark where the form changes. 1000 is still printed in full and 1001 is already 1.0K;
// 100000 is 100K, yet 150000 is counted in millions as 0.1M. Small counts carry one decimal and
// larger ones none: 1500000 gives 1.5M, 12000000 gives 12M.
INSTANTIATE_TEST_SUITE_P(Numbers, ShortFormTable,
    ::testing::Values(NumberCase { 150000, "0.1M" }, NumberCase { 1500000, "1.5M" }, NumberCase { 12000000, "12M" },
        NumberCase { 5000, "5.0K" }, NumberCase { 1000, "1000" }, NumberCase { 1001, "1.0K" },
        NumberCase { 100000, "100K" }, NumberCase { 42, "42" }, NumberCase { 123456789, "123M" }),
    numberName);

struct MenuCase {
    int layerType;
    bool pad;
    // Empty means that the menu must stay where it was.
    std::optional<Point> origin;
};

void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.layerType << (c.pad ? " pad" : " wide");
}

class SettingsMenuTable : public PopupFixture, public ::testing::WithParamInterface<MenuCase> { };

TEST_P(SettingsMenuTable, MovesTheMenuForTheGardenAndTheScene)
{
    const MenuCase c = GetParam();
    ProgramSettings::setIsPadDevice(c.pad);
    auto menu = manager->settingsMenuController()->view();
    // A starting place that no row expects, so a menu left alone can be told from one that was
    // moved. The size is checked as well, since only the origin may change.
    menu->setFrame({ 5, 5, 40, 60 });
    manager->adjustSettingsMenuFor(c.layerType);
    const Rect frame = menu->frame();
    const Point expected = c.origin.value_or(Point { 5, 5 });
    EXPECT_EQ(frame.origin.x, expected.x);
    EXPECT_EQ(frame.origin.y, expected.y);
    EXPECT_EQ(frame.size.width, 40);
    EXPECT_EQ(frame.size.height, 60);
}

// Only 5000 and 5001 move the menu, each to a different place on a pad and on a wide screen. Their
// neighbours 4999 and 5002 show that other types leave it at 5, 5.
INSTANTIATE_TEST_SUITE_P(Layers, SettingsMenuTable,
    ::testing::Values(MenuCase { 5000, true, Point { 978, 38 } }, MenuCase { 5000, false, Point { 1086, 50 } },
        MenuCase { 5001, true, Point { 978, 6 } }, MenuCase { 5001, false, Point { 1094, 0 } },
        MenuCase { 4999, true, std::nullopt }, MenuCase { 5002, false, std::nullopt }),
    [](const auto& info) { return "Type" + std::to_string(info.param.layerType) + (info.param.pad ? "Pad" : "Wide"); });

} // namespace
} // namespace tessaly::test
