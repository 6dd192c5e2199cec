// The social popup: its tab mask, the messages tab's inbox reload, closing and its extras, the
// notifications it answers and the quest arrow.

#include "SocialPopUpFixture.h"
#include "audio/SoundNames.h"
#include "quests/QuestSession.h"
#include "quests/QuestUIManager.h"
#include "server/modelInterface/GameModel.h"
#include "shell/IQuestArrows.h"
#include "shell/ShellSession.h"
#include "social/AllNeighborsView.h"
#include "social/GiftViewController.h"
#include "social/InviteViewController.h"
#include "social/LeaderBoardViewController.h"
#include "social/MessageViewController.h"
#include "social/NeighborVO.h"
#include "social/NeighborViewController.h"
#include "social/SocialRegistration.h"
#include "social/SocialStartup.h"
#include "support/ReachableControls.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TableView.h"

#include <gtest/gtest.h>

namespace tessaly::test {

// Opens the popup through the fixture and checks what it shows and what it sets off. Most tests
// take the same path: put state into the shared models or the device settings, open the popup on a
// tab mask, act by a button or a posted notification, then read the view controllers, the tables
// and the fixture's records of requests, sounds and popups. The mask holds one bit per tab, and a
// tab's view controller exists while its bit is set. Models, settings and the notification centre
// are shared objects, so state the popup should see on opening has to be set before the open.
class SocialPopUpTests : public SocialPopUpFixture { };

// Bits add up: 6 is 2 + 4, so the neighbours and the invite screens are open together under a
// single title. Null data and a dictionary that names no tab both give mask 0, with no title and
// no screen.
TEST_F(SocialPopUpTests, TheMaskNamesTheTabsShown)
{
    struct Case {
        Value data;
        int mask;
        std::string title;
        bool messages, neighbours, invite, gifts, leaderboard;
    };
    const Case cases[] = {
        { Value(), 0, "", false, false, false, false, false },
        { Value::dictionary(), 0, "", false, false, false, false, false },
        { tab(1), 1, "SocialPopUp.a2", true, false, false, false, false },
        { tab(6), 6, "SocialPopUp.a4", false, true, true, false, false },
        { tab(8), 8, "SocialPopUp.a1", false, false, false, true, false },
        { tab(16), 16, "SocialPopUp.a5", false, false, false, false, true },
    };
    for (const Case& c : cases) {
        auto popup = open(c.data);
        // The lines below dereference the popup, so a failed open has to end the test here.
        ASSERT_TRUE(popup) << c.data.describe();
        EXPECT_EQ(popup->highlightedMask(), c.mask) << c.data.describe();
        EXPECT_EQ(popup->tabTitle(), c.title) << c.data.describe();
        EXPECT_EQ(bool(popup->messageViewController), c.messages);
        EXPECT_EQ(bool(popup->neighborViewController), c.neighbours);
        EXPECT_EQ(bool(popup->inviteViewController), c.invite);
        EXPECT_EQ(bool(popup->giftViewController), c.gifts);
        EXPECT_EQ(bool(popup->leaderBoardController), c.leaderboard);
        // The leaderboard's tab is offered whatever the mask, even when it is 0 and no screen is
        // open.
        EXPECT_FALSE(popup->LeaderBoardBase->isHidden());
    }
    // Screens lie in the popup's body, the later above the earlier.
    auto popup = open(tab(6));
    auto& children = popup->view()->subviews();
    // Gives a view's index among the popup's subviews, which is also the drawing order: the lower
    // index lies beneath.
    auto at = [&](const std::shared_ptr<View>& v) {
        return std::find(children.begin(), children.end(), v) - children.begin();
    };
    EXPECT_LT(at(popup->neighborViewController->view()), at(popup->inviteViewController->view()));
    // A change of tab lets the screens go.
    popup->giftButtonPressed();
    EXPECT_FALSE(popup->neighborViewController);
    EXPECT_FALSE(popup->inviteViewController);
    ASSERT_TRUE(popup->giftViewController);
    // Pressing a tab replaces the mask and does not add to it: from 6 the gifts button leads to 8,
    // not to 14.
    EXPECT_EQ(popup->highlightedMask(), 8);
}

// Off the iPad the popup spans the 1152-point screen on every tab: its bars run edge to edge, the
// title, the tabs and the open tab's screen stand in the middle, the done button keeps to the
// right edge, and every control shown lies on the screen where a finger reaches it.
TEST_F(SocialPopUpTests, OnAPhoneThePopupSpansTheScreenWithItsTabsInTheMiddle)
{
    auto root = ViewManager::sharedInstance()->popupLayer();
    ASSERT_TRUE(root);
    constexpr double kScreen = 1152;
    // Takes each tab alone, one bit at a time, since each has its own screen to place.
    for (int mask : { 1, 2, 4, 8, 16 }) {
        SCOPED_TRACE(mask);
        auto popup = open(tab(mask));
        ASSERT_TRUE(popup);
        View& view = *popup->view();
        EXPECT_DOUBLE_EQ(view.frame().size.width, kScreen);
        // The expected frame borrows the bar's own y and height, so only the left edge and the
        // width are put to the test.
        for (const View* bar : { static_cast<View*>(popup->imageView.get()), static_cast<View*>(popup->topBar.get()),
                 static_cast<View*>(popup->bottomBar.get()) })
            EXPECT_EQ(bar->frame(), Rect(0, bar->frame().origin.y, kScreen, bar->frame().size.height));
        const Rect title = popup->socialTabName->frame();
        EXPECT_DOUBLE_EQ(title.midX(), kScreen / 2);
        // On a 1024-point width a button 120 points wide at 884 ends at 1004 and leaves 20 points
        // to the right edge. The same 20 must remain here, so the button has to end at 1132.
        EXPECT_DOUBLE_EQ(kScreen - popup->doneButton->frame().maxX(), 1024 - (884 + 120));
        View* tabs = view.viewWithAccessibilityIdentifier("socialTabs");
        ASSERT_NE(tabs, nullptr);
        EXPECT_DOUBLE_EQ(tabs->frame().midX(), kScreen / 2);
        std::shared_ptr<View> screen;
        // Only the open tab's controller exists, so the screen must be read through the controller
        // that belongs to the mask; the others are null.
        switch (mask) {
        case 1: screen = popup->messageViewController->view(); break;
        case 2: screen = popup->neighborViewController->view(); break;
        case 4: screen = popup->inviteViewController->view(); break;
        case 8: screen = popup->giftViewController->view(); break;
        default: screen = popup->leaderBoardController->view(); break;
        }
        ASSERT_TRUE(screen) << "the open tab's screen";
        // The tab's screen is not stretched to the 1152 points: it keeps the layout width and is
        // centred on 576.
        EXPECT_DOUBLE_EQ(screen->frame().size.width, SocialPopUp::kLayoutWidth) << screen->accessibilityIdentifier();
        EXPECT_DOUBLE_EQ(screen->frame().midX(), kScreen / 2) << screen->accessibilityIdentifier();
        // The messages' panel titles stand below the frame's 12-point border, not on it.
        if (mask == 1) {
            for (const auto& title : { popup->messageViewController->m_incoming, popup->messageViewController->m_gift,
                     popup->messageViewController->m_material, popup->messageViewController->m_challage }) {
                EXPECT_GE(title->frame().minY(), 12) << title->accessibilityIdentifier();
            }
        }
        // Pending layout has to be applied first, or the reach check would measure frames that are
        // not final.
        view.layoutIfNeeded();
        expectControlsReachable(view, *root, 6);
        // Closed before the next mask opens, so that two popups do not lie in the layer the reach
        // check looks at.
        popup->close();
    }
}

// The reply itself is an empty dictionary; the rows come from the friend model. The table
// therefore stays at 0 rows until the reply arrives and then shows the 2 requests placed in the
// model.
TEST_F(SocialPopUpTests, TheMessagesTabReloadsTheInboxAndRefreshesOnTheReply)
{
    auto popup = open(tab(1));
    ASSERT_EQ(startedNames(), (std::vector<std::string> { "RequestsGetAction 2133" }));
    // The type is sent as the text "-1", not as a number.
    EXPECT_EQ(started[0].parameters, Value::dictionary({ { "type", "-1" } }));
    auto& requests = *popup->messageViewController->incomingInvitesTable;
    EXPECT_EQ(requests.numberOfRowsInSection(0), 0);
    // The model has to be filled before the request completes, because the reply is what makes the
    // table read it.
    FriendModel::sharedInstance()->setPendingUserRequestInboxVOList({ inboxRequest(1), inboxRequest(2) });
    complete(0, Value::dictionary());
    EXPECT_EQ(requests.numberOfRowsInSection(0), 2);
    // Re-selecting the open tab makes its screen anew and reloads again.
    popup->messageButtonPressed();
    // The answered request stays in the record, so the second reload brings the count to 2. The
    // table reference taken above belongs to the replaced screen and must not be used from here
    // on.
    EXPECT_EQ(startedNames().size(), 2u);
}

// The first social popup of a run opens on the messages tab by name: the answers already sent
// stay counted (showSocialPopup would forget them) and the view manager knows it is open.
TEST_F(SocialPopUpTests, TheFirstTimeSocialPopupOpensOnTheMessagesTab)
{
    auto views = ViewManager::sharedInstance();
    // The hooks are copied, changed in one place and set back, which keeps the other hooks as they
    // were.
    auto hooks = views->hooks();
    // This hook clears the flag, so the flag still being true at the end shows that the launch did
    // not run it.
    hooks.socialPopupShown = [] { SocialManager::sharedInstance()->m_isRequestProccessed = false; };
    views->setHooks(hooks);
    manager()->m_isRequestProccessed = true;
    FriendModel::sharedInstance()->setGiftsList({ inboxRequest(3) });
    manager()->launchFirstTimeSocial();
    auto popup = openPopUp();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->highlightedMask(), SocialPopUp::kMessagesTab);
    ASSERT_TRUE(popup->messageViewController);
    EXPECT_TRUE(views->socialPopUpVisible());
    EXPECT_TRUE(manager()->m_isRequestProccessed);
}

