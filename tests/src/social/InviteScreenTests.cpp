/*
 * Checks which sections the invite screen lays out, which contacts its address-book section lists
 * and sends to, and what text its mail carries. Each test first sets the rules, the game data and
 * the scripted provider answers it needs, and only then builds the screen or section, because
 * these are read from then on. Answers arrive when the clock is advanced, so a test settles before
 * it reads the outcome of a call.
 */
#include "InvitePagesFixture.h"

#include "foundation/UserDefaults.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"
#include "social/FacebookInviteController.h"
#include "social/InviteViewController.h"
#include "social/NativeContactsInviteController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessaly {
namespace {

using test::InvitePagesFixture;

class InviteScreenTests : public InvitePagesFixture {
protected:
    std::vector<std::string> idsOf(const std::vector<std::shared_ptr<SocialUser>>& people)
    {
        std::vector<std::string> ids;
        for (const auto& p : people)
            ids.push_back(p->user->userID);
        return ids;
    }
    // The contacts section over an address book of these people.
    std::shared_ptr<NativeContactsInviteController> contacts(const std::vector<std::shared_ptr<KIVUser>>& people)
    {
        // Scripted before the section exists, so that a request made while it is being created
        // already finds this answer.
        fakes[KIV::kAddressBook]->script(
            "getUsersWithFilter", Answer::nextPass({ { Value(KIVResult::kUsersKey), usersValue(people) } }));
        auto section = NativeContactsInviteController::create(ViewManager::sharedInstance());
        // The answer comes on the next pass; without this step the section would be handed over
        // with no contacts in it.
        settle();
        return section;
    }
};

// The strip holds the sections the rules and the edition switch on, 440 points apart from x 10.
TEST_F(InviteScreenTests, TheStripHoldsTheSectionsTheRulesSwitchOn)
{
    struct Case {
        const char* name;
        std::function<void(GameRulesVO&)> rules;
        bool contactsData;
        bool mail;
        std::vector<std::string> sections;
    };
    // The cases that share these rules differ only in address-book data and mail: taking away
    // either one drops the contacts section and leaves the other two.
    const auto facebookContactsFree
        = [](GameRulesVO& r) { r.isFacebookEnable = r.isContactsEnable = r.isFreeInviteEnable = true; };
    const Case cases[] = {
        { "Facebook, contacts and free", facebookContactsFree, true, true,
            { "FacebookInvite", "NativeContactsInvite", "FreeInvitesView" } },
        { "no address-book data", facebookContactsFree, false, true, { "FacebookInvite", "FreeInvitesView" } },
        { "no mail on the device", facebookContactsFree, true, false, { "FacebookInvite", "FreeInvitesView" } },
        { "zh_cn/",
            [](GameRulesVO& r) {
                r.applyClientNetworkRule("zh_cn/", true, false);
                r.isFreeInviteEnable = true;
            },
            true, true, { "SinaInvite", "FreeInvitesView" } },
        { "zh_tw/",
            [](GameRulesVO& r) {
                // The other arguments are the same as for zh_cn/, so the folder alone turns the
                // first section from SinaInvite into FacebookInvite.
                r.applyClientNetworkRule("zh_tw/", true, false);
                r.isFreeInviteEnable = true;
            },
            true, true, { "FacebookInvite", "FreeInvitesView" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *rules = GameRulesVO();
        // Runs on rules that were just reset, so a switch set by one case cannot leak into the
        // next.
        c.rules(*rules);
        game->contactsUserData
            = c.contactsData ? Value::dictionary({ { "k", KIVUser::toValue(person(2, "c1", "A")) } }) : Value();
        // Set before the screen is built: the composer factory reads this flag when it makes a
        // composer, and one already made keeps its old value.
        canMail = c.mail;
        InviteViewController screen(ViewManager::sharedInstance());
        ASSERT_TRUE(screen.view());
        EXPECT_EQ(screen.view()->frame(), Rect(0, 90, 1024, 600));
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < screen.sectionViews().size(); ++i) {
            const auto& section = screen.sectionViews()[i];
            ids.push_back(section->accessibilityIdentifier());
            EXPECT_EQ(section->frame(), Rect(10 + 440 * double(i), 0, 430, 420));
        }
        EXPECT_EQ(ids, c.sections);
        // The width ends 10 points after the last section. With three, the last starts at 890 and
        // ends at 1320, and the content is 1330 wide.
        EXPECT_EQ(screen.inviteScrollView->contentSize(), (Size { 10 + 440 * double(c.sections.size()), 420 }));
        EXPECT_EQ(screen.m_get->text(), "InviteView.a1");
        EXPECT_EQ(screen.m_get2->text(), "InviteView.a1");
        EXPECT_EQ(screen.m_challenge->text(), "InviteView.a5");
    }
}

// Contacts invited within 48 hours or without an e-mail address are left out; the search matches
// the start of the first or last name ignoring case, never inside one.
TEST_F(InviteScreenTests, TheContactsGridLeavesOutRecentInvitesAndSearchesNameStarts)
{
    auto m = manager();
    // The ids give the age of each invite when the section opens. c49 is invited at 0 h and c47 at
    // 2 h, and the section is built at 49 h, so c49 is past the 48-hour limit and c47, 47 hours
    // old, is still inside it.
    auto recent = person(2, "c47", "Ann", "Lee");
    auto older = person(2, "c49", "Bob", "Stone");
    older->invited = true;
    m->setUserInviteData(*older);
    advance(2 * 3600.0);
    recent->invited = true;
    m->setUserInviteData(*recent);
    advance(47 * 3600.0);
    // Made with networkUser() because person() gives address-book users an e-mail address, and
    // this one must have none.
    auto noMail = networkUser(2, "c0", "Andy", "");
    auto section
        = contacts({ recent, older, person(2, "c3", "Carl", "Annex"), noMail, person(2, "c5", "Zed", "anderson") });
    ASSERT_TRUE(section);
    EXPECT_EQ(idsOf(section->shownContacts()), (std::vector<std::string> { "c49", "c3", "c5" }));
    EXPECT_FALSE(section->sendButton->isHidden());
    EXPECT_TRUE(section->noFriendsLeft->isHidden());
    struct Search {
        const char* text;
        std::vector<std::string> ids;
    };
    // "AN" finds Annex and anderson whatever their case, while "nn" sits inside Annex but starts
    // no name. The empty text brings the whole list back.
    const Search searches[]
        = { { "AN", { "c3", "c5" } }, { "bo", { "c49" } }, { "nn", {} }, { "", { "c49", "c3", "c5" } } };
    for (const Search& s : searches) {
        SCOPED_TRACE(s.text);
        section->applySearch(s.text);
        EXPECT_EQ(idsOf(section->shownContacts()), s.ids);
        EXPECT_EQ(section->tiles().size(), s.ids.size());
    }

    auto nobody = contacts({ recent });
    EXPECT_TRUE(nobody->shownContacts().empty());
    EXPECT_FALSE(nobody->noFriendsLeft->isHidden());
    EXPECT_TRUE(nobody->sendButton->isHidden());
}

// Send with nothing chosen only reports the event; a contact hidden by the search is not sent;
// code 0 marks, remembers and asks for the reward, code 6 records nothing.
TEST_F(InviteScreenTests, SendingInvitesTheShownChosenContacts)
{
    auto section = contacts({ person(2, "c1", "Bob"), person(2, "c2", "Amy"), person(2, "c3", "Ada") });
    ASSERT_TRUE(section);
    auto& book = *fakes[KIV::kAddressBook];
    // Creating the section has already asked the address book for its users; clearing leaves only
    // the calls the button makes.
    book.clearCalls();
    section->sendButtonClicked();
    EXPECT_TRUE(book.calls().empty());
    EXPECT_EQ(tracked, (std::vector<std::string> { "social_contacts social_invite" }));

    // All three are chosen while all are shown. The search for "a" then hides Bob, who stays
    // selected, so the send must take the shown list and not the selection alone.
    for (const auto& p : section->shownContacts())
        p->selected = true;
    section->applySearch("a");
    section->sendButtonClicked();
    ASSERT_EQ(book.operations(), (std::vector<std::string> { "sendInviteToUsers" }));
    const Value& call = book.calls().back().arguments;
    ASSERT_EQ(call["users"].size(), 2u);
    EXPECT_EQ(call["users"].at(0)["userID"].asString(), "c2");
    EXPECT_EQ(call["users"].at(1)["userID"].asString(), "c3");
    EXPECT_EQ(call["type"].asInt(), 2);
    EXPECT_EQ(tracked.size(), 2u);

    struct Answered {
        const char* name;
        std::optional<int> code;
        bool recorded;
    };
    // The cancelled answer has to come first: both rounds share one section, and a success before
    // it would already have left the date, the flag and the reward behind.
    const Answered answers[] = { { "cancelled", 6, false }, { "sent", std::nullopt, true } };
    for (const Answered& a : answers) {
        SCOPED_TRACE(a.name);
        section->sendButtonClicked();
        // The fixture scripts this operation never to answer, so the call stays open until the
        // test posts a reply to it by its key, taken from the newest recorded call.
        book.post("sendInviteToUsers", book.calls().back().key,
            a.code ? Answer::error(Fake::When::Inside, *a.code, "cancelled") : Answer::inside());
        settle();
        auto defaults = UserDefaults::standardUserDefaults();
        EXPECT_EQ(bool(defaults->dateForKey("u1_2_c2_date")), a.recorded);
        EXPECT_EQ(section->shownContacts()[0]->user->invited, a.recorded);
        EXPECT_EQ(started.size(), a.recorded ? 1u : 0u);
    }
    EXPECT_EQ(startedNames(), (std::vector<std::string> { "CollectRewardAction 12313" }));
    EXPECT_EQ(started[0].parameters.describe(),
        Value::dictionary({ { "SET_EVENT_ID", 1 }, { "SET_PARAM_TYPE", 2 } }).describe());
    EXPECT_FALSE(UserDefaults::standardUserDefaults()->dateForKey("u1_2_c1_date")) << "hidden by the search";
}

// The e-mail's body: the level and the mission, "my next mission" without one, in an HTML page.
TEST_F(InviteScreenTests, TheEmailNamesTheLevelAndTheMission)
{
    // %level% stands here twice, so the expected text also shows that every occurrence is replaced
    // and not just the first.
    rules->emailContent = "Level %level%: on to %mission%! (%level%)";
    // Level n needs (n - 1) * 100 experience in the fixture's table, so 1100 is exactly enough for
    // level 12, its last row.
    UserModel::shared()->setXp(1100);
    auto section = contacts({});
    ASSERT_TRUE(section);
    EXPECT_EQ(section->createEmail(), "<html><body>Level 12: on to my next mission! (12)</body></html>");
    game->currentMission = std::make_shared<MissionVO>();
    // The name is only the stem of a text key: the mail looks up "m7.title", which shows as itself
    // because no texts are loaded.
    game->currentMission->name = "m7";
    EXPECT_EQ(section->createEmail(), "<html><body>Level 12: on to m7.title! (12)</body></html>");
}

} // namespace
} // namespace tessaly
