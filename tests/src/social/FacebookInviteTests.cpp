/*
 * Drives the Facebook page of the invite screen and its first-login popup against a scripted
 * Facebook provider and recorded server actions. A test logs a page in, completes the recorded
 * account check or posts a facade answer by hand, then reads the page's views, the stored Facebook
 * id, the popups, the tracked events and the exit statuses. Provider answers arrive on a later
 * pass, so settle() has to run before a login's result is checked, while hand-posted answers are
 * checked straight away. The stored id and the recorded lists live longer than one case, so looped
 * tests reset what they compare.
 */
#include "InvitePagesFixture.h"

#include "foundation/UserDefaults.h"
#include "server/Backend/ProcessExit.h"
#include "server/vo/GameRulesVO.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "shell/settings/SettingsMenuViewController.h"
#include "social/FacebookInviteController.h"
#include "social/FirstFacebookLoginPopUp.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaly {
namespace {

using test::InvitePagesFixture;

// A popup that keeps the data it was opened with.
class KeptPanel : public BasePanel {
public:
    explicit KeptPanel(std::vector<Value>& kept)
        : m_kept(kept)
    {
    }
    // Reports success so that the popup counts as opened. The data goes to the fixture's list,
    // because a test needs it after the panel itself is gone.
    bool initWithDict(const Value& data) override
    {
        m_kept.push_back(data);
        return true;
    }

private:
    // Refers to the fixture's firstLogins, so a panel must not outlive the fixture that registered
    // it.
    std::vector<Value>& m_kept;
};

// Adds to the shared invite fixture a logged-in Facebook account "f100", a recorder in place of
// the first-login popup and a recorder in place of the program's exit.
class FacebookInviteTests : public InvitePagesFixture {
protected:
    FacebookInviteTests()
    {
        // Page tests look at the data handed to the popup, not at its views. The last test builds
        // the real FirstFacebookLoginPopUp itself and so goes round this registration.
        ViewManager::sharedInstance()->registerPopupClass(
            "FirstFacebookLoginPopUp", [this] { return std::make_shared<KeptPanel>(firstLogins); });
        auto& facebook = *fakes[KIV::kFacebook];
        facebook.current = person(1, "f100", "小兰");
        // Both answers wait for the next pass. A test can therefore look at the state between a
        // request and its answer, and must call settle() to get the answer.
        facebook.script("loginWithSettings", Answer::nextPass());
        facebook.script("logoutUsingOperationKey", Answer::nextPass());
        // Without the hook a load button would end the test program. The earlier hook is kept so
        // that the destructor can put it back.
        m_previousExit = ProcessExit::setHook([this](int status) { exits.push_back(status); });
    }
    // The installed hook captures this fixture, so it has to be gone before the exits list is
    // destroyed.
    ~FacebookInviteTests() override { ProcessExit::setHook(m_previousExit); }

    // Creates a page and logs it in through its own button. Callers that loop set the provider's
    // loggedIn to false first, so that each page starts logged out.
    std::shared_ptr<FacebookInviteController> loggedInPage()
    {
        auto page = FacebookInviteController::create(ViewManager::sharedInstance());
        page->facebookLoginButton();
        // Set after the click and before settle(), so the provider already reports a logged-in
        // account when the login answer reaches the page.
        fakes[KIV::kFacebook]->loggedIn = true;
        settle();
        return page;
    }
    // The answer of the account check (action 10009) with these records.
    void accountsAnswer(std::size_t index, Value records)
    {
        // Wraps the records the way the server groups them, by network type: the list sits under
        // "fbm" inside "payload".
        complete(index, Value::dictionary({ { "payload", Value::dictionary({ { "fbm", std::move(records) } }) } }));
    }
    // Gives the position of the first started action with this name, or started.size() when there
    // is none. Test the result against the size before using it as an index.
    std::size_t startedIndex(const std::string& name) const
    {
        for (std::size_t i = 0; i < started.size(); ++i)
            if (started[i].name == name)
                return i;
        return started.size();
    }
    // Posts a facade answer for the page's operation: with a Facebook entry of this code, or none.
    void answer(const char* notification, const std::optional<std::string>& key, std::optional<int> code)
    {
        // Starts as a result with no entries at all, which is what the page sees when the code is
        // nullopt.
        auto result = std::make_shared<KIVResult>(std::vector<Value> {}, std::vector<Value> {});
        if (code) {
            // Code 0 also makes an entry here. An answer with a successful Facebook entry and an
            // answer with no Facebook entry are thus two different inputs, and the logout test
            // depends on that difference.
            auto entry = KIVResult::errorResultWithProvider(1, key, *code, "x");
            result = std::make_shared<KIVResult>(
                std::vector<Value> { KIVResult::toValue(entry) }, std::vector<Value> { Value(1) });
        }
        // The key goes on the outer result in both forms, since the page compares it with its own
        // operationKey to recognise its answers.
        result->operationKey = key;
        NotificationCenter::defaultCenter().post(notification, nullptr, KIVResult::toValue(result));
    }
    // Gives the page friends "f0", "f1" and so on without a login. The page and the returned list
    // share the same SocialUser objects, so a flag set through one is seen through the other.
    std::vector<std::shared_ptr<SocialUser>> friendsOn(FacebookInviteController& page, int count)
    {
        std::vector<std::shared_ptr<SocialUser>> friends;
        for (int i = 0; i < count; ++i)
            friends.push_back(SocialUser::initWithKIVuser(person(1, ("f" + std::to_string(i)).c_str(), "友")));
        page.facebookFriendArray = friends;
        // An empty search lets every friend through, which fills the shown list from the array
        // just assigned.
        page.applySearch("");
        return friends;
    }

