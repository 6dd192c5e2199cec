/*
 * Drives the bar along the bottom of the garden screen by tapping its buttons, then reads back its
 * views, the calls the host recorded and the popups that were opened. A test sets fields on the
 * host first (device, ownership, messages, tutorial), then works on the bar it gets from bottom().
 * Where the layout depends on the device, resetBars() comes before the change of host->pad. The
 * build and adventure taps put up a cover and act 0.1 s later, so their effects are read after
 * advance(). The last test measures the top bar as well.
 */
#include "HudFixture.h"

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly::test {

class BottomHud : public HudFixture {
protected:
    BottomHud()
    {
        // The panel made here writes its name and the data it was opened with into opened, which
        // is how the tests see where a tap led.
        m_views->registerPopupClass(
            "SocialPopUp", [this] { return std::make_shared<LoggedPanel>(opened, "SocialPopUp"); });
    }

    // The seven buttons and their seven pictures that give way to the back button on a visit. The
    // badge is left out because its visibility also depends on the message count and on whose
    // garden is showing.
    std::vector<std::shared_ptr<View>> homeViews()
    {
        auto b = bottom();
        return { b->buttonAdventure, b->buttonBuild, b->buttonCollection, b->buttonInventory, b->buttonNews,
            b->buttonSocial, b->buttonMessage, b->imageViewAdventure, b->imageViewBuild, b->imageViewCollection,
            b->imageViewInventory, b->imageViewNews, b->imageViewSocial, b->imageViewMessage };
    }
    // Needs both the picture and the label, so false can also mean that just one of them is
    // hidden. Tests that care check the two separately.
    bool badgeShown() { return !bottom()->imageViewNumMessages->isHidden() && !bottom()->numMessagesLabel->isHidden(); }
};

// A told-of back press, with whether the badge was already refreshed (hidden in the neighbour's
// garden) when it came.
class RecordingBackDelegate : public ISOBottomHudDelegate {
public:
    // Takes a question to ask later rather than a value, because the badge has to be read at the
    // moment of the call.
    explicit RecordingBackDelegate(std::function<bool()> badgeShown)
        : m_badgeShown(std::move(badgeShown))
    {
    }
    void handleEvents(Control* sender) override
    {
        ++calls;
        badgeShownWhenCalled = m_badgeShown();
        this->sender = sender;
    }
    int calls = 0;
    // Starts as true, so a later check for false passes only if the call came and found the badge
    // hidden.
    bool badgeShownWhenCalled = true;
    Control* sender = nullptr;

private:
    std::function<bool()> m_badgeShown;
};

TEST_F(BottomHud, TheBadgeCountsMessagesAtHomeOnly)
{
    struct Case {
        int messages, ownership;
        bool shown;
        const char* image;
        const char* label;
    };
    // The picture changes between 9 and 10 messages. The last case keeps the count at 10 but moves
    // to a neighbour's garden: the badge hides, yet its picture and label are still expected to
    // hold the values for 10. A null image skips the check of the contents when there is nothing
    // to count.
    for (const Case& c : { Case { 0, IGardenBarsHost::kOwnGarden, false, nullptr, nullptr },
             Case { 9, IGardenBarsHost::kOwnGarden, true, "icon_messageNotification.png", "9" },
             Case { 10, IGardenBarsHost::kOwnGarden, true, "icon_messageNotification2.png", "10" },
             Case { 10, IGardenBarsHost::kNeighbourGarden, false, "icon_messageNotification2.png", "10" } }) {
        host->messages = c.messages;
        host->ownership = c.ownership;
        bottom()->updateMessageCountInBottomHud();
        SCOPED_TRACE(c.messages);
        EXPECT_EQ(badgeShown(), c.shown);
        // badgeShown() is false even if one half of the badge is left standing, so the two halves
        // are compared with each other.
        EXPECT_EQ(bottom()->imageViewNumMessages->isHidden(), bottom()->numMessagesLabel->isHidden());
        if (c.image) {
            ASSERT_NE(bottom()->imageViewNumMessages->image(), nullptr);
            EXPECT_EQ(bottom()->imageViewNumMessages->image()->name(), c.image);
            EXPECT_EQ(bottom()->numMessagesLabel->text(), c.label);
        }
    }
}

TEST_F(BottomHud, TheBarAndItsGroupsStandWhereTheDeviceWantsThem)
{
    struct Case {
        bool pad;
        Point left, right;
    };
    // On the 1024-point iPad the right group starts 184 points from the right edge (1024 - 840);
    // on the 1152-point phone screen it starts 237 points from it (1152 - 915). The bar stays at y
    // 728 on both, while the groups start 50 points above it on the iPad and 118 above it on the
    // phone.
    for (const Case& c : { Case { true, { 0, 678 }, { 840, 678 } }, Case { false, { 0, 610 }, { 915, 610 } } }) {
        // The device is changed between resetBars() and bottom(), so the bar examined below is
        // laid out for this case and not for the one before.
        resetBars();
        host->pad = c.pad;
        auto b = bottom();
        EXPECT_EQ(b->view->frame().origin, (Point { 0, 728 }));
        EXPECT_EQ(b->leftButtonsView->frame().origin, c.left);
        EXPECT_EQ(b->rightButtonView->frame().origin, c.right);
        // The groups hang on the iso layer and not on the bar's own view, so their frames are in
        // the layer's coordinates, and hiding the bar's view would not hide them.
        EXPECT_EQ(b->leftButtonsView->superview(), m_views->isoLayer().get());
        EXPECT_EQ(b->rightButtonView->superview(), m_views->isoLayer().get());
        EXPECT_TRUE(b->buttonBack->isHidden());
        EXPECT_EQ(b->backLabel->text(), text(1, ISOBottomHudController::kLayoutName));
        EXPECT_EQ(b->buttonBack->titleForState(ControlStateNormal), "") << "the caption beside the arrow says it";
        // Where the drawer opens if the player has not been in it yet: tab 1, first row.
        EXPECT_EQ(b->lastTabVisited, 1);
        EXPECT_EQ(b->lastRowVisitedAtBuildDrawer, 0);
    }
}

// Off iPad the left group's buttons are the phone's larger ones, each inside its group (so a touch
// reaches it) and the build button where the tutorial's step on it points on that layout.
TEST_F(BottomHud, APhonesLeftButtonsAreLargerAndTheBuildButtonStandsUnderTheTutorialsHole)
{
    struct Case {
        bool pad;
        Rect build;
    };
    for (const Case& c : { Case { true, { 92, 682, 76, 76 } }, Case { false, { 145, 643, 80, 80 } } }) {
        SCOPED_TRACE(c.pad ? "pad" : "phone");
        resetBars();
        host->pad = c.pad;
        auto b = bottom();
        View& group = *b->leftButtonsView;
        // Measured in the coordinates of the group's parent, so the group's own position counts:
        // with the group at y 678 on the iPad, the button's 682 is 4 points below its top; on the
        // phone 643 is 33 points below 610.
        const Rect build = b->buttonBuild->convertRectTo(b->buttonBuild->bounds(), group.superview());
        EXPECT_EQ(build, c.build);
        EXPECT_EQ(b->imageViewBuild->frame(), b->buttonBuild->frame());
        for (const auto& button : { b->buttonAdventure, b->buttonBuild, b->buttonInventory, b->buttonCollection }) {
            const Point centre = button->convertPointTo(button->bounds().center(), &group);
            // The hit test starts at the group, so a button outside the group's bounds, or under
            // another view that takes the touch, would not be the one returned.
            EXPECT_EQ(group.hitTest(centre), button.get()) << button->accessibilityIdentifier();
        }
    }
}

// The build tap covers the garden, then 0.1 s later opens the drawer on the last tab, steps the
// tutorial when it runs, takes the cover away and zooms in off the iPad.
TEST_F(BottomHud, TheBuildTapOpensTheDrawerOnTheLastTabAfterACover)
{
    struct Case {
        bool pad, tutorial;
        int tab;
        std::vector<std::string> calls;
        int steps;
    };
    // The first case has neither zoom nor tutorial step; the second turns both on and remembers
    // another tab, so a drawer that ignored lastTabVisited would show up as "drawer 1".
    for (const Case& c : { Case { true, false, 1, { "sound TabFlip1", "drawer 1" }, 0 },
             Case { false, true, 8, { "sound TabFlip1", "drawer 8", "zoom 2.0" }, 1 } }) {
        resetBars();
        // Calls left by the previous case would break the check below that nothing happens before
        // the delay has passed.
        host->calls.clear();
        host->pad = c.pad;
        host->tutorial = c.tutorial;
        int steps = 0;
        // The observer writes to the local steps. The token is declared after it and so is
        // destroyed first, at the end of the same case.
        auto token = NotificationCenter::defaultCenter().observe(
            "TutorialStepNotification", nullptr, [&](const Notification& n) {
                // The comparison adds 1 or 0, so a notification for another step or mode leaves
                // the count as it was.
                steps += n.userInfo == Value::dictionary({ { "TutorialStep", 19 }, { "StepMode", 1 } });
            });
        bottom()->lastTabVisited = c.tab;
        bottom()->buttonBuild->sendActionsForControlEvents(ControlEventTouchUpInside);
        EXPECT_NE(m_views->isoLayer()->viewWithTag(ISOBottomHudController::kDrawerOverlayTag), nullptr);
        // Even the sound waits for the delay; at this point the cover is the sole effect of the
        // tap.
        EXPECT_TRUE(host->calls.empty());
        advance(0.1);
        EXPECT_EQ(host->calls, c.calls);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(m_views->isoLayer()->viewWithTag(ISOBottomHudController::kDrawerOverlayTag), nullptr);
    }
}

TEST_F(BottomHud, TheOtherButtonsGoWhereTheySay)
{
    int newspapers = 0;
    auto token = NotificationCenter::defaultCenter().observe(
        "LAUNCH_NEWSPAPER", nullptr, [&](const Notification&) { ++newspapers; });
    auto b = bottom();
    b->buttonInventory->sendActionsForControlEvents(ControlEventTouchUpInside);
    // Read without advance(): unlike the build button, the inventory button opens its tab, 64,
    // within the tap itself.
    EXPECT_EQ(host->calls, (std::vector<std::string> { "sound TabFlip1", "drawer 64" }));
    b->buttonSocial->sendActionsForControlEvents(ControlEventTouchUpInside);
    b->buttonMessage->sendActionsForControlEvents(ControlEventTouchUpInside);
    b->buttonNews->sendActionsForControlEvents(ControlEventTouchUpInside);
    b->buttonCollection->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(newspapers, 1);
    // Listed in the order of the taps. Social and message open the same popup at different
    // indexes, 4 and 1; the collection button opens the share popup with an empty value. The news
    // button adds nothing here, as it posts a notification instead.
    EXPECT_EQ(opened,
        (std::vector<std::string> { "SocialPopUp " + Value::dictionary({ { "index", 4 } }).describe(),
            "SocialPopUp " + Value::dictionary({ { "index", 1 } }).describe(),
            "ShareAppPopUp " + Value().describe() }));
    b->buttonAdventure->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_NE(m_views->isoLayer()->viewWithTag(ISOBottomHudController::kScenesOverlayTag), nullptr);
    // The scenes wait behind a cover of their own tag for 0.1 s. The earlier taps left their calls
    // in the list, so the last one is read.
    advance(0.1);
    EXPECT_EQ(host->calls.back(), "scenes");
}

TEST_F(BottomHud, TheBarStaysOnTheViewManagerItsSessionWasGiven)
{
    // Another view manager becomes the shell's after the session: the bar keeps to its session's.
    auto other = std::make_shared<ViewManager>();
    std::vector<std::string> otherOpened;
    // Writes to a list of its own, so a popup that went to the wrong view manager is seen there
    // and not just missed in opened.
    other->registerPopupClass("SocialPopUp", [&] { return std::make_shared<LoggedPanel>(otherOpened, "SocialPopUp"); });
    auto otherRoot = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
    other->setRootView(*otherRoot);
    ShellSession shell({ .viewManager = other });
    auto b = bottom();
    EXPECT_EQ(b->rightButtonView->superview(), m_views->isoLayer().get());
    b->buttonSocial->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(otherOpened.empty());
    // The wrong manager's layer must stay bare too, or part of the bar was laid on it.
    EXPECT_TRUE(other->isoLayer()->subviews().empty());
}

// Visiting a neighbour shows the back button alone; back restores the home layout and tells the
// delegate, once, after the badge was refreshed while the neighbour's garden still showed.
TEST_F(BottomHud, TheVisitingLayoutShowsOnlyTheWayHome)
{
    // With three messages the badge shows at home, so finding it hidden during the visit means
    // something.
    host->messages = 3;
    bottom()->updateMessageCountInBottomHud();
    ASSERT_TRUE(badgeShown());
    auto delegate = std::make_shared<RecordingBackDelegate>([this] { return badgeShown(); });
    // The first pass has no delegate and shows that the way back works with an empty weak pointer.
    // The second has one, which is why a single call is expected after both passes.
    for (bool withDelegate : { false, true }) {
        bottom()->showBackButton(
            withDelegate ? std::weak_ptr<ISOBottomHudDelegate>(delegate) : std::weak_ptr<ISOBottomHudDelegate>());
        // Set before the back tap and left so during it, so the refresh made by the tap still
        // finds the neighbour's garden.
        host->ownership = IGardenBarsHost::kNeighbourGarden;
        SCOPED_TRACE(withDelegate);
        for (const auto& view : homeViews())
            EXPECT_TRUE(view->isHidden());
        EXPECT_FALSE(badgeShown());
        EXPECT_TRUE(bottom()->imageViewNumMessages->isHidden());
        EXPECT_FALSE(bottom()->buttonBack->isHidden());
        EXPECT_FALSE(bottom()->backLabel->isHidden());
        bottom()->buttonBack->sendActionsForControlEvents(ControlEventTouchUpInside);
        for (const auto& view : homeViews())
            EXPECT_FALSE(view->isHidden());
        EXPECT_TRUE(bottom()->buttonBack->isHidden());
        // The home buttons are back, but the badge stays hidden because the host still reports the
        // neighbour's garden.
        EXPECT_FALSE(badgeShown());
        host->ownership = IGardenBarsHost::kOwnGarden;
    }
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_FALSE(delegate->badgeShownWhenCalled);
    EXPECT_EQ(delegate->sender, bottom()->buttonBack.get());
    // The garden is the player's own again and the three messages are still there, so showing the
    // bar brings the badge back.
    bottom()->showBottomHud();
    EXPECT_TRUE(badgeShown());
    bottom()->hideBottomHud();
    // The bar and its two groups are hidden one by one, since the groups are not inside the bar's
    // view.
    EXPECT_TRUE(bottom()->view->isHidden());
    EXPECT_TRUE(bottom()->leftButtonsView->isHidden());
    EXPECT_TRUE(bottom()->rightButtonView->isHidden());
}

// Both bars span the screen on every device (1152 points off the iPad): the top bar's counters
// keep to its right edge, the garden's name to its middle, and the phone's energy offer stands
// clear of the name's ribbon.
TEST_F(BottomHud, TheBarsSpanTheScreenAndTheOfferStandsClearOfTheName)
{
    for (bool pad : { true, false }) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        resetBars();
        host->pad = pad;
        const double screen = pad ? 1024 : 1152;
        auto t = top();
        auto b = bottom();
        View& bar = *t->view();
        EXPECT_DOUBLE_EQ(bar.frame().size.width, screen);
        EXPECT_DOUBLE_EQ(b->view->frame().size.width, screen);
        // Gathers the furthest right edge among the bar's subviews, while the loop checks that
        // none of them runs off the screen.
        double right = 0;
        for (const auto& sub : bar.subviews()) {
            EXPECT_LE(sub->frame().origin.x + sub->frame().size.width, screen) << sub->accessibilityIdentifier();
            right = std::max(right, sub->frame().origin.x + sub->frame().size.width);
        }
        // Catches a bar whose contents were laid out for the iPad's width: on the phone they would
        // end by 1024, short of the 1052 needed here.
        EXPECT_GE(right, screen - 100) << "the counters keep to the right edge";
        const Rect ribbon = t->ribbonView->frame();
        EXPECT_DOUBLE_EQ(ribbon.origin.x + ribbon.size.width / 2, screen / 2);
        // The iPad never shows the offer's icon and label.
        if (!pad) {
            // The casts give the icon and the label one common pointer type, which the braced list
            // needs.
            for (const View* offer :
                { static_cast<View*>(t->getMoreEnergyIcon.get()), static_cast<View*>(t->getMoreEnergyLabel.get()) })
                EXPECT_FALSE(offer->frame().intersects(ribbon)) << "the energy offer covers the garden's name";
        }
    }
}

} // namespace tessaly::test