// The small phone offers the leaderboard tab like the others: without it its boards cannot be
// reached at all.
TEST_F(SocialPopUpTests, LowResolutionPhonesOfferTheLeaderboardTab)
{
    ProgramSettings::setIsLowResolutionPhone(true);
    auto popup = open(tab(2));
    EXPECT_FALSE(popup->LeaderBoardBase->isHidden());
    // A visible tab is not enough: the press must also build the leaderboard's controller and move
    // the mask from 2 to 16.
    popup->leaderBoardButtonPressed();
    EXPECT_TRUE(popup->leaderBoardController);
    EXPECT_EQ(popup->highlightedMask(), 16);
}

// A null value in the table means that the key is left out of the data, which has to count the
// same as an explicit false.
TEST_F(SocialPopUpTests, AFacebookLoginClosesOnlyAPopupOpenedToCloseOnIt)
{
    struct Case {
        Value closeValue;
        bool closes;
    };
    for (const Case& c : { Case { Value(false), false }, Case { Value(), false }, Case { Value(true), true } }) {
        Value data = tab(4);
        if (!c.closeValue.isNullish())
            data.set("closePopup", c.closeValue);
        auto popup = open(data);
        EXPECT_EQ(popup->closePopup, c.closes);
        NotificationCenter::defaultCenter().post(SocialManager::kFacebookLogin);
        // The local pointer keeps the popup object alive after a close, so closing is judged by
        // whether the fixture still finds an open popup.
        EXPECT_EQ(openPopUp() == nullptr, c.closes) << data.describe();
    }
}