    // One entry for each first-login popup opened through the ViewManager, oldest first.
    std::vector<Value> firstLogins;
    // Statuses the program would have ended with; empty means that nothing asked to exit.
    std::vector<int> exits;

private:
    ProcessExit::Hook m_previousExit;
};

// A device that plays this Facebook account's game asks for its friends at once; any other asks
// the server which game the account has.
TEST_F(FacebookInviteTests, TheStoredFacebookIdDecidesTheAccountCheck)
{
    // The logged-in account is "f100" in each case; only the id stored on the device changes.
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool asksServer;
    };
    const Case cases[]
        = { { "same id", "f100", false }, { "another id", "f999", true }, { "none", std::nullopt, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // startedIndex() finds the first match, so an account check left from the previous case
        // would be taken for this one's.
        started.clear();
        // The defaults keep their value between cases, so the case without an id has to overwrite
        // the key with a null value.
        auto defaults = UserDefaults::standardUserDefaults();
        if (c.stored)
            defaults->setString(*c.stored, SettingsMenuViewController::kFacebookIdKey);
        else
            defaults->setObject(Value(), SettingsMenuViewController::kFacebookIdKey);
        fakes[KIV::kFacebook]->loggedIn = false;
        fakes[KIV::kFacebook]->clearCalls();
        auto page = loggedInPage();
        EXPECT_FALSE(page->facebookFriendsView->isHidden());
        EXPECT_TRUE(page->facebookInitialLoginView->isHidden());
        EXPECT_EQ(page->currentUser->userID, "f100");
        const std::size_t check = startedIndex("GetAppFriendsAction");
        // For "same id" the action is missing, startedIndex() returns the size and the comparison
        // is false, as asksServer expects.
        EXPECT_EQ(check < started.size(), c.asksServer);
        if (c.asksServer) {
            EXPECT_EQ(started[check].id, 10009);
            // Compares the printed form of the whole parameter tree, so an extra key or a second
            // id would fail as well.
            EXPECT_EQ(started[check].parameters.describe(),
                Value::dictionary(
                    { { "sn_type_to_id_arrays", Value::dictionary({ { "fbm", Value::array({ Value("f100") }) } }) } })
                    .describe());
        } else {
            EXPECT_FALSE(manager()->getKivUserCall);
            const auto& calls = fakes[KIV::kFacebook]->calls();
            // The key is compared too, because the page can only recognise the friends' answer if
            // the request went out under its own operationKey.
            EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const auto& call) {
                return call.operation == "getUsersWithFilter" && call.key == page->operationKey;
            })) << "the page asks for the friends itself";
        }
    }
    // Nothing clears the tracked events in the loop, so the front one belongs to the first login.
    EXPECT_EQ(tracked.front(), "social_facebook social_login");
}

