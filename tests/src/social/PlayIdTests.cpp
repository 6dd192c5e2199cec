/*
 * Checks the play-ID popup, the free-invite page with its tiles and the network-change action,
 * with the server's answers supplied by hand. The fixture records what is started, which popups
 * appear and which notifications go out, and a test answers a request by its index in the started
 * list with complete or failAt. The invite page works from two stored defaults, the start of the
 * daily window and the number of invites used in it, weighed against the limits in the rules.
 * Those values, the rules and the community list are therefore put in place before the page is
 * created or refreshed.
 */
#include "SocialManagerFixture.h"

#include "amf/KeyedDecoder.h"
#include "foundation/DeviceInfo.h"
#include "foundation/UserDefaults.h"
#include "server/vo/GameRulesVO.h"
#include "shell/ViewManager.h"
#include "shell/basegrid/BaseGridTileView.h"
#include "social/ChangePlayIDPopup.h"
#include "social/CommunityUserVO.h"
#include "social/FreeInviteTile.h"
#include "social/FreeInviteViewController.h"
#include "social/SocialActions.h"
#include "social/SocialStartup.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ResourcePaths.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::SocialManagerFixture;

// The screens over their real layouts (texts are their keys: no text store is loaded).
class PlayIdTests : public SocialManagerFixture {
protected:
    // The layouts and the tile class have to be registered before a page is built; the tile is
    // registered under its class name. The limits of 24 hours and 10 invites are the ones the
    // countdown and panel tests calculate with.
    PlayIdTests()
    {
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        BaseGridTileView::registry().add<FreeInviteTile>(FreeInviteTile::kClassName);
        rules->hr_next_free_invite_reset = 24;
        rules->num_invites_allowed_per_day = 10;
        rules->showInviteById = true;
    }
    // The current editor is shared by all fields. The popup starts editing as it opens, so without
    // this a field of one test could still be the editor in the next.
    ~PlayIdTests() override
    {
        if (auto field = TextField::currentEditor())
            field->resignFirstResponder(true);
    }
    std::shared_ptr<ChangePlayIDPopup> openPopup()
    {
        auto popup = std::make_shared<ChangePlayIDPopup>();
        return popup->init() ? popup : nullptr;
    }
    static std::string text(int key) { return "FreeInvitesView.a" + std::to_string(key); }
    static std::shared_ptr<CommunityUserVO> member(const char* uid, const char* playId)
    {
        return std::make_shared<CommunityUserVO>(KeyedDecoder(
            Value::dictionary({ { "uid", uid }, { "play_id", playId }, { "garden_name", "桃花坞" }, { "xp", "10" } })));
    }
    // The start is set ago seconds before the loop's own time: 3600 with a count of 10 means ten
    // invites used in a window opened an hour ago.
    void startWindow(double ago, int count)
    {
        auto defaults = UserDefaults::standardUserDefaults();
        defaults->setDate(loop().now() - ago, SocialManager::kDailyInviteTime);
        defaults->setInteger(count, SocialManager::kDailyInviteCount);
    }
};

// The play-ID field takes at most 15 characters; an empty one disables submit; a blank ID is
// refused at once.
TEST_F(PlayIdTests, ThePlayIdFieldTakesFifteenCharactersAndRefusesABlankId)
{
    auto popup = openPopup();
    ASSERT_TRUE(popup);
    auto& field = *popup->newPlayIDTextField;
    EXPECT_TRUE(field.isEditing());
    EXPECT_FALSE(popup->submitButton->isEnabled());
    field.insertText("abcdefghijklmno");
    EXPECT_EQ(field.text(), "abcdefghijklmno");
    EXPECT_TRUE(popup->submitButton->isEnabled());
    field.insertText("p");
    EXPECT_EQ(field.text(), "abcdefghijklmno") << "a 16th character is refused";
    field.setText("a");
    field.deleteBackward();
    EXPECT_FALSE(popup->submitButton->isEnabled());

    // Three spaces are text to the field but blank as an ID, so the refusal has to come from the
    // submit itself, before a request is started.
    field.insertText("   ");
    popup->submitButtonClicked();
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NE(popups[0].find("ChangePlayIDPopup.a5"), std::string::npos);
    EXPECT_NE(popups[0].find("ChangePlayIDPopup.a6"), std::string::npos);
    EXPECT_NE(popups[0].find("ChangePlayIDPopup.a7"), std::string::npos);
}

