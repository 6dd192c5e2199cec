/*
 * Drives the user tile and the add-neighbours popup by calling their tap handlers directly, then
 * checks the views and the effects outside them. A tile works on the SocialUser it was given, so
 * selection is read back from the person and not only from the tile. Notifications, opened popups,
 * tracked events and network calls are read through the fixture. The main view controller's
 * tutorial flag is shared by the whole test and can be changed between steps.
 */
#include "InvitePagesFixture.h"

#include "foundation/DeviceInfo.h"
#include "services/GameKit.h"
#include "shell/IMainViewController.h"
#include "shell/SharedNames.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "social/AddMoreNeighborPopUp.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::InvitePagesFixture;

// A minimal main view controller whose tutorial flag a test can switch while it runs. Its view
// counts as loaded from the start.
class TutorialMain : public IMainViewController {
public:
    bool isTutorialMode() const override { return tutorial; }
    bool isViewLoaded() const override { return true; }
    std::shared_ptr<View> view() override { return m_view; }
    bool tutorial = false;

private:
    std::shared_ptr<View> m_view = std::make_shared<View>(Rect(0, 0, 1024, 768));
};

// Adds ready-made people and filled tiles to the invite fixture, and a session whose main view
// controller the test owns. The destructor takes away an installed device even when a failed
// assertion ends the test before its own reset.
class UserTileTests : public InvitePagesFixture {
protected:
    ~UserTileTests() override { DeviceInfo::install(nullptr); }
    // The data must be set before loading, because loading fills the labels and marks from it.
    // Anything a case needs on the person or in the pool therefore has to be there before this
    // call.
    std::shared_ptr<UserTileView> tileFor(const std::shared_ptr<SocialUser>& person)
    {
        auto tile = std::make_shared<UserTileView>();
        tile->setData(SocialUserTile::toValue(person));
        tile->laoadTileData();
        return tile;
    }
    std::shared_ptr<SocialUser> someone(int bit, const char* id)
    {
        return SocialUser::initWithKIVuser(person(bit, id, "美玲"));
    }
    // Width and colour are checked together, as a deselected tile is recognised by its clear
    // border colour.
    static bool bordered(const UserTileView& tile)
    {
        return tile.backgroundImage->borderWidth() == 2 && tile.backgroundImage->borderColor() == Color::rgba(1, 0, 0);
    }

    // Must stay declared above the session: members are initialised in declaration order and the
    // session takes this pointer.
    std::shared_ptr<TutorialMain> main = std::make_shared<TutorialMain>();
    // The tiles read the tutorial flag of this main view controller.
    ShellSession m_mainSession { { .mainViewController = main } };
};