// The account answer's last record decides the first-login popup and its texts.
TEST_F(FacebookInviteTests, TheLastAccountRecordChoosesTheFirstLoginPopup)
{
    // A null level means that the popup data must have no "level" key at all.
    struct Case {
        const char* name;
        Value records;
        std::optional<std::string> stored;
        int type;
        const char* title;
        const char* right;
        const char* level;
    };
    // A null snId leaves the key out of the record instead of storing a null under it.
    const auto record = [](Value snId, int xp) {
        Value r = Value::dictionary({ { "xp", xp } });
        if (!snId.isNull())
            r.set("sn_id", snId);
        return r;
    };
    // The order of the records matters. In the first case the last record has "g2", giving type 2,
    // and its xp of 1100 shows as level 12. In the second "g1" comes first but the last record has
    // no id, so the stored "f999" leads to type 3. No stored id is "f100", since then no account
    // check would start and there would be nothing to answer.
    const Case cases[] = {
        { "a game found", Value::array({ record(Value(), 5), record("g2", 1100) }), std::nullopt, 2,
            "FacebookInvite.a9", "FacebookInvite.a11", "FacebookInvite.a21 12" },
        { "last without sn_id, device plays another id", Value::array({ record("g1", 0), record(Value(), 0) }), "f999",
            3, "FacebookInvite.a12", "FacebookInvite.a14", nullptr },
        { "no game, nothing stored", Value::array(), std::nullopt, 1, "FacebookInvite.a5", "FacebookInvite.a8",
            nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        firstLogins.clear();
        auto defaults = UserDefaults::standardUserDefaults();
        defaults->setObject(c.stored ? Value(*c.stored) : Value(), SettingsMenuViewController::kFacebookIdKey);
        fakes[KIV::kFacebook]->loggedIn = false;
        auto page = loggedInPage();
        // Completes the check that the login started; the popup is opened from this answer, not
        // from the login itself.
        accountsAnswer(startedIndex("GetAppFriendsAction"), c.records);
        ASSERT_EQ(firstLogins.size(), 1u);
        const Value& data = firstLogins[0];
        EXPECT_EQ(data["type"].asInt(), c.type);
        EXPECT_EQ(data["title"].asString(), c.title);
        EXPECT_EQ(data["LeftButtonText"].asString(), "FacebookInvite.a7");
        EXPECT_EQ(data["RightButtonText"].asString(), c.right);
        EXPECT_EQ(KIVUser::from(data["user"])->userID, "f100");
        // The page is still held by the local variable, so the delegate recorded in the popup data
        // must still lead to a living object.
        EXPECT_FALSE(ActionDelegateRecord::from(data["Delegate"]).expired());
        if (c.level) {
            EXPECT_EQ(data["level"].asString(), c.level);
        } else {
            EXPECT_EQ(data.find("level"), nullptr);
        }
    }
}

// A bind refused by the server logs out with the server's message; a bind done stores the id. The
// generic popup's load button stores it and ends the program; skip logs out.
TEST_F(FacebookInviteTests, BindAnswersAndPopupButtons)
{
    // The login gives the page its current user; that user's id is what a finished bind stores.
    auto page = loggedInPage();
    auto& facebook = *fakes[KIV::kFacebook];
    facebook.clearCalls();
    // An "errorVO" in the answer is what marks the bind as refused, and its errMsg must reach the
    // player.
    Value refused = Value::dictionary({ { "errorVO",
        Value::object("ErrorVO", Dictionary({ { "errCode", 2 }, { "errMsg", "这个账号已有游戏" } })) } });
    // Calls the completion handler directly, so no bind action has to be started first.
    page->executionCompletedWithActionId(FacebookInviteController::kBindActionId, refused);
    EXPECT_TRUE(traced("Existing Facebook game found!"));
    EXPECT_EQ(facebook.operations(), (std::vector<std::string> { "logoutUsingOperationKey" }));
    EXPECT_EQ(tracked.back(), "first_facebook_login skip");
    ASSERT_FALSE(popups.empty());
    EXPECT_NE(popups.back().find("这个账号已有游戏"), std::string::npos);
    EXPECT_NE(popups.back().find("FacebookInvite.a3"), std::string::npos);
    auto defaults = UserDefaults::standardUserDefaults();
    // A refused bind must leave the device without an id, or the next login would take this
    // account for the device's own.
    EXPECT_FALSE(defaults->stringForKey("FacebookID"));

    // An answer with no "errorVO" counts as a bind done.
    page->executionCompletedWithActionId(FacebookInviteController::kBindActionId, Value::dictionary());
    EXPECT_EQ(defaults->stringForKey("FacebookID"), "f100");

    // Removes the id stored by the bind, so that the later check proves the popup's load button
    // stored it.
    defaults->setObject(Value(), "FacebookID");
    auto popup = std::make_shared<GenericPopUp>();
    facebook.clearCalls();
    page->onButtonClick(nullptr, GenericPopUpDelegate::kLeftButtonId, *popup);
    EXPECT_EQ(facebook.operations(), (std::vector<std::string> { "logoutUsingOperationKey" }));
    // The page keeps the key of the logout it has just asked for, so that it can tell the answer
    // when it comes.
    EXPECT_EQ(page->operationKey, facebook.calls().back().key);
    EXPECT_EQ(tracked.back(), "facebookpopup skip");
    EXPECT_TRUE(exits.empty());
    // No settle() runs between the two clicks, so the answer to the first click's logout is still
    // waiting when load is pressed.
    page->onButtonClick(nullptr, GenericPopUpDelegate::kRightButtonId, *popup);
    EXPECT_EQ(defaults->stringForKey("FacebookID"), "f100");
    // The status tells why the program ended: here, that the device now plays another identity.
    EXPECT_EQ(exits, (std::vector<int> { ProcessExit::statusFor(FatalCause::IdentityChanged) }));
    EXPECT_EQ(tracked.back(), "facebookpopup load");
}

// Selected uninvited friends go out in one invitation; the answer keeps them invited and queued
// (code 0 or no entry) or returns them (5 with the failure popup, 6 without).
TEST_F(FacebookInviteTests, InviteAnswersKeepOrReturnTheChosenFriends)
{
    struct Case {
        const char* name;
        std::optional<int> code;
        bool kept;
        bool failPopup;
    };
    const Case cases[] = { { "code 0", 0, true, false }, { "code 5", 5, false, true }, { "code 6", 6, false, false },
        { "no entry", std::nullopt, true, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's manager with its queued requests, so the count of 2 or 0 below
        // comes from this case alone.
        m_social->manager().reset();
        popups.clear();
        auto page = FacebookInviteController::create(ViewManager::sharedInstance());
        auto friends = friendsOn(*page, 3);
        // This friend is selected as well, so only the invited flag can keep him out: three are
        // selected and two are sent.
        friends[2]->user->invited = true;
        for (const auto& f : friends)
            f->selected = true;
        // The two buttons share one role: with friends selected the invite button shows, and after
        // sending the logout button comes back.
        page->toggleSendLogoutButtons();
        EXPECT_FALSE(page->facebookInvite->isHidden());
        EXPECT_TRUE(page->facebookLogout->isHidden());
        page->sendButtonClicked();
        EXPECT_TRUE(page->facebookInvite->isHidden());
        EXPECT_FALSE(page->facebookLogout->isHidden());
        const auto& call = fakes[KIV::kFacebook]->calls().back();
        ASSERT_EQ(call.operation, "sendInviteToUsers");
        EXPECT_EQ(call.arguments["users"].size(), 2u) << "the invited friend is skipped";
        EXPECT_EQ(call.arguments["type"].asInt(), 1);
        EXPECT_EQ(tracked.back(), "social_facebook social_invite");
        EXPECT_FALSE(friends[0]->user->invited) << "not invited before the facade answers";
        EXPECT_FALSE(friends[1]->user->invited);
        // sendButtonClicked() has set operationKey to the key of this invitation, so the page
        // accepts the answer as its own.
        answer(KIV::kSendInviteComplete, page->operationKey, c.code);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(friends[i]->user->invited, c.kept);
            EXPECT_EQ(friends[i]->selected, c.kept);
        }
        // The queue holds one request for each kept friend, and none once they have been returned.
        EXPECT_EQ(manager()->requestList().size(), c.kept ? 2u : 0u);
        // The date is expected whichever code came back, so a stored date alone does not mean that
        // the friend is still invited.
        EXPECT_EQ(bool(UserDefaults::standardUserDefaults()->dateForKey("u1_1_f0_date")), true);
        EXPECT_EQ(manager()->getAndUpdateUserInviteData(*friends[0]->user), c.kept);
        // The popup's description starts with its class name, so position 0 identifies the kind.
        // The empty check comes first because back() needs an element.
        EXPECT_EQ(!popups.empty() && popups.back().find("GenericPopUp") == 0, c.failPopup);
        // Code 5 would return the friends if the page took it, so the two kept cases show that the
        // foreign key is what stops it.
        answer(KIV::kSendInviteComplete, std::string("another key"), 5);
        EXPECT_EQ(friends[0]->user->invited, c.kept) << "another operation's answer is ignored";
    }
}

// Any logout answer with a Facebook entry resets the page, the login mask and the invite tile.
TEST_F(FacebookInviteTests, AnyFacebookLogoutResetsThePage)
{
    // Turns the live tile on, so that the tile checks at the end do not pass merely because the
    // feature is off.
    rules->isLiveTileEnable = true;
    auto page = loggedInPage();
    friendsOn(*page, 2);
    // Starts from a value other than 0, or the reset of the mask could not be seen.
    game->loginMask = 3;
    answer(KIV::kLogoutComplete, std::string("someone else's"), std::nullopt);
    EXPECT_EQ(page->tiles().size(), 2u) << "no Facebook entry: not a Facebook logout";
    // The key is still foreign; the entry for provider 1 is the one thing that differs from the
    // answer before, and it alone causes the reset.
    answer(KIV::kLogoutComplete, std::string("someone else's"), 0);
    EXPECT_EQ(count("facebookLogout"), 1);
    EXPECT_TRUE(page->tiles().empty());
    EXPECT_FALSE(page->facebookInitialLoginView->isHidden());
    EXPECT_TRUE(page->facebookFriendsView->isHidden());
    EXPECT_EQ(game->loginMask, 0);
    // No tile exists yet: the login kind is chosen and nothing is drawn.
    auto tiles = InviteTileManager::sharedInstance();
    EXPECT_EQ(tiles->currentTileType, 0);
    EXPECT_FALSE(tiles->liveTile());
}

} // namespace
} // namespace tessaly