// Closing sends one more inbox request if answers were sent, and may offer energy, but only while
// firstSocialLoad is still false. Closing then sets that flag, which rules the offer out from then
// on.
TEST_F(SocialPopUpTests, ClosingPlaysItsSoundCountsAsksAgainAndOffersEnergyOnlyOnce)
{
    auto game = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
    struct Case {
        bool firstLoadDone;
        int energy;
        bool answersOut;
        bool energyPopup;
    };
    // Energy 9 brings the offer and 10 does not. The last case has no energy at all, yet gets no
    // offer, because the first load is already done.
    const Case cases[] = {
        { false, 9, false, true },
        { false, 10, true, false },
        { true, 0, false, false },
    };
    for (const Case& c : cases) {
        game->firstSocialLoad = c.firstLoadDone;
        UserModel::shared()->setEnergy(c.energy);
        auto popup = open(tab(2));
        manager()->m_isRequestProccessed = c.answersOut;
        // The records are emptied after the open, so the checks below count only what closing
        // causes.
        sounds.clear();
        popups.clear();
        started.clear();
        // The counter runs on from case to case, so each case compares with its value just before
        // the close.
        const int badges = host->badgeRefreshes;
        popup->doneButtonPressed();
        EXPECT_FALSE(openPopUp());
        // The test still holds the popup, so this shows that closing itself drops the tab's
        // controller.
        EXPECT_FALSE(popup->neighborViewController);
        EXPECT_EQ(sounds, (std::vector<std::string> { sounds::kWindowClosed }));
        EXPECT_EQ(host->badgeRefreshes, badges + 1);
        EXPECT_TRUE(game->firstSocialLoad);
        EXPECT_EQ(startedNames(),
            c.answersOut ? std::vector<std::string> { "RequestsGetAction 100" } : std::vector<std::string> {});
        EXPECT_EQ(popups.size(), c.energyPopup ? 1u : 0u) << c.energy;
        // Once closed the popup no longer hears the social manager.
        NotificationCenter::defaultCenter().post(SocialManager::kUpdateSocialData);
        // The popup object is still alive here, so a registration left behind would raise the
        // count to badges + 2.
        EXPECT_EQ(host->badgeRefreshes, badges + 1);
    }
}