// A tap toggles the person by network: Facebook tells the page, address book and Game Center only
// select (Game Center up to the composer's limit), OpenFeint invites at once; an invited person's
// tile ignores taps.
TEST_F(UserTileTests, ATapTogglesThePersonByNetwork)
{
    auto invited = someone(KIV::kFacebook, "f0");
    // Set before the tile is filled, so that the check mark already shows without a tap.
    invited->user->invited = true;
    auto invitedTile = tileFor(invited);
    EXPECT_FALSE(invitedTile->checkMark->isHidden());
    invitedTile->tileSelected();
    EXPECT_FALSE(invited->selected);
    EXPECT_EQ(count(UserTileView::kUserTileTap), 0);

    auto facebook = someone(KIV::kFacebook, "f1");
    auto facebookTile = tileFor(facebook);
    facebookTile->tileSelected();
    EXPECT_TRUE(facebook->selected);
    EXPECT_EQ(count(UserTileView::kUserTileTap), 1);
    EXPECT_TRUE(bordered(*facebookTile));
    // The second tap takes the selection back and notifies again, which makes the count of 2
    // expected further down.
    facebookTile->tileSelected();
    EXPECT_FALSE(facebook->selected);
    EXPECT_EQ(facebookTile->backgroundImage->borderColor(), Color::clear());

    auto contact = someone(KIV::kAddressBook, "c1");
    auto contactTile = tileFor(contact);
    EXPECT_EQ(contactTile->descText->text(), "c1@mail.test");
    contactTile->tileSelected();
    EXPECT_TRUE(contact->selected);
    EXPECT_EQ(count(UserTileView::kUserTileTap), 2) << "only Facebook tiles tell";

    const int limit = GameKit::kMaxFriendRequestRecipients;
    std::vector<std::shared_ptr<SocialUser>> gamers;
    // Runs to limit inclusive, so one person more than allowed is tapped. Indexes 0 to limit - 1
    // stay selected and index limit is refused.
    for (int i = 0; i <= limit; ++i) {
        gamers.push_back(someone(KIV::kGameCenter, ("g" + std::to_string(i)).c_str()));
        tileFor(gamers.back())->tileSelected();
    }
    for (int i = 0; i < limit; ++i)
        EXPECT_TRUE(gamers[i]->selected) << i;
    EXPECT_FALSE(gamers[limit]->selected) << "one past the limit is undone";
    // The refused tap must leave the manager's counter at the limit, not one above it.
    EXPECT_EQ(manager()->numSelectedGCInvitingUsers, limit);

    auto feint = someone(KIV::kOpenFeint, "o1");
    auto feintTile = tileFor(feint);
    feintTile->tileSelected();
    EXPECT_TRUE(feint->user->invited);
    EXPECT_FALSE(feintTile->checkMark->isHidden());
    ASSERT_FALSE(fakes[KIV::kOpenFeint]->calls().empty());
    EXPECT_EQ(fakes[KIV::kOpenFeint]->calls().back().operation, "sendInviteToUsers");
    // The tile keeps the key of the operation it started, the same one the network received.
    EXPECT_EQ(feintTile->operationKey, fakes[KIV::kOpenFeint]->calls().back().key);
    // The list holds the OpenFeint invitation alone, so the Facebook, address book and Game Center
    // taps before it tracked nothing.
    EXPECT_EQ(tracked, (std::vector<std::string> { "social_openfeint social_invite" }));
}

// The second line of a network friend: the level for a player, nothing for a friend who does not
// play or is still being asked about; a preselected Facebook friend is toggled once on filling.
TEST_F(UserTileTests, TheSecondLineShowsAPlayersLevel)
{
    struct Case {
        const char* name;
        // An empty value means nothing is stored in the pool for that friend.
        std::optional<std::int32_t> xp;
        const char* line;
    };
    // 2147483647 is what UserPool::kAppFriendAsked stores, so it must not be turned into a level.
    // Zero is real experience and shows level 1, so it must not be taken for a missing value.
    const Case cases[] = { { "not a player", 2147483647, "" }, { "no experience", 0, "SocialTile.a1 1" },
        { "level 12", 1150, "SocialTile.a1 12" }, { "unknown", std::nullopt, "" } };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own id, x0 to x3. With a shared id the last case would find the 1150
        // stored by the one before it.
        auto friendOf = someone(KIV::kOpenFeint, ("x" + std::to_string(i++)).c_str());
        if (c.xp)
            pool()->setAppFriendXPForSocialKey(*SocialUser::getUniqueSocialKeyFromKIVUser(friendOf->user.get()), *c.xp);
        EXPECT_EQ(tileFor(friendOf)->descText->text(), c.line);
    }

    auto chosen = someone(KIV::kFacebook, "f9");
    chosen->selected = true;
    auto tile = tileFor(chosen);
    EXPECT_TRUE(chosen->selected);
    // Filling sends one tap notification, yet the person ends up selected. A bare toggle of an
    // already selected person would have cleared the flag.
    EXPECT_EQ(count(UserTileView::kUserTileTap), 1);
    EXPECT_TRUE(bordered(*tile));
    EXPECT_TRUE(tile->backgroundImage->isHighlighted());
}