namespace tessaly {
namespace {

// The first-login popup: continue binds (type 1) or stores the account and ends the program (types
// 2 and 3); exit and close log out of Facebook.
TEST_F(FacebookInviteTests, TheFirstLoginPopupBindsLoadsOrLogsOut)
{
    // Records the bind action in started instead of sending it, so that its id and parameters can
    // be read.
    ActionManager::sharedInstance()->registerAction("ChangeNetworkAction",
        [this] { return std::make_shared<test::RecordedAction>(started, "ChangeNetworkAction"); });
    auto& facebook = *fakes[KIV::kFacebook];
    // Builds the real popup with the same user and texts for each type, so differences in
    // behaviour come from the type alone.
    auto open = [&](int type) {
        auto popup = std::make_shared<FirstFacebookLoginPopUp>();
        EXPECT_TRUE(popup->initWithDict(Value::dictionary({ { "type", type },
            { "user", KIVUser::toValue(facebook.current) }, { "title", "綁定" }, { "message", "要綁定嗎？" },
            { "LeftButtonText", "退出" }, { "RightButtonText", "繼續" }, { "level", "等級 4" } })));
        return popup;
    };
    auto bind = open(FirstFacebookLoginPopUp::kBindType);
    EXPECT_EQ(bind->titleText->text(), "綁定");
    EXPECT_EQ(bind->continueButton->currentTitle(), "繼續");
    bind->continueButtonClicked();
    ASSERT_EQ(startedNames(), (std::vector<std::string> { "ChangeNetworkAction 10022" }));
    EXPECT_EQ(started[0].parameters.describe(),
        Value::dictionary({ { "SET_NETWORK_ID", "f100" }, { "SET_NETWORK_TYPE", "fbm" } }).describe());
    // Binding waits for the server's answer; only the two loading types end the program at the
    // click.
    EXPECT_TRUE(exits.empty());

    for (int type : { FirstFacebookLoginPopUp::kLoadGameType, FirstFacebookLoginPopUp::kNewGameUserType }) {
        SCOPED_TRACE(type);
        exits.clear();
        // Cleared for each type, so that the second one cannot pass on the id stored by the first.
        UserDefaults::standardUserDefaults()->setObject(Value(), "FacebookID");
        open(type)->continueButtonClicked();
        EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("FacebookID"), "f100");
        EXPECT_EQ(exits.size(), 1u);
    }
    // Both ways out must do the same: one logout request and one skip event.
    for (bool close : { false, true }) {
        facebook.clearCalls();
        auto popup = open(FirstFacebookLoginPopUp::kBindType);
        if (close)
            popup->closeButtonClicked();
        else
            popup->exitButtonClicked();
        EXPECT_EQ(facebook.operations(), (std::vector<std::string> { "logoutUsingOperationKey" }));
        EXPECT_EQ(tracked.back(), "first_facebook_login skip");
    }
}

} // namespace
} // namespace tessaly