// The two transitions sit on different layers: opening animates the layer of the popup layer's
// parent, closing the popup layer itself. A phone gets no transition on closing.
TEST_F(SocialPopUpTests, OnTheIPadThePopupCurlsInAndOut)
{
    ProgramSettings::setIsPadDevice(true);
    auto views = ViewManager::sharedInstance();
    View* root = views->popupLayer()->superview();
    views->showSocialPopup(tab(2));
    auto curl = root->layer().animationForKey("transition");
    ASSERT_TRUE(curl);
    EXPECT_DOUBLE_EQ(curl->duration, 1.0);
    EXPECT_TRUE(views->socialPopUpVisible());
    // Clears the opening curl before the close is tried.
    root->layer().removeAllAnimations();
    openPopUp()->closeSocialPopup();
    auto out = views->popupLayer()->layer().animationForKey("transition");
    ASSERT_TRUE(out);
    EXPECT_DOUBLE_EQ(out->duration, 1.0);
    EXPECT_FALSE(views->socialPopUpVisible());

    ProgramSettings::setIsPadDevice(false);
    // The iPad's closing curl is still on this layer; left there, it would be found by the last
    // check and taken for a phone's.
    views->popupLayer()->layer().removeAllAnimations();
    views->showSocialPopup(tab(2));
    openPopUp()->closeSocialPopup();
    EXPECT_FALSE(views->popupLayer()->layer().animationForKey("transition"));
}

// A table keeps the rows it has loaded until it is reloaded, so changing the model alone alters
// nothing on screen. The two posts differ only in their user info, and that decides whether the
// requests are read again.
TEST_F(SocialPopUpTests, SocialUpdatesRefreshTheOpenScreens)
{
    FriendModel::sharedInstance()->setPendingUserRequestInboxVOList({ inboxRequest(1) });
    auto popup = open(tab(1));
    auto& requests = *popup->messageViewController->incomingInvitesTable;
    auto& gifts = *popup->messageViewController->giftsTable;
    // The requests leave the model and one gift enters it, so a reload of either table would show
    // in its row count.
    FriendModel::sharedInstance()->setPendingUserRequestInboxVOList({});
    FriendModel::sharedInstance()->setGiftsList({ inboxRequest(5) });
    const int badges = host->badgeRefreshes;
    NotificationCenter::defaultCenter().post(SocialManager::kUpdateSocialData);
    EXPECT_EQ(requests.numberOfRowsInSection(0), 1) << "no user info: the messages stay";
    EXPECT_EQ(host->badgeRefreshes, badges + 1);
    // With this user info the requests drop from 1 row to 0, while the gifts stay at 0 although
    // the model now holds one.
    NotificationCenter::defaultCenter().post(
        SocialManager::kUpdateSocialData, nullptr, Value::dictionary({ { "actionId", 10013 } }));
    EXPECT_EQ(requests.numberOfRowsInSection(0), 0);
    EXPECT_EQ(gifts.numberOfRowsInSection(0), 0) << "only the requests table reloads";

    // The neighbours list shows everyone again; the gift picker reloads.
    popup->setHighlight(SocialPopUp::kNeighboursTab | SocialPopUp::kGiftsTab);
    // Narrows the list to a text that the neighbour added below does not carry. That neighbour is
    // shown only if the update drops the search.
    popup->neighborViewController->updateSearchArray("zzz");
    FriendModel::sharedInstance()->setNeighborList({ std::make_shared<NeighborVO>() });
    // The list holds shared pointers, so the id can still be filled in after the list is handed
    // over, as long as that happens before the post.
    FriendModel::sharedInstance()->neighborList()[0]->userId = "777";
    NotificationCenter::defaultCenter().post(SocialManager::kUpdateSocialData);
    EXPECT_EQ(popup->neighborViewController->shownNeighbours().size(), 1u);
    EXPECT_EQ(popup->giftViewController->allNeighborsView->neighbors().size(), 1u);
}