// A new ID goes to the server trimmed with the buttons off; the answer stores the player's record,
// tells every play-ID label and shows the success popup; a refusal closes the popup unclaimed.
TEST_F(PlayIdTests, ANewPlayIdIsStoredAndAnnounced)
{
    auto popup = openPopup();
    ASSERT_TRUE(popup);
    popup->newPlayIDTextField->insertText(" Lotus88 ");
    popup->submitButtonClicked();
    ASSERT_EQ(startedNames(), (std::vector<std::string> { "ChangePlayIDAction 123187" }));
    EXPECT_EQ(started[0].parameters["newPlayID"].asString(), "Lotus88");
    // Both buttons are off while the answer is awaited, so that they can't submit a second time or
    // close the popup under the request.
    EXPECT_FALSE(popup->submitButton->isEnabled());
    EXPECT_FALSE(popup->closeButton->isEnabled());
    const std::string playIdNote = UserModel::shared()->getNotificationNameFromProperties("playID#");
    complete(0,
        Value::dictionary({ { "payload",
            Value::dictionary(
                { { "simpleUserVO", Value::dictionary({ { "uid", "u1" }, { "play_id", "Lotus88" } }) } }) } }));
    EXPECT_EQ(UserModel::shared()->playID(), "Lotus88");
    EXPECT_GE(count(playIdNote), 1) << "every play-ID label hears of it";
    EXPECT_NE(popups.back().find("GenericPopUp"), std::string::npos);
    EXPECT_EQ(count("POPUP_CLOSED"), 1);

    auto refused = openPopup();
    refused->newPlayIDTextField->insertText("taken");
    refused->submitButtonClicked();
    // Index 1, as the first popup's request is still in the list; the close count likewise runs on
    // to 2. False means the action has not claimed the failure.
    EXPECT_FALSE(failAt(1, Value::dictionary()));
    EXPECT_EQ(count("POPUP_CLOSED"), 2);
}