// The add-neighbours popup: texts from the data, the picture moved right on request, fonts by
// device; get more opens the invite tab; both buttons tell the tutorial, only in the tutorial.
TEST_F(UserTileTests, TheAddNeighboursPopupLeadsToTheInviteTab)
{
    struct Layout {
        const char* name;
        Value right;
        bool moved;
    };
    // The flag may arrive as a number or as text. The text 0 must count as off although it is not
    // empty, and any of 1 or 2 as on.
    const Layout layouts[] = { { "missing", Value(), false }, { "\"0\"", Value("0"), false }, { "1", Value(1), true },
        { "\"2\"", Value("2"), true } };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        Value data = Value::dictionary({ { "headerText", "需要更多邻居" }, { "descriptionText", "快去邀请" } });
        if (!l.right.isNull())
            data.set("placeImageRight", l.right);
        auto popup = std::make_shared<AddMoreNeighborPopUp>();
        ASSERT_TRUE(popup->initWithDict(data));
        EXPECT_EQ(popup->headerText->text(), "需要更多邻居");
        EXPECT_EQ(popup->descriptionText->text(), "快去邀请");
        EXPECT_EQ(popup->getMoreButton->currentTitle(), "AddMoreNeighborPopUp.a3");
        // Picture and text swap sides without overlapping. Unmoved, the picture ends at 45 + 152 =
        // 197 and the text starts at 215; moved, the text ends at 45 + 262 = 307 and the picture
        // starts at 323.
        EXPECT_EQ(popup->neighborImage->frame(), l.moved ? Rect(323, 75, 152, 148) : Rect(45, 75, 152, 148));
        EXPECT_EQ(popup->descriptionText->frame(), l.moved ? Rect(45, 80, 262, 137) : Rect(215, 80, 262, 137));
    }
    struct Device {
        ScreenKind screen;
        double header, description;
    };
    for (const Device& d : { Device { ScreenKind::Pad, 30, 18 }, Device { ScreenKind::RetinaPhone, 36, 26 } }) {
        DeviceInfo::Options options;
        options.screen = d.screen;
        // Installed before the popup is made, since the font sizes are chosen during init.
        DeviceInfo::install(std::make_shared<DeviceInfo>(options));
        auto popup = std::make_shared<AddMoreNeighborPopUp>();
        ASSERT_TRUE(popup->init());
        EXPECT_EQ(popup->headerText->font().size(), d.header);
        EXPECT_EQ(popup->descriptionText->font().size(), d.description);
    }
    DeviceInfo::install(nullptr);

    for (bool tutorial : { false, true }) {
        SCOPED_TRACE(tutorial ? "in the tutorial" : "outside the tutorial");
        main->tutorial = tutorial;
        std::vector<Value> steps;
        NotificationCenter::defaultCenter().addObserver(names::kTutorialStepNotification, nullptr, this,
            [&](const Notification& n) { steps.push_back(n.userInfo); });
        // The fixture's list grows over both passes, and each pass expects exactly one popup.
        popups.clear();
        auto popup = std::make_shared<AddMoreNeighborPopUp>();
        // The popup opens the social popup on the view manager that made it.
        popup->setViewManager(ViewManager::sharedInstance());
        ASSERT_TRUE(popup->initWithDict(AddMoreNeighborPopUp::expansionData()));
        popup->getMoreButtonClicked();
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0], "SocialPopUp " + Value::dictionary({ { "index", 4 }, { "closePopup", true } }).describe());
        // A second popup tests the close button on its own. It opens nothing, so the popup count
        // stays at 1.
        auto closed = std::make_shared<AddMoreNeighborPopUp>();
        ASSERT_TRUE(closed->initWithDict(AddMoreNeighborPopUp::tutorialData()));
        EXPECT_EQ(closed->headerText->text(), "GetMoreNeighborPopup.title");
        closed->closeButtonClicked();
        EXPECT_EQ(popups.size(), 1u);
        // In the tutorial there is one step from get more and one from close, both with the same
        // content.
        ASSERT_EQ(steps.size(), tutorial ? 2u : 0u);
        for (const Value& step : steps)
            EXPECT_EQ(step.describe(), Value::dictionary({ { "TutorialStep", 30 }, { "StepMode", 1 } }).describe());
        // The observer writes into steps, which ends with this pass, so it must be removed before
        // then. Otherwise the next pass would also call the old one.
        NotificationCenter::defaultCenter().removeObserver(this);
    }
}

} // namespace
} // namespace tessaly