// The wish for the arrow is a static flag that outlives a popup. It is taken up only when a quest
// arrow provider is there, and the next popup to open uses it up.
TEST_F(SocialPopUpTests, TheQuestArrowPointsAtTheNeighboursTabUntilItIsPressed)
{
    // Without the quest icons nothing asks for the arrow.
    SocialPopUp::setShowNeighborTabArrow(true);
    EXPECT_FALSE(SocialPopUp::showNeighborTabArrow());
    EXPECT_FALSE(open(tab(1))->view()->viewWithTag(SocialPopUp::kQuestArrowTag));

    // The shell session gets only a weak pointer to the quest manager, so this object has to
    // outlive every use of the arrow below.
    QuestSession quests(QuestSession::Parts {});
    auto arrows = std::make_unique<ShellSession>(
        ShellSession::Parts { .questArrows = std::weak_ptr<IQuestArrows>(quests.questUIManager()) });
    for (bool pad : { true, false }) {
        ProgramSettings::setIsPadDevice(pad);
        // Set anew for each device, since opening the popup clears the flag.
        SocialPopUp::setShowNeighborTabArrow(true);
        auto popup = open(tab(1));
        View* arrow = popup->view()->viewWithTag(SocialPopUp::kQuestArrowTag);
        // The tag search has to find a view of its own, not the popup's view.
        ASSERT_TRUE(arrow && arrow != popup->view().get());
        // The quest HUD manager's arrow, 10 points below its point above the tab (direction 2); on
        // a phone it stands over the middle of the neighbours tab, which the wider popup moves.
        const Point tabMiddle
            = popup->NieghbourBase->convertPointTo(popup->NieghbourBase->bounds().center(), popup->view().get());
        // The iPad's point is fixed. On a phone x follows the tab's middle, converted from the
        // tab's coordinates to the popup's, and y is 40 points less.
        EXPECT_EQ(arrow->center(), (pad ? Point { 480, 675 } : Point { tabMiddle.x, 635 }));
        EXPECT_FALSE(SocialPopUp::showNeighborTabArrow());
        popup->neighboursButtonPressed();
        EXPECT_FALSE(popup->view()->viewWithTag(SocialPopUp::kQuestArrowTag));
        EXPECT_EQ(popup->highlightedMask(), 2);
        // The flag was spent on the first popup, so a second one on the same tab shows no arrow.
        EXPECT_FALSE(open(tab(1))->view()->viewWithTag(SocialPopUp::kQuestArrowTag));
    }
    arrows.reset();
}

// Uses a view manager of its own, so the popup can be found by its class name only through the
// registration made here.
TEST_F(SocialPopUpTests, AnInviteReceivedInTheGardenFindsThePopupOnItsMessagesTab)
{
    ViewManager views;
    registerSocialPopups(views);
    ASSERT_TRUE(views.hasPopupClass(SocialPopUp::kClassName));
    // showPopup builds the popup from its name; the cast gives null if another class answers to
    // it.
    auto popup = std::dynamic_pointer_cast<SocialPopUp>(views.showPopup(
        SocialPopUp::kClassName, nullptr, Value::dictionary({ { "index", 1 }, { "closePopup", true } })));
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->highlightedMask(), 1);
    EXPECT_TRUE(popup->closePopup);
}

} // namespace tessaly::test