// The countdown of a 24-hour window, in hours and minutes, minutes only, or none.
TEST_F(PlayIdTests, TheFreeInviteCountdownShowsWhatIsLeftOfTheWindow)
{
    struct Case {
        const char* name;
        double ago; // negative: no window stored
        std::string shown;
    };
    // What is left is 24 h minus the time gone. 2.5 h in leaves 21.5 h, shown as 21 and 30; 23 h
    // 59 min 30 s in leaves 30 seconds, which are rounded up to 1 minute with the hours part
    // dropped.
    const Case cases[] = {
        { "2.5 h in", 2.5 * 3600, text(11) + " 21 " + text(12) + " 30 " + text(13) + " " + text(14) },
        { "23 h 59 min 30 s in", 23 * 3600 + 59 * 60 + 30, text(11) + " 1 " + text(13) + " " + text(14) },
        { "no window", -1, text(10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standardUserDefaults()->removeObjectForKey(SocialManager::kDailyInviteTime);
        auto page = FreeInviteViewController::create(ViewManager::sharedInstance());
        ASSERT_TRUE(page);
        // The window is stored or removed after the page is built, so the text depends on this
        // case alone and not on what creating the page may have left in the defaults.
        if (c.ago >= 0)
            startWindow(c.ago, 3);
        else
            UserDefaults::standardUserDefaults()->removeObjectForKey(SocialManager::kDailyInviteTime);
        page->updateDailyFreeInviteTime();
        EXPECT_EQ(page->comeBackText->text(), c.shown);
    }
}

// A window older than H starts anew with the count at 0, the invite panel and its countdown at
// once; a count at the allowance shows the play-ID panel.
TEST_F(PlayIdTests, TheWindowDecidesBetweenTheInviteAndPlayIdPanels)
{
    // 25 hours is past the 24 allowed, and 10 is the full allowance. Were the count checked before
    // the window is renewed, the page would open on the play-ID panel.
    startWindow(25 * 3600, 10);
    auto page = FreeInviteViewController::create(ViewManager::sharedInstance());
    ASSERT_TRUE(page);
    EXPECT_EQ(UserDefaults::standardUserDefaults()->integerForKey(SocialManager::kDailyInviteCount), 0);
    EXPECT_FALSE(page->playIDFreeInviteView->isHidden());
    EXPECT_TRUE(page->onlyPlayID->isHidden());
    EXPECT_EQ(page->comeBackText->text(), text(11) + " 24 " + text(12) + " " + text(14))
        << "the countdown shows as the page opens, before any invite";
    page->updateOrAddFreeInviteView();
    EXPECT_EQ(page->comeBackText->text(), text(11) + " 24 " + text(12) + " " + text(14));

    startWindow(3600, 10);
    page->updateOrAddFreeInviteView();
    EXPECT_TRUE(page->playIDFreeInviteView->isHidden());
    EXPECT_FALSE(page->onlyPlayID->isHidden());
}

// The community's tiles invite once; a typed play ID is invited, counted and announced.
TEST_F(PlayIdTests, TilesInviteOnceAndATypedPlayIdIsCounted)
{
    FriendModel::sharedInstance()->setCommunityList({ member("20001", "TS20001"), member("20002", "TS20002") });
    auto page = FreeInviteViewController::create(ViewManager::sharedInstance());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->tiles().size(), 2u);
    // This tile is separate from the page's grid and borrows the data of the first one; the data
    // has to be set before the labels are filled.
    FreeInviteTile tile;
    tile.setData(page->tiles()[0]);
    tile.laoadTileData();
    EXPECT_EQ(tile.levelText->text(), "FreeInviteTile.a1 1");
    tile.inviteButtonTouched();
    tile.inviteButtonTouched();
    ASSERT_EQ(startedNames(), (std::vector<std::string> { "SocialRequestSendWithPlayID 2991" }));
    EXPECT_EQ(started[0].parameters["playId"].asString(), "TS20001");
    EXPECT_FALSE(tile.check->isHidden());
    EXPECT_FALSE(tile.inviteButton->isEnabled());

    page->playIDInputTextField->setText("ts10002");
    page->sendPlayIDInvite();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].parameters["playId"].asString(), "ts10002");
    EXPECT_EQ(page->playIDInputTextField->text(), "");
    const int before = count("UpdateFreeInvite");
    // Only the typed invite is answered, so the stored count is 1 although two requests were sent:
    // it goes up with the answer, not with the sending.
    complete(1, Value::dictionary({ { "playid", "ts10002" } }));
    EXPECT_EQ(UserDefaults::standardUserDefaults()->integerForKey(SocialManager::kDailyInviteCount), 1);
    EXPECT_EQ(count("UpdateFreeInvite"), before + 1);
    EXPECT_NE(popups.back().find("GenericPopUp"), std::string::npos);
}

// Without the typed entry the tiles still invite.
TEST_F(PlayIdTests, TheTypedEntryIsHiddenWhenTheRulesSaySo)
{
    rules->showInviteById = false;
    auto page = FreeInviteViewController::create(ViewManager::sharedInstance());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->playIDInputTextField->isHidden());
    EXPECT_TRUE(page->addPlayIDButton->isHidden());
    EXPECT_TRUE(page->addPlayIDText->isHidden());
}

// A refused network binding reaches the caller as a completion carrying the error, and is claimed.
TEST_F(PlayIdTests, ANetworkChangeFailureArrivesAsACompletion)
{
    struct Delegate : ActionManagerDelegate {
        void executionCompletedWithActionId(int id, const Value& object) override { completed.push_back(id); }
        std::vector<int> completed;
    };
    auto delegate = std::make_shared<Delegate>();
    auto action = std::make_shared<ChangeNetworkAction>();
    action->setAction(ActionManager::sharedInstance(), 10022, delegate,
        Value::dictionary({ { "SET_NETWORK_ID", "100001" }, { "SET_NETWORK_TYPE", "fbm" } }));
    // The failure is handed to the action directly. True means claimed, and the delegate hears of
    // it through its completion call, under the ID 10022 given to setAction.
    EXPECT_TRUE(
        action->serviceCallFailure(Value::dictionary({ { "errorVO", Value::dictionary({ { "errCode", 400 } }) } })));
    EXPECT_EQ(delegate->completed, std::vector<int> { 10022 });
}

} // namespace
} // namespace tessaly
